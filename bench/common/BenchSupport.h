#pragma once

// Small pieces the benchmark executables share.
#include <sys/resource.h>

#include <QSqlDatabase>
#include <QString>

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

// Peak resident memory of this process so far, in KB.
inline long peakRssKb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}
