#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "data/AppSettings.h"
#include "data/TKoraDM.h"

// A fresh database made from the real layout in a temporary folder that is removed afterwards.
// TARVIK_TEST_SERVER=HOST runs the same through a database server instead of the embedded engine.
class TempDatabase {
public:
    explicit TempDatabase(bool olderLayout = false);
    ~TempDatabase();

    bool ok() const { return ok_; }
    const QString& error() const { return error_; }
    QString dir() const;   // the folder, with a trailing separator
    QString path() const;  // the database file
    const app::DbSettings& settings() const { return settings_; }

    // A data module on this database with every table open.
    std::unique_ptr<TKoraDM> openModule();
    // Runs statements in their own transaction, committed at once.
    bool exec(const QStringList& statements);

private:
    QTemporaryDir dir_;
    app::DbSettings settings_;
    bool ok_ = false;
    QString error_;
};
