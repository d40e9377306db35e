/*
 * Tests the TKoraDM data module on a temporary database: the defaults of new rows, how parameters
 * feed those defaults, and the transaction rules. Edits reach a second connection only after both
 * sides commit. Pending work outlives the module only through commitAtEnd, commitPoint asks before
 * saving another window's edits, and savepoints take back only part of a transaction. The lock
 * tests show that every transaction carries the lockwait time-out and that a held row gives a
 * message naming its table while the edit is kept. They also show that a stop request cancels a
 * statement waiting on a row.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <thread>

#include "data/DbError.h"
#include "data/LockWait.h"
#include "data/StopRequest.h"
#include "data/VarParam.h"
#include "tests/support/QueryCount.h"
#include "tests/support/TempDatabase.h"
#include "ui/Messages.h"

namespace {

// Each test gets a fresh TempDatabase and a module opened on it; the asserts end the test if
// either step failed.
class DataModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        dm = db.openModule();
        ASSERT_TRUE(dm) << db.error().toStdString();
    }
    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
};

// Writes the given columns into the first parameter row; on an empty parameter table edit() starts
// an insert, so this also creates the row.
void setParams(TKoraDM& dm, const QVariantMap& values) {
    DataSet& p = dm.IBTblParam;
    p.first();
    p.edit();
    for (auto it = values.begin(); it != values.end(); ++it) p.setValue(it.key(), it.value());
    p.post();
}

}  // namespace

// With the parameter table empty, a new PLU row gets the fixed defaults listed below, while PRICE,
// PLUISMI and SUBENO stay null.
TEST_F(DataModuleTest, NewPluRowDefaultsWithNullParameters) {
    dm->IBPLU.append();
    const std::pair<const char*, int> expected[] = {
        {"WEIGHT_MODE", 0}, {"ARTICLEFNT1", 3}, {"ARTICLEFNT2", 3}, {"ARTICLEFNT3", 3},
        {"BERKEL_KIND", 1}, {"LABELFORMAT", 1}, {"ISHIDA_KIND", 0}, {"DEPKODU", 1},
        {"TAREKODU", 0},    {"RECCHANGED", 1},  {"FIXWEIGHT", 0},   {"TARE", 0},
        {"SHELF_LIFE", 1},  {"SELECTED", 0},    {"BARTYPE", 1},     {"POSCODE", 0},
        {"FUTPLU_INT1", 0}, {"TARIHTIPI", 0}};
    for (const auto& [col, v] : expected) {
        EXPECT_FALSE(dm->IBPLU.isNull(col)) << col;
        EXPECT_EQ(dm->IBPLU.asInt(col), v) << col;
    }
    EXPECT_TRUE(dm->IBPLU.isNull("PRICE"));
    EXPECT_TRUE(dm->IBPLU.isNull("PLUISMI"));
    EXPECT_TRUE(dm->IBPLU.isNull("SUBENO"));
    // cancel drops the unposted row, so nothing is written.
    dm->IBPLU.cancel();
}

// XTWGTPOSCODE feeds POSCODE, FUT_INT1 feeds FUTPLU_INT1 and DEFTARIHTIPI feeds TARIHTIPI;
// XTCNTPOSCODE is set, but no column is checked against it.
TEST_F(DataModuleTest, NewPluRowTakesBarcodeAndDateTypeFromParameters) {
    setParams(*dm,
              {{"XTWGTPOSCODE", 7}, {"FUT_INT1", 9}, {"DEFTARIHTIPI", 3}, {"XTCNTPOSCODE", 15}});
    dm->IBPLU.append();
    EXPECT_EQ(dm->IBPLU.asInt("POSCODE"), 7);
    EXPECT_EQ(dm->IBPLU.asInt("FUTPLU_INT1"), 9);
    EXPECT_EQ(dm->IBPLU.asInt("TARIHTIPI"), 3);
    dm->IBPLU.cancel();
}

// A new row shows MESAJTIP 2 and MSGFONT 1 before any value is set; on post, a type outside 1 to
// 3, such as 0, 4 or -1, is stored as 2.
TEST_F(DataModuleTest, MessageTypeOutsideOneToThreeIsStoredAsTwo) {
    const std::pair<int, int> cases[] = {{0, 2}, {4, 2}, {3, 3}, {1, 1}, {-1, 2}};
    int kodu = 1;
    for (const auto& [given, stored] : cases) {
        dm->IBMesaj.append();
        EXPECT_EQ(dm->IBMesaj.asInt("MESAJTIP"), 2);
        EXPECT_EQ(dm->IBMesaj.asInt("MSGFONT"), 1);
        dm->IBMesaj.setValue("MESAJTIP", given);
        dm->IBMesaj.setValue("KODU", kodu);
        dm->IBMesaj.post();
        EXPECT_EQ(dm->IBMesaj.asInt("MESAJTIP"), stored) << given;
        ++kodu;
    }
}

// A key row whose KEYCONT is set back to 0 still exists as one row after the commit.
TEST_F(DataModuleTest, NewKeyRowIsOnSheetZeroAndAnEmptiedKeyKeepsItsRow) {
    DataSet& k = dm->IBPreDefs;
    k.append();
    EXPECT_EQ(k.asInt("KEYDEPSUBE"), 0);
    k.setValue("GRUPKODU", 0);
    k.setValue("MAKKODU", 1);
    k.setValue("KEYNUM", 5);
    k.setValue("KEYFUNC", 300);
    k.setValue("KEYCONT", 1234);
    k.post();
    k.edit();
    k.setValue("KEYCONT", 0);
    k.post();
    dm->commit();
    ASSERT_EQ(dm->IBPreDefs.recordCount(), 1);
    EXPECT_EQ(dm->IBPreDefs.asInt("KEYCONT"), 0);
}

// With no parameter row, every reader gives zero, an empty string or false, an explicit default
// when one is passed, and a deletion pause of 25 ms.
TEST_F(DataModuleTest, EmptyParameterTableReadsAsZeros) {
    VarParam p(dm->IBTblParam);
    EXPECT_TRUE(p.isNull("TIME_INTV"));
    EXPECT_EQ(p.asInt("STOP01"), 0);
    EXPECT_EQ(p.asString("IMPORTDOSYA"), "");
    EXPECT_FALSE(p.flag("OTO_TRANS"));
    EXPECT_EQ(p.asInt("PLUNAMEFONT", 3), 3);
    EXPECT_EQ(p.deletionPauseMs(), 25);
}

// deletionPauseMs is 1000 divided by XTPLUPERSEC in whole numbers (3 gives 333), and 25 when the
// value is zero, negative or null.
TEST_F(DataModuleTest, DeletionPaceFollowsPerSecondParameter) {
    const std::pair<QVariant, int> cases[] = {
        {4, 250}, {0, 25}, {3, 333}, {-2, 25}, {QVariant(), 25}};
    for (const auto& [perSec, ms] : cases) {
        setParams(*dm, {{"XTPLUPERSEC", perSec}});
        EXPECT_EQ(VarParam(dm->IBTblParam).deletionPauseMs(), ms)
            << perSec.toString().toStdString();
    }
}

// The second module reads from a snapshot: after dm commits, it still sees no row until it commits
// itself and so starts a newer transaction.
TEST_F(DataModuleTest, EditsReachASecondConnectionOnlyAfterBothCommitPoints) {
    auto other = std::make_unique<TKoraDM>(db.path(), db.settings());
    QString error;
    ASSERT_TRUE(other->open(&error)) << error.toStdString();

    dm->IBSube.append();
    dm->IBSube.setValue("SUBEKODU", 4);
    dm->IBSube.post();
    other->IBSube.refresh();
    EXPECT_EQ(other->IBSube.recordCount(), 0);  // posted, not committed

    dm->commit();
    other->IBSube.refresh();
    EXPECT_EQ(other->IBSube.recordCount(), 0);  // the reader's snapshot is older

    other->commit();
    EXPECT_EQ(other->IBSube.recordCount(), 1);
}

// After the rollback the data set no longer shows the posted row.
TEST_F(DataModuleTest, RollbackDropsPostedRows) {
    dm->IBSube.append();
    dm->IBSube.setValue("SUBEKODU", 4);
    dm->IBSube.post();
    dm->rollback();
    EXPECT_EQ(dm->IBSube.recordCount(), 0);
}

// The end of a program commits on purpose; a module that ends without that takes its work back.
TEST_F(DataModuleTest, OnlyTheProgramsEndCommitKeepsWorkWhenTheModuleEnds) {
    // Both passes share one database: row 9 from the first pass must still be found, and row 8
    // must be gone because its module ended without commitAtEnd.
    for (const bool commitAtEnd : {true, false}) {
        dm->IBSube.append();
        dm->IBSube.setValue("SUBEKODU", commitAtEnd ? 9 : 8);
        dm->IBSube.post();
        dm->noteUnsaved("PLU tablosu");
        if (commitAtEnd) EXPECT_TRUE(dm->commitAtEnd());
        // Destroying the module ends its transaction, and a fresh module reads what was stored.
        dm.reset();
        dm = db.openModule();
        ASSERT_TRUE(dm);
        EXPECT_TRUE(dm->IBSube.locate({"SUBEKODU"}, {9}));
        EXPECT_FALSE(dm->IBSube.locate({"SUBEKODU"}, {8}));
    }
}

// A commit point of one window saves what another window posted only when the user agrees.
TEST_F(DataModuleTest, CommitPointAsksBeforeSavingOtherWindowsEdits) {
    // visibleToOther commits other first, so its count reflects the latest committed state.
    auto other = std::make_unique<TKoraDM>(db.path(), db.settings());
    QString error;
    ASSERT_TRUE(other->open(&error)) << error.toStdString();
    auto visibleToOther = [&] {
        other->commit();
        return other->IBSube.recordCount();
    };
    dm->IBSube.append();
    dm->IBSube.setValue("SUBEKODU", 3);
    dm->IBSube.post();
    dm->noteUnsaved("PLU tablosu");
    dm->noteUnsaved("Mesaj tanimlari");

    msg::Answer answer = msg::Answer::No;
    msg::setScript([&](const QString&, msg::Buttons) { return answer; });
    msg::clearShown();
    // Answering No commits nothing and returns false; the question names only the other window's
    // pending edit, and both notes stay.
    EXPECT_FALSE(dm->commitPoint("Mesaj tanimlari"));
    EXPECT_EQ(msg::shown(), QStringList({"Kaydedilmemiş değişiklikler var: PLU tablosu.\n"
                                         "Bunlar da kaydedilsin mi?"}));
    EXPECT_EQ(visibleToOther(), 0);
    EXPECT_EQ(dm->unsavedEdits(), QStringList({"PLU tablosu", "Mesaj tanimlari"}));

    // Yes commits everything and clears every note.
    answer = msg::Answer::Yes;
    EXPECT_TRUE(dm->commitPoint("Mesaj tanimlari"));
    EXPECT_EQ(visibleToOther(), 1);
    EXPECT_TRUE(dm->unsavedEdits().isEmpty());

    // Only its own edits pending: no question.
    msg::clearShown();
    dm->IBSube.append();
    dm->IBSube.setValue("SUBEKODU", 4);
    dm->IBSube.post();
    dm->noteUnsaved("Mesaj tanimlari");
    EXPECT_TRUE(dm->commitPoint("Mesaj tanimlari"));
    EXPECT_TRUE(msg::shown().isEmpty());
    EXPECT_EQ(visibleToOther(), 2);
    // The scripted answer is removed so it cannot reach later tests.
    msg::clearScript();
}

// rollbackToSavepoint keeps the data set open and leaves only the row posted before the savepoint.
TEST_F(DataModuleTest, SavepointTakesBackOnlyTheWorkAfterIt) {
    dm->IBSube.append();
    dm->IBSube.setValue("SUBEKODU", 1);
    dm->IBSube.post();
    dm->setSavepoint("KEY_LAYOUT");
    dm->IBSube.append();
    dm->IBSube.setValue("SUBEKODU", 2);
    dm->IBSube.post();
    dm->rollbackToSavepoint("KEY_LAYOUT");
    EXPECT_TRUE(dm->IBSube.active());
    EXPECT_EQ(dm->IBSube.recordCount(), 1);
    dm->commit();
    EXPECT_TRUE(dm->IBSube.locate({"SUBEKODU"}, {1}));
    EXPECT_FALSE(dm->IBSube.locate({"SUBEKODU"}, {2}));
    // A savepoint name carrying SQL text is refused with DbError instead of being run.
    EXPECT_THROW(dm->setSavepoint("X; DROP TABLE SUBETANIM"), DbError);
}

// DB_PEER runs as a separate process given the database path, the server and 2; it must exit 0 and
// print 2.
TEST_F(DataModuleTest, TwoProcessesWorkOnOneDatabaseAtTheSameTime) {
    dm->IBSube.append();
    dm->IBSube.setValue("SUBEKODU", 1);
    dm->IBSube.post();
    dm->commit();  // this process stays connected with a running transaction

    QProcess peer;
    peer.start(DB_PEER, {db.path(), db.settings().server, "2"});
    ASSERT_TRUE(peer.waitForFinished(60000));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    EXPECT_EQ(peer.readAllStandardOutput().trimmed(), "2");

    // This process's snapshot still counts one row until its next commit.
    EXPECT_EQ(dm->IBSube.recordCount(), 1);
    dm->commit();
    EXPECT_EQ(dm->IBSube.recordCount(), 2);
}

// With TARVIK_HOME pointing at an empty folder, create fails, and its message gives the full path
// of the expected Olvado.GDB.
TEST(DataModuleStart, MissingDatabaseFileNamesTheFullPath) {
    QTemporaryDir home;
    qputenv("TARVIK_HOME", home.path().toLocal8Bit());
    QString message;
    auto dm = TKoraDM::create(&message);
    // Unset straight after the call so later tests never see this folder.
    qunsetenv("TARVIK_HOME");
    EXPECT_FALSE(dm);
    EXPECT_EQ(message, home.path() + "/Olvado.GDB adlı program bilgi dosyası bulunamadı ! ");
}

// Skipped without TARVIK_TEST_SERVER; a wrong password must fail with a non-empty error that does
// not contain the password text.
TEST(DataModuleStart, RefusedConnectionNamesTheCauseButNeverThePassword) {
    if (qgetenv("TARVIK_TEST_SERVER").isEmpty()) GTEST_SKIP() << "needs the database server";
    TempDatabase db;
    ASSERT_TRUE(db.ok());
    app::DbSettings s = db.settings();
    s.password = "wrong-secret-xyz";
    TKoraDM dm(db.path(), s);
    QString error;
    EXPECT_FALSE(dm.open(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(error.contains("wrong-secret-xyz"));
}

namespace {

// A second program on the same database that keeps a row of SUBETANIM changed and uncommitted.
struct RowHolder {
    // ok records whether the second connection opened; tests assert it before calling hold.
    explicit RowHolder(TempDatabase& db) : dm(std::make_unique<TKoraDM>(db.path(), db.settings())) {
        QString error;
        ok = dm->open(&error);
    }
    void hold(int code) {
        ASSERT_TRUE(dm->IBSube.locate({"SUBEKODU"}, {code}));
        dm->IBSube.edit();
        dm->IBSube.setValue("TANIMI", "tutuluyor");
        dm->IBSube.post();  // not committed: the row stays locked
    }
    std::unique_ptr<TKoraDM> dm;
    bool ok = false;
};

// Reads the lock time-out, the isolation mode and the read-only flag of the connection's current
// transaction from the Firebird monitoring table.
QVariantList transactionOf(const QString& connection) {
    QSqlQuery q(QSqlDatabase::database(connection));
    EXPECT_TRUE(
        q.exec("SELECT MON$LOCK_TIMEOUT, MON$ISOLATION_MODE, MON$READ_ONLY "
               "FROM MON$TRANSACTIONS WHERE MON$TRANSACTION_ID = CURRENT_TRANSACTION"));
    EXPECT_TRUE(q.next());
    return {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
}

}  // namespace

// Every transaction waits a bounded time for a row lock: the edits' snapshot may write, the
// list queries read what is committed and hold nothing.
TEST_F(DataModuleTest, TransactionsCarryTheLockTimeOut) {
    // The new time-out applies only to transactions started afterwards, hence the commit.
    lockwait::setTimeout(7);
    dm->commit();  // a transaction started with the new time-out
    // MON$ISOLATION_MODE: 1 snapshot, 2 read committed (record versions).
    EXPECT_EQ(transactionOf(dm->transParamConnection()), QVariantList({7, 1, 0}));
    // The list connection has the same time-out, is read committed and is read-only.
    EXPECT_EQ(transactionOf(dm->trnParamConnection()), QVariantList({7, 2, 1}));
    // Back to the module's default, so later tests wait as usual.
    lockwait::setTimeout(lockwait::kWindowSeconds);
}

// With no Tarvik.ini the passed fallback of 60 is returned; a value of 0 and text that is not a
// number also fall back to it.
TEST(LockWaitText, TimeOutFromTheIniAndTheTableOfAStatement) {
    QTemporaryDir noIni;
    qputenv("TARVIK_HOME", noIni.path().toLocal8Bit());
    EXPECT_EQ(lockwait::configuredTimeout(60), 60);
    for (const auto& [text, expected] :
         std::vector<std::pair<QByteArray, int>>{{"[Database]\nLockTimeout=3\n", 3},
                                                 {"[Database]\nLockTimeout=0\n", 60},
                                                 {"[Database]\nLockTimeout=abc\n", 60}}) {
        // A folder each: the settings reader keeps a file it read a moment ago.
        QTemporaryDir home;
        qputenv("TARVIK_HOME", home.path().toLocal8Bit());
        QFile ini(home.path() + "/Tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(text);
        ini.close();
        EXPECT_EQ(lockwait::configuredTimeout(60), expected) << text.constData();
    }
    qunsetenv("TARVIK_HOME");
    // tableOf takes the table named after UPDATE, DELETE FROM, INSERT INTO, or FROM in a SELECT,
    // regardless of letter case or leading spaces.
    EXPECT_EQ(lockwait::tableOf("UPDATE PLUTABLE SET PRICE = ? WHERE PLUKODU = ?"), "PLUTABLE");
    EXPECT_EQ(lockwait::tableOf(" DELETE FROM DELETEDPLU"), "DELETEDPLU");
    EXPECT_EQ(lockwait::tableOf("insert into NETPARAM (A) VALUES (?)"), "NETPARAM");
    EXPECT_EQ(lockwait::tableOf("SELECT A, B FROM MESAJLAR ORDER BY A"), "MESAJLAR");
    // The engine's words never reach the user.
    const DbError e(
        "deadlock - update conflicts with concurrent update - concurrent "
        "transaction number is 12");
    // The engine's text is replaced by a message about another program.
    EXPECT_FALSE(e.message().contains("deadlock"));
    EXPECT_TRUE(e.message().contains("başka bir program")) << e.message().toStdString();
}

// Another program holds the row: the save waits at most the time-out, names the table, keeps
// nothing and keeps the user's values; once the other program is done the same save goes in.
TEST_F(DataModuleTest, HeldRowGivesTheMessageAndTheEditStaysForAnotherTry) {
    // Inserted through the database directly, so dm sees these rows only after its own commit
    // below.
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Bir')",
                         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'İki')"}));
    // A one-second time-out keeps the expected wait short.
    lockwait::setTimeout(1);
    RowHolder other(db);
    ASSERT_TRUE(other.ok);
    other.hold(2);
    dm->commit();
    ASSERT_TRUE(dm->IBSube.locate({"SUBEKODU"}, {2}));
    dm->IBSube.edit();
    dm->IBSube.setValue("TANIMI", "Yeni ad");
    QString message;
    try {
        dm->saveWork(&dm->IBSube, [&] {
            // A row of another table written first is taken back with the rest.
            dm->IBDepartman.append();
            dm->IBDepartman.setValue("DEPKODU", 5);
            dm->IBDepartman.post();
            dm->IBSube.post();
        });
    } catch (const DbError& e) {
        message = e.message();
    }
    EXPECT_TRUE(message.startsWith("SUBETANIM tablosundaki bir kaydı şu anda başka bir program"))
        << message.toStdString();
    // After the failed save, IBSube stays in Edit on row 2 with the user's value, ready for
    // another try.
    EXPECT_EQ(dm->IBSube.state(), DataSet::State::Edit);
    EXPECT_EQ(dm->IBSube.asString("TANIMI"), "Yeni ad");
    EXPECT_EQ(dm->IBSube.asInt("SUBEKODU"), 2);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM DEPARTMAN"), 0);

    // Once the holder commits, the same saveWork goes through and commits, since a separate count
    // sees the new name.
    other.dm->commit();
    dm->saveWork(&dm->IBSube, [&] { dm->IBSube.post(); });
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM SUBETANIM WHERE TANIMI = 'Yeni ad'"), 1);
    lockwait::setTimeout(lockwait::kWindowSeconds);
}

// A stop request (SIGTERM) ends a statement that waits for a held row at once, not at the
// time-out.
TEST_F(DataModuleTest, StopRequestCancelsAStatementWaitingForARow) {
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Bir')"}));
    lockwait::setTimeout(600);  // far longer than the test's own time-out
    RowHolder other(db);
    ASSERT_TRUE(other.ok);
    other.hold(1);
    dm->commit();
    ASSERT_TRUE(dm->IBSube.locate({"SUBEKODU"}, {1}));
    dm->IBSube.edit();
    dm->IBSube.setValue("TANIMI", "Yeni");
    // cancelCount must rise, which shows the statement was cancelled rather than left to wait out
    // the time-out.
    const int before = lockwait::cancelCount();
    // The request comes 1.5 s after start, while post() is blocked on the held row.
    std::thread stopper([] {
        QThread::msleep(1500);
        stoprequest::request();
    });
    EXPECT_THROW(dm->IBSube.post(), DbError);
    stopper.join();
    // reset clears the request so later statements run normally.
    stoprequest::reset();
    EXPECT_GT(lockwait::cancelCount(), before);
    lockwait::setTimeout(lockwait::kWindowSeconds);
    // Both transactions are rolled back so the row lock is released before the fixture ends.
    dm->rollback();
    other.dm->rollback();
}

// One view's save leaves what another view has begun and not posted as it was.
TEST_F(DataModuleTest, SaveWorkKeepsWhatOtherViewsBegan) {
    // Saving IBSube commits only its new row; IBMesaj, being edited at the same time, stays in
    // Edit with its typed text, and the stored message is unchanged.
    ASSERT_TRUE(
        db.exec({"INSERT INTO MESAJLAR (MESAJTIP, KODU, MSGFONT, MESAJ) VALUES (2, 1, 1, "
                 "'Eski')"}));
    dm->commit();
    ASSERT_TRUE(dm->IBMesaj.locate({"MESAJTIP", "KODU"}, {2, 1}));
    dm->IBMesaj.edit();
    dm->IBMesaj.setValue("MESAJ", "Yazılıyor");
    dm->IBSube.append();
    dm->IBSube.setValue("SUBEKODU", 4);
    dm->saveWork(&dm->IBSube, [&] { dm->IBSube.post(); });
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM SUBETANIM"), 1);
    EXPECT_EQ(dm->IBMesaj.state(), DataSet::State::Edit);
    EXPECT_EQ(dm->IBMesaj.asString("MESAJ"), "Yazılıyor");
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM MESAJLAR WHERE MESAJ = 'Eski'"), 1);
}
