#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

#include "data/AppSettings.h"
#include "data/DataSet.h"
#include "data/LockWait.h"

// The data module: the connection, the read-write transaction every table data set works in
// (IBTransParam), the connection of the windows' list queries (IBTrnParam) and one data set per
// table.
class TKoraDM {
public:
    // gdbFile: the database file; settings: server, user, password.
    TKoraDM(QString gdbFile, app::DbSettings settings);
    // DataModuleDestroy: closes the connection. Work still pending is rolled back (and named on
    // standard error): a program makes its work durable through commit() before it ends.
    ~TKoraDM();
    TKoraDM(const TKoraDM&) = delete;
    TKoraDM& operator=(const TKoraDM&) = delete;

    // DataModuleCreate for a program: the file check with its message, ConKora and AllActive.
    // Returns null and the text to show when the program has to end. The lock time-out of its
    // transactions is [Database] LockTimeout= of Tarvik.ini, else `lockSeconds`.
    static std::unique_ptr<TKoraDM> create(QString* message,
                                           int lockSeconds = lockwait::kWindowSeconds);
    static QString missingFileMessage(const QString& gdbFile);

    // Connects and opens every table; false and the cause (never the password) on failure.
    bool open(QString* error);

    void ConKora();         // throws DbError
    void AllActive();       // throws DbError
    void CheckAndActive();  // throws DbError
    // Commit point: commits IBTransParam, starts it again and opens the tables.
    void commit();
    // Drops the posted work of the running transaction and starts it again.
    void rollback();
    // One accepting action of a window ("Kaydet", "Sil", a move that posts) as a short
    // transaction of its own: a fresh snapshot with the edit in progress of `editing` (may be
    // null) carried onto it, then `work`, then the commit. Several programs share the database:
    // nothing a user saved waits for a later commit, and no row stays locked while the window
    // is open. On failure everything is rolled back, the edit is put back on `editing` as the
    // user left it, and the DbError goes on. The tables are opened again either way: a window
    // that keeps a position locates its row again.
    void saveWork(DataSet* editing, const std::function<void()>& work);
    bool inTransaction() const { return inTransaction_; }

    // Edits a window posted that wait for a commit point, by the window's caption. Every commit
    // and rollback clears the list.
    void noteUnsaved(const QString& window);
    const QStringList& unsavedEdits() const { return unsaved_; }
    // The commit point of `window`'s own work. When other windows hold posted edits, asks whether
    // to save them along; on No nothing is committed and false comes back (what the caller
    // posted stays pending).
    bool commitPoint(const QString& window);
    // The program's end: commits the open transaction; false after the reason is shown.
    bool commitAtEnd();
    // A piece of work that can be taken back alone, leaving what others posted before it.
    void setSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);  // then every table is opened again

    const QString& gdbFile() const { return gdbFile_; }
    const app::DbSettings& settings() const { return settings_; }
    // Connection names for statements of one's own: IBTransParam and IBTrnParam.
    const QString& transParamConnection() const { return rwName_; }
    const QString& trnParamConnection() const { return listName_; }

private:
    QString gdbFile_;
    app::DbSettings settings_;
    QString rwName_;
    QString listName_;
    bool inTransaction_ = false;
    QStringList unsaved_;

public:
    DataSet IBPLU;
    DataSet IBFormat;
    DataSet IBDepartman;
    DataSet IBDara;
    DataSet IBMesaj;
    DataSet IBFont;
    DataSet IBTblParam;
    DataSet IBDEPBAGLA;
    DataSet IBTblDefs;
    DataSet IBPreDefs;
    DataSet IBTblDel;
    DataSet IBSube;
    DataSet IBTrans;

    void IBPLUAfterInsert(DataSet& ds);
    void IBPreDefsAfterInsert(DataSet& ds);
    void IBMesajNewRecord(DataSet& ds);
    void IBMesajBeforePost(DataSet& ds);

private:
    std::array<DataSet*, 13> dataSets();
    void closeAll();
    void startTransaction();
};
