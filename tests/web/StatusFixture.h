// A small chain for the status server's tests: two branches, four scales, one of them never
// served, two whose last attempt failed, with descriptions and error texts that must be escaped.
#pragma once

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QSqlDatabase>

#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/support/TempDatabase.h"

namespace webfixture {

// Texts the pages must show as text.
inline const char* const kHostileDescription = "<script>\"q\"&'</script>";  // 22 characters
inline const char* const kFailedError = "Terazi cevap vermedi (127.0.0.2)";
inline const char* const kHostileError = "<img src=x onerror=alert(1)> bağlantı koptu";

inline QStringList chainStatements() {
    return {
        "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Kadıköy')",
        "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'Ankara \"Merkez\" <b>')",
        // groups (MAKKODU 0) and their machines
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, DESCRIPTION) "
        "VALUES (1, 0, 1, 0, 3, 'Astra XT grubu')",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
        "DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 1, 1, 3, '127.0.0.1', 50021, 'Kasap', 0, 0)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
        "DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 1, 2, 3, '127.0.0.2', 50021, 'Şarküteri', "
        "0, 1)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, DESCRIPTION) "
        "VALUES (2, 0, 2, 0, 6, 'ACLAS grubu')",
        QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                "DESCRIPTION, NOTWORK, NOTSEND) VALUES (2, 0, 2, 1, 6, '127.0.0.3', 5001, '%1', "
                "0, 0)")
            .arg(QString(kHostileDescription).replace("'", "''")),
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
        "DESCRIPTION, NOTWORK, NOTSEND) VALUES (2, 0, 2, 2, 6, '127.0.0.4', 5001, 'Manav', 0, 1)",
        // changed PLUs waiting: three in branch 1, one in branch 2
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, RECCHANGED) "
        "VALUES (1, 1, 101, 'Beyaz peynir', 1)",
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, RECCHANGED) "
        "VALUES (1, 1, 102, 'Kaşar', 1)",
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, RECCHANGED) "
        "VALUES (1, 2, 103, 'Sucuk', 1)",
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, RECCHANGED) "
        "VALUES (1, 2, 104, 'Pastırma', 0)",
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, RECCHANGED) "
        "VALUES (2, 1, 201, 'Domates', 1)",
    };
}

inline status::Attempt attempt(int branch, int group, int machine, const QDateTime& at, bool ok,
                               int toSend, int acked, const QString& error = QString()) {
    status::Attempt a;
    a.scale.branch = branch;
    a.scale.department = 0;
    a.scale.group = group;
    a.scale.machine = machine;
    a.at = at;
    a.operation = status::kPlu;
    a.by = status::kByAuto;
    a.toSend = toSend;
    a.acked = acked;
    a.ok = ok;
    a.error = error;
    return a;
}

// Fills `db`; `now` is the time of the latest attempt plus a little.
inline void fill(TempDatabase& db, const QDateTime& now) {
    ASSERT_TRUE(db.exec(chainStatements())) << db.error().toStdString();
    QString error;
    QSqlDatabase c = status::openConnection("web-fixture", db.path(), db.settings(), &error);
    ASSERT_TRUE(c.isValid()) << error.toStdString();
    const QVector<status::Attempt> attempts = {
        attempt(1, 1, 1, now.addSecs(-3 * 3600), true, 3, 3),
        attempt(1, 1, 2, now.addSecs(-3 * 3600), true, 3, 3),
        attempt(1, 1, 1, now.addSecs(-3600), true, 3, 3),
        attempt(1, 1, 2, now.addSecs(-3600), false, 3, 1, kFailedError),
        attempt(2, 2, 2, now.addSecs(-1800), false, 1, 0, kHostileError),
    };
    const bool written = status::writeAttempts(c, attempts, 90, &error, now);
    c = QSqlDatabase();
    status::closeConnection("web-fixture");
    ASSERT_TRUE(written) << error.toStdString();
}

// Tarvik.ini of the home: the database server of the test run, when there is one, and `extra`.
inline void writeIni(const QString& home, const QString& extra = QString()) {
    QFile f(home + "Tarvik.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("[Database]\nServer=%1\n\n%2")
                .arg(QString::fromLocal8Bit(qgetenv("TARVIK_TEST_SERVER")), extra)
                .toUtf8());
}

}  // namespace webfixture
