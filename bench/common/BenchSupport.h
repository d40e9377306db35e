#pragma once

// Small pieces the benchmark executables share.
#include <sys/resource.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

#include "data/DatabaseFile.h"

// An embedded connection named `connection` to the benchmark's own fresh database file, with a
// transaction begun.
inline QSqlDatabase openBenchDatabase(const QString& path, const QString& connection) {
    QSqlDatabase d = QSqlDatabase::addDatabase("QIBASE", connection);
    d.setDatabaseName(path);
    d.setUserName("SYSDBA");
    d.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    d.open();
    d.transaction();
    return d;
}

// Creates the benchmark's own empty database file at `path`; says why on stderr when it cannot.
inline bool createBenchDatabase(const QString& path) {
    QString error;
    if (dbfile::create(path, app::DbSettings(), &error)) return true;
    std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    return false;
}

// Peak resident memory of this process so far, in KB.
inline long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Inserts `rows` PLUs spread over three branches and seven departments. `nameFormat` holds "%1"
// for the PLU number (the comms file writers want characters they must clean in it).
inline void insertBenchPlus(QSqlDatabase& d, int rows, const QString& nameFormat) {
    QSqlQuery q(d);
    q.prepare(
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, FIXWEIGHT, "
        "TARE, SHELF_LIFE, WEIGHT_MODE, RECCHANGED, SELECTED, BARTYPE, POSCODE, ARTICLETXT2, "
        "ARTICLEFNT1, ARTICLEFNT2, ARTICLEFNT3) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, 0, 5, 0, 1, 0, 1, 7, ?, 3, 3, 3)");
    for (int i = 1; i <= rows; ++i) {
        q.bindValue(0, i % 3);
        q.bindValue(1, 1 + i % 7);
        q.bindValue(2, i);
        q.bindValue(3, nameFormat.arg(i));
        q.bindValue(4, QString::number(2000000000 + i));
        q.bindValue(5, 12.5 + i % 100);
        q.bindValue(6, QStringLiteral("İkinci satır %1").arg(i));
        q.exec();
    }
}
