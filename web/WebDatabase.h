#pragma once

#include <QSqlDatabase>
#include <QString>

#include "data/AppSettings.h"

// The status server's one connection to the suite's database: read-committed, read-only
// transactions (they neither wait for nor hold back the rows a sending writes). Opened on first
// use and opened again after a failure, so that a database server that comes back is found
// again without a restart.
class WebDatabase {
public:
    WebDatabase(QString gdbFile, app::DbSettings settings);
    ~WebDatabase();
    WebDatabase(const WebDatabase&) = delete;
    WebDatabase& operator=(const WebDatabase&) = delete;

    // The open connection; false and the cause (never the password) when it cannot be opened.
    bool connection(QSqlDatabase* out, QString* error);
    // After a statement failed: the next request connects afresh.
    void reset();

    const QString& connectionName() const { return name_; }
    const QString& gdbFile() const { return gdbFile_; }

private:
    QString gdbFile_;
    app::DbSettings settings_;
    QString name_;
};
