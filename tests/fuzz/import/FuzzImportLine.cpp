// Host file bytes through lines, fields and values: the layout and rules come from the first
// bytes of the input, the rest is the file. Reading may refuse a field (ImportError); it must
// never crash, and every price it accepts must read back the same from its decimal text.
#include <QBuffer>
#include <cstdint>
#include <cstdlib>

#include "import/HostLineReader.h"
#include "import/ImportError.h"
#include "import/ImportLine.h"
#include "import/ImportRules.h"

namespace {
constexpr size_t kHeader = 36;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kHeader) return 0;
    ImportSettings s;
    for (int i = 0; i < 16; ++i) {
        s.start[i] = int(data[i]) - 8;  // a few negative starts too
        s.stop[i] = int(data[16 + i]) - 8;
    }
    s.div100 = data[32] % 6;
    const uint8_t f = data[33];
    s.asciiConv = f & 1;
    s.rafOmruSabit = f & 2;
    s.daraSabit = f & 4;
    s.posFlagSabit = f & 8;
    s.workYtl = f & 16;
    s.depKullan = (f >> 5) % 3;
    s.adetFlag = data[34] % 3 == 0 ? QString() : QString::number(data[34] % 10);
    s.tartiFlag = QString::number(data[35] % 10);
    s.adetFlagStr = QStringLiteral("135");
    s.dara = 0.015;

    QByteArray bytes(reinterpret_cast<const char*>(data + kHeader), int(size - kHeader));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    HostLineReader reader(buffer);
    QByteArray raw;
    int lineNo = 0;
    while (reader.next(&raw)) {
        ++lineNo;
        ImportLine line(s, raw);
        try {
            const QString saleType = line.field(5);
            const int dept = line.department([](int code) { return code + 1; });
            if (s.cancelFieldConfigured() && line.whole(14) == 0) {
                (void)line.whole(1);
                continue;
            }
            if (!line.accepted(saleType) && lineNo % 2 == 0) continue;
            line.convert();
            (void)line.whole(1);
            const ImportArticle a = line.article(dept, saleType);
            qint64 back = 0;
            if (!importrules::price(importrules::decimalText(a.price), 2, &back) || back != a.price)
                std::abort();
            if (a.berkelKind < 1) std::abort();
        } catch (ImportError& e) {
            e.setLine(lineNo);
            if (e.message().isEmpty()) std::abort();
        }
    }
    return 0;
}
