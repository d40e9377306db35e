// Kora.Cmd bytes: the table split, then every row through the record builders of both scales.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "seriallink/AcBcProtocol.h"
#include "seriallink/AstraProtocol.h"
#include "seriallink/CommandTable.h"

// Each row of the parsed table must have exactly kFields fields. Each AcBc PLU body must start
// with "3700", Astra PLU data must be 55 bytes long and Astra preset data 5 bytes long; anything
// else aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const CommandTable table = CommandTable::parse(bytes);
    for (int i = 0; i < table.rowCount(); ++i) {
        const QStringList& row = table.row(i);
        if (row.size() != CommandTable::kFields) std::abort();
        // The row index alternates the flag and cycles the last argument through 1 to 3.
        const QByteArray plu = AcBcProtocol::pluBody(row, i % 2 == 1, 1 + i % 3);
        if (!plu.startsWith("3700")) std::abort();
        AcBcProtocol::frame(AcBcProtocol::presetBody(row));
        if (AstraProtocol::pluData(row, 1 + i % 3).size() != 55) std::abort();
        if (AstraProtocol::presetData(row).size() != 5) std::abort();
    }
    AcBcProtocol::reportFile(bytes);
    return 0;
}
