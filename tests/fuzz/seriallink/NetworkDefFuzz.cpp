// NETWORK.DEF and Olvado.Ini bytes as the serial link program reads them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "seriallink/NetworkDef.h"
#include "seriallink/OlvadoIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const ScaleTable table = NetworkDef::parse(bytes);
    for (const ScaleEntry& e : table) {
        if (e.kind == ScaleEntry::Empty && e.port == 0) continue;
        // A filled entry always names a serial port the program can map.
        if (e.port < 1 || e.port > 16 || e.kind < 0 || e.kind > 2 || e.description.size() > 30 ||
            e.settings.size() > 11)
            std::abort();
    }
    if (OlvadoIni::parseDivisor(bytes) < 1) std::abort();
    return 0;
}
