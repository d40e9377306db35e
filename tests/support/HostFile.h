// Host files for the end-to-end runs: fixed columns, one PLU a line.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace hostfile {

// The import layout of these files, multi-file mode, the PLUs sent on after the import.
inline const char* const kLayout =
    "INSERT INTO VARPARAM (START01, STOP01, START02, STOP02, START03, STOP03, START04, STOP04, "
    "START05, STOP05, START09, STOP09, TARTI_FLAG, ADET_FLAG, DIV100, PLU_AUTO, PLU_REFRESH, "
    "MULTIFILEMODE, OTO_GONDER, XTWGTPOSCODE, XTCNTPOSCODE, FUT_INT1, FUT_INT2) "
    "VALUES (1, 4, 5, 13, 18, 6, 24, 1, 24, 1, 25, 20, 1, 2, 1, 1, 1, 1, 1, 7, 15, 9, 7)";

// PLUs whose number is a multiple of four are counted, the others weighed.
inline int everyFourthCounted(int plu) {
    return plu % 4 ? 1 : 2;
}

inline int allWeighed(int) {
    return 1;
}

// PLU 1-4, barcode 5-17, price 18-23, department and sale type 24, name 25-44; PLUs first to
// first + count - 1. The barcodes have eight digits, the most every network family carries.
inline void write(const QString& path, int first, int count, int (*saleType)(int)) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (int i = first; i < first + count; ++i)
        f.write(QString("%1%2%3%4%5\r\n")
                    .arg(i, 4, 10, QChar('0'))
                    .arg(20000000 + i, 13, 10, QChar(' '))
                    .arg(1250 + i, 6, 10, QChar('0'))
                    .arg(saleType(i))
                    .arg(QString("Urun %1").arg(i), -20)
                    .toLatin1());
}

}  // namespace hostfile
