// The demo store (two branches, three departments, scale groups of every kind) as the far-server
// test and benchmark build it: the same host files and rows as scripts/demo makes, on the
// loopback addresses the caller gives.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include "data/Cp1254.h"

namespace demostore {

// The host file of `branch` with PLUs 1 .. count: PLU 1-6, barcode 7-19, price 20-27 (cents),
// department 28-29, sale type 30 (every fifth counted), name 31-60, shelf life 61-63.
inline QByteArray hostFile(int branch, int count) {
    static const char* const fruit[12] = {"Elma",  "Armut", "Şeftali", "Üzüm", "Kayısı", "Çilek",
                                          "Kiraz", "Erik",  "İncir",   "Ayva", "Nar",    "Muz"};
    static const char* const deli[10] = {"Kaşar",  "Beyaz Peynir", "Sucuk", "Pastırma", "Zeytin",
                                         "Yoğurt", "Tereyağı",     "Helva", "Lokum",    "Fıstık"};
    QByteArray out;
    out.reserve(count * 65);
    for (int i = 1; i <= count; ++i) {
        const bool counted = i % 5 == 0;
        const QString name = QString::fromUtf8(i % 2 ? fruit[i % 12] : deli[i % 10]) +
                             QStringLiteral(" %1-%2").arg(branch).arg(i);
        const QString barcode = QStringLiteral("27%1%2")
                                    .arg(branch, 2, 10, QLatin1Char('0'))
                                    .arg(i, 4, 10, QLatin1Char('0'));
        out += cp1254::encode(QStringLiteral("%1%2%3%4%5%6%7\r\n")
                                  .arg(i, 6, 10, QLatin1Char('0'))
                                  .arg(barcode, 13)
                                  .arg(250 + (i * 37) % 9000, 8, 10, QLatin1Char('0'))
                                  .arg(1 + i % 3, 2, 10, QLatin1Char('0'))
                                  .arg(counted ? 2 : 1)
                                  .arg(name.left(30), -30)
                                  .arg(5 + i % 20, 3, 10, QLatin1Char('0')));
    }
    return out;
}

inline bool writeHostFile(const QString& path, int branch, int count) {
    QFile f(path);
    const QByteArray bytes = hostFile(branch, count);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The parameters of the demo: the host file layout, multi-file mode, the PLUs sent on after
// the import.
inline const char* const kParams =
    "INSERT INTO VARPARAM (START01, STOP01, START02, STOP02, START03, STOP03, START04, STOP04, "
    "START05, STOP05, START09, STOP09, START12, STOP12, TARTI_FLAG, ADET_FLAG, DIV100, PLU_AUTO, "
    "PLU_REFRESH, MULTIFILEMODE, OTO_GONDER, DEP_KULLAN, XTWGTPOSCODE, XTCNTPOSCODE, FUT_INT1, "
    "FUT_INT2, XTTARBARKTIPI, PLUGONTIPI, FIATCHANGE, MAGADI, MAGADRES, PLUFONT, XTPLUPERSEC) "
    "VALUES (1, 6, 7, 13, 20, 8, 28, 2, 30, 1, 31, 30, 61, 3, 1, 2, 1, 1, 1, 1, 1, 0, 7, 15, 9, "
    "7, 1, 1, 1, 'Tarvik Gıda Pazarı', 'Taze ürünler her gün', 3, 40)";

// The store's rows: branches 1 and 2 reading `home`SUBE1.TXT and SUBE2.TXT, the departments,
// an Astra XT group of two scales (`net`.11, .12) and an AC/BC 3000 on COM2 in branch 1, an
// AC/BC 4000 (`net`.21) and an ACLAS (`net`.31) in branch 2. `net` is "127.0.X".
inline QStringList storeRows(const QString& home, const QString& net, bool serialScale = true) {
    QStringList s = {
        kParams,
        QStringLiteral("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, "
                       "'Merkez şube', '%1SUBE1.TXT')")
            .arg(home),
        QStringLiteral("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (2, "
                       "'Çarşı şube', '%1SUBE2.TXT')")
            .arg(home),
        "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (1, 'Manav')",
        "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (2, 'Şarküteri')",
        "INSERT INTO DEPARTMAN (DEPKODU, DEPISMI) VALUES (3, 'Kasap')",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 0, 0, 3)",
        QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
                       "PORT, TIMEOUT, DESCRIPTION, NOTSEND) VALUES (1, 0, 0, 1, 3, '%1.11', "
                       "50021, 5, 'Manav tezgahı', 0)")
            .arg(net),
        QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
                       "PORT, TIMEOUT, DESCRIPTION, NOTSEND) VALUES (1, 0, 0, 2, 3, '%1.12', "
                       "50021, 5, 'Şarküteri', 0)")
            .arg(net),
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (2, 0, 1, 0, 0)",
        QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
                       "PORT, TIMEOUT, DESCRIPTION, NOTSEND) VALUES (2, 0, 1, 1, 0, '%1.21', 4031, "
                       "5, 'Kasap', 0)")
            .arg(net),
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (2, 0, 2, 0, 6)",
        QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
                       "PORT, TIMEOUT, DESCRIPTION, NOTSEND) VALUES (2, 0, 2, 1, 6, '%1.31', 5001, "
                       "5, 'Reyon', 0)")
            .arg(net),
    };
    if (serialScale)
        s << "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 3, "
             "0, 4)"
          << "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
             "DESCRIPTION, FIAT_BOLEN) VALUES (1, 0, 3, 1, 4, '57600,N,8,1', 1, 'Paketleme', 2)";
    return s;
}

// The simulated scales of storeRows for tarvik-scalesim.
inline QStringList scalesimArguments(const QString& net, bool serialScale = true) {
    QStringList a = {net + ".11", net + ".12", net + ".21", net + ".31"};
    a[0].prepend("astraxt@");
    a[1].prepend("astraxt@");
    a[2].prepend("acbc4000@");
    a[3].prepend("aclas@");
    if (serialScale) a << "acbc3000@COM2";
    return a;
}

}  // namespace demostore
