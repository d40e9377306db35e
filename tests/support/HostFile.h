// Host files for the end-to-end runs: fixed columns, one PLU a line.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

namespace hostfile {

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
