/*
 * Owns two QIBASE connections under numbered names and thirteen table data sets that work on the
 * read-write one. create checks the file, reads settings, sets the lock time-out and opens:
 * ConKora (re)connects both names and starts the transaction, then AllActive opens every data set.
 * commit, rollback and rollbackToSavepoint each close the data sets, end or rewind the
 * transaction, advance the txgen generation and reopen them. The file also defines the txgen
 * counters, one per connection name, behind a mutex.
 */
#include "data/TKoraDM.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <utility>
#include <vector>

#include "data/DbError.h"
#include "data/FirebirdPaths.h"
#include "data/LockWait.h"
#include "data/TxGeneration.h"
#include "data/VarParam.h"
#include "ui/Messages.h"

namespace {

// Shared by every instance, so two modules never register the same connection names; the first one
// gets 0, giving IBTransParam#0 and IBTrnParam#0.
QAtomicInt connectionCounter;

// Uses the server's text when there is any, else the driver's.
QString errorText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

int nextConnection() {
    return connectionCounter.fetchAndAddRelaxed(1);
}

}  // namespace

// Members initialise in header order, so rwName_ is set before listName_ copies the number after
// its '#' and before the data sets take it as their connection.
TKoraDM::TKoraDM(QString gdbFile, app::DbSettings settings)
    : gdbFile_(std::move(gdbFile)),
      settings_(std::move(settings)),
      rwName_(QStringLiteral("IBTransParam#%1").arg(nextConnection())),
      listName_(QStringLiteral("IBTrnParam#%1").arg(rwName_.section('#', 1))),
      IBPLU("IBPLU", "PLUTABLE", rwName_, {"SUBENO", "DEPKODU", "PLUKODU"}),
      IBFormat("IBFormat", "BARFORMAT", rwName_),
      IBDepartman("IBDepartman", "DEPARTMAN", rwName_),
      IBDara("IBDara", "DARATAN", rwName_),
      IBMesaj("IBMesaj", "MESAJLAR", rwName_, {"MESAJTIP", "KODU"}),
      IBFont("IBFont", "TERFONTS", rwName_),
      IBTblParam("IBTblParam", "VARPARAM", rwName_),
      IBDEPBAGLA("IBDEPBAGLA", "DEPBAGLA", rwName_),
      IBTblDefs("IBTblDefs", "NETPARAM", rwName_),
      IBPreDefs("IBPreDefs", "PRESETDEFS", rwName_),
      IBTblDel("IBTblDel", "DELETEDPLU", rwName_, {"PLUNO"}),
      IBSube("IBSube", "SUBETANIM", rwName_, {"SUBEKODU"}),
      IBTrans("IBTrans", "TRANSTABLE", rwName_) {
    IBMesaj.setRefreshAfterPost(true);
    IBTblParam.setRefreshAfterPost(true);
    IBTblDefs.setRefreshAfterPost(true);
    IBSube.setRefreshAfterPost(true);
    // The hooks capture this; the data sets are members, so they cannot outlive the module.
    IBPLU.afterInsert = [this](DataSet& ds) { IBPLUAfterInsert(ds); };
    IBPreDefs.afterInsert = [this](DataSet& ds) { IBPreDefsAfterInsert(ds); };
    IBMesaj.onNewRecord = [this](DataSet& ds) { IBMesajNewRecord(ds); };
    IBMesaj.beforePost = [this](DataSet& ds) { IBMesajBeforePost(ds); };
}

// Data sets are closed before the connections they read from.
TKoraDM::~TKoraDM() {
    closeAll();
    for (const QString& name : {rwName_, listName_}) {
        {
            QSqlDatabase d = QSqlDatabase::database(name, false);
            if (d.isValid() && d.isOpen()) {
                // Only explicit commits make work durable: what is left is taken back, and a
                // window's posted edits are named so that the loss is not silent.
                if (name == rwName_ && inTransaction_) {
                    if (!unsaved_.isEmpty())
                        std::fprintf(stderr, "%s\n",
                                     QStringLiteral("Kaydedilmemiş değişiklikler geri alındı: %1")
                                         .arg(unsaved_.join(QStringLiteral(", ")))
                                         .toLocal8Bit()
                                         .constData());
                    d.rollback();
                }
                lockwait::detach(d);
                d.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// Thirteen entries, matching the array size and the thirteen data set members.
std::array<DataSet*, 13> TKoraDM::dataSets() {
    // The order in which AllActive opens them.
    return {&IBPLU,      &IBFormat,  &IBDepartman, &IBDara,   &IBMesaj, &IBFont, &IBTblParam,
            &IBDEPBAGLA, &IBTblDefs, &IBPreDefs,   &IBTblDel, &IBSube,  &IBTrans};
}

QString TKoraDM::missingFileMessage(const QString& gdbFile) {
    return gdbFile + QStringLiteral(" adlı program bilgi dosyası bulunamadı ! ");
}

// The lock time-out is set before the module connects, and any failure returns null with message
// filled.
std::unique_ptr<TKoraDM> TKoraDM::create(QString* message, int lockSeconds) {
    const QString file = app::GDBFileName();
    if (!QFileInfo::exists(file)) {
        *message = missingFileMessage(file);
        return nullptr;
    }
    app::DbSettings settings;
    if (!app::readDbSettings(&settings, message)) return nullptr;
    lockwait::setTimeout(lockwait::configuredTimeout(lockSeconds));
    auto dm = std::make_unique<TKoraDM>(file, settings);
    QString error;
    if (!dm->open(&error)) {
        *message = error;
        return nullptr;
    }
    return dm;
}

// Only DbError is turned into false; other exceptions propagate.
bool TKoraDM::open(QString* error) {
    try {
        ConKora();
        AllActive();
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}

// A second call reuses the registered names, closing an open connection before its parameters
// change.
void TKoraDM::ConKora() {
    closeAll();
    fbpaths::useUtf8();
    const QString target = app::connectionString(settings_, gdbFile_);
    for (const QString& name : {rwName_, listName_}) {
        QSqlDatabase d = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                      : QSqlDatabase::addDatabase("QIBASE", name);
        // An invalid handle means the driver could not be loaded.
        if (!d.isValid())
            throw DbError(QStringLiteral("Veritabanı sürücüsü (QIBASE) yüklenemedi."));
        if (d.isOpen()) {
            lockwait::detach(d);
            d.close();
        }
        d.setDatabaseName(target);
        d.setUserName(settings_.user);
        d.setPassword(settings_.password);
        // The database stores WIN1254; the connection talks UTF-8 and the server converts.
        d.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        if (!d.open()) {
            throw DbError(QStringLiteral("Veritabanına bağlanılamadı (%1): %2")
                              .arg(target, errorText(d.lastError())));
        }
        // Its transactions carry the lock time-out; the list queries read what is committed.
        lockwait::attach(d, name == listName_);
    }
    // A freshly opened connection has no transaction, so the flag is cleared before one is
    // started.
    inTransaction_ = false;
    startTransaction();
}

namespace txgen {
namespace {
// The generation number for each connection name; the mutex guards it across threads. A name never
// advanced reads 0.
QMutex generationsLock;
QHash<QString, quint64> generations;
}  // namespace

quint64 current(const QString& connectionName) {
    QMutexLocker lock(&generationsLock);
    return generations.value(connectionName);
}

void advance(const QString& connectionName) {
    QMutexLocker lock(&generationsLock);
    ++generations[connectionName];
}
}  // namespace txgen

// The generation moves on before the new transaction, so anything tied to the previous one (for
// example generation 3, now 4) sees the change.
void TKoraDM::startTransaction() {
    txgen::advance(rwName_);
    QSqlDatabase d = QSqlDatabase::database(rwName_, false);
    // On failure it throws and inTransaction_ keeps its earlier value.
    if (!d.transaction())
        throw DbError(QStringLiteral("İşlem başlatılamadı: %1").arg(errorText(d.lastError())));
    inTransaction_ = true;
}

void TKoraDM::closeAll() {
    for (DataSet* ds : dataSets()) ds->close();
}

void TKoraDM::AllActive() {
    // The layouts of the tables not opened before, in one query rather than two a table.
    bool unknown = false;
    // Short-circuits: once one data set has no field names, the rest are not asked.
    for (DataSet* ds : dataSets()) unknown = unknown || ds->fieldNames().isEmpty();
    if (unknown) {
        const QHash<QString, DataSet::Layout> layouts = DataSet::readLayouts(rwName_);
        for (DataSet* ds : dataSets()) {
            // Layouts are keyed by upper-case table name; a table missing from the result gets no
            // layout from here.
            const auto it = layouts.constFind(ds->tableName().toUpper());
            if (it != layouts.constEnd()) ds->useLayout(*it);
        }
    }
    for (DataSet* ds : dataSets()) ds->open();
}

void TKoraDM::CheckAndActive() {
    // With a transaction already running, this does nothing, not even reopening the data sets.
    if (inTransaction_) return;
    startTransaction();
    AllActive();
}

void TKoraDM::noteUnsaved(const QString& window) {
    if (!unsaved_.contains(window)) unsaved_ << window;
}

// The caller's own window is left out of the question. With unsaved = {A, B}, commitPoint(A) asks
// about B; with only A listed, it commits without asking.
bool TKoraDM::commitPoint(const QString& window) {
    QStringList others = unsaved_;
    others.removeAll(window);
    if (!others.isEmpty() &&
        !msg::yes(QStringLiteral("Kaydedilmemiş değişiklikler var: %1.\nBunlar da kaydedilsin mi?")
                      .arg(others.join(QStringLiteral(", ")))))
        return false;
    commit();
    return true;
}

bool TKoraDM::commitAtEnd() {
    // No running transaction means nothing to save, so true comes back.
    if (!inTransaction_) return true;
    try {
        commit();
        return true;
    } catch (const DbError& e) {
        msg::error(e.message());
        return false;
    }
}

namespace {

QString savepointName(const QString& name) {
    // Names come from the program, never from input; anything else is a programming error.
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_]{0,30}$"));
    if (!plain.match(name).hasMatch())
        throw DbError(QStringLiteral("Geçersiz kayıt noktası adı: %1").arg(name));
    return name;
}

}  // namespace

// The savepoint lives in the running read-write transaction; commit or rollback ends it.
void TKoraDM::setSavepoint(const QString& name) {
    QSqlQuery q(QSqlDatabase::database(rwName_, false));
    if (!q.exec(QStringLiteral("SAVEPOINT %1").arg(savepointName(name))))
        throw DbError(QStringLiteral("İşlem noktası konulamadı: %1").arg(errorText(q.lastError())));
}

void TKoraDM::rollbackToSavepoint(const QString& name) {
    // The rewind drops rows, so the generation advances and the data sets are closed first. If the
    // statement fails, they stay closed.
    txgen::advance(rwName_);
    closeAll();
    {
        QSqlQuery q(QSqlDatabase::database(rwName_, false));
        if (!q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(savepointName(name))))
            throw DbError(QStringLiteral("İşlem geri alınamadı: %1").arg(errorText(q.lastError())));
    }
    AllActive();
}

// If the commit fails, inTransaction_ and unsaved_ are left as they were. With no transaction, it
// only starts one and reopens.
void TKoraDM::commit() {
    closeAll();
    QSqlDatabase d = QSqlDatabase::database(rwName_, false);
    if (inTransaction_ && !d.commit())
        throw DbError(QStringLiteral("İşlem kaydedilemedi: %1").arg(errorText(d.lastError())));
    inTransaction_ = false;
    unsaved_.clear();
    startTransaction();
    AllActive();
}

void TKoraDM::saveWork(DataSet* editing, const std::function<void()>& work) {
    // The edit in progress is captured before the first commit closes every data set.
    const DataSet::Pending kept = editing ? editing->pending() : DataSet::Pending();
    // What other views have begun and not posted is no part of this work: it stays as it was.
    std::vector<std::pair<DataSet*, DataSet::Pending>> others;
    // Only data sets in Edit or Insert state are captured.
    for (DataSet* ds : dataSets())
        if (ds != editing &&
            (ds->state() == DataSet::State::Edit || ds->state() == DataSet::State::Insert))
            others.emplace_back(ds, ds->pending());
    // Each data set is put back on its own; one failure is printed and does not stop the rest.
    auto putBackOthers = [&others] {
        for (const auto& [ds, p] : others) {
            try {
                ds->restore(p);
            } catch (const DbError& e) {
                std::fprintf(stderr, "%s: %s\n", ds->name().toLocal8Bit().constData(),
                             e.message().toLocal8Bit().constData());
            }
        }
    };
    try {
        // A fresh snapshot: the work meets the rows as other programs left them.
        commit();
        // The user's edit is laid onto the reopened data set before work runs, so work sees it on
        // the new snapshot.
        if (editing) editing->restore(kept);
        work();
        commit();
    } catch (const DbError&) {
        // Nothing of the work stays; the user's values wait in the window for another try.
        try {
            rollback();
            if (editing) editing->restore(kept);
        } catch (const DbError&) {
        }
        putBackOthers();
        throw;
    }
    putBackOthers();
}

// Mirrors commit: on failure the flag and the unsaved list stay as they were.
void TKoraDM::rollback() {
    closeAll();
    QSqlDatabase d = QSqlDatabase::database(rwName_, false);
    if (inTransaction_ && !d.rollback())
        throw DbError(QStringLiteral("İşlem geri alınamadı: %1").arg(errorText(d.lastError())));
    inTransaction_ = false;
    unsaved_.clear();
    startTransaction();
    AllActive();
}

// Defaults for a new PLUTABLE row; POSCODE, FUTPLU_INT1 and TARIHTIPI come from the VARPARAM row
// through IBTblParam.
void TKoraDM::IBPLUAfterInsert(DataSet& ds) {
    VarParam p(IBTblParam);
    ds.setValue("WEIGHT_MODE", 0);
    ds.setValue("ARTICLEFNT1", 3);
    ds.setValue("ARTICLEFNT2", 3);
    ds.setValue("ARTICLEFNT3", 3);
    ds.setValue("BERKEL_KIND", 1);
    ds.setValue("LABELFORMAT", 1);
    ds.setValue("ISHIDA_KIND", 0);
    ds.setValue("DEPKODU", 1);
    ds.setValue("TAREKODU", 0);
    ds.setValue("RECCHANGED", 1);
    ds.setValue("FIXWEIGHT", 0);
    ds.setValue("TARE", 0);
    ds.setValue("SHELF_LIFE", 1);
    ds.setValue("SELECTED", 0);
    ds.setValue("BARTYPE", 1);
    ds.setValue("POSCODE", p.asInt("XTWGTPOSCODE"));
    ds.setValue("FUTPLU_INT1", p.asInt("FUT_INT1"));
    ds.setValue("TARIHTIPI", p.asInt("DEFTARIHTIPI"));
}

void TKoraDM::IBPreDefsAfterInsert(DataSet& ds) {
    ds.setValue("KEYDEPSUBE", 0);
}

void TKoraDM::IBMesajNewRecord(DataSet& ds) {
    ds.setValue("MESAJTIP", 2);
    ds.setValue("MSGFONT", 1);
}

// Keeps MESAJTIP within 1 to 3: for example, 0 or 5 becomes 2, the same value a new record starts
// with.
void TKoraDM::IBMesajBeforePost(DataSet& ds) {
    const int t = ds.asInt("MESAJTIP");
    if (t < 1 || t > 3) ds.setValue("MESAJTIP", 2);
}
