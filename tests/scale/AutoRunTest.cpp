/*
 * Drives the unattended import-and-send run over a temporary program folder. Each test shapes the
 * VARPARAM, SUBETANIM and NETPARAM rows and writes host files in the fixture's layout. Most tests
 * then open the data module with openStore and hand its context to an AutoDriver whose sends go to
 * a FakeTargets recorder. Checks read back the PLU rows through the module's connection, the files
 * left in the folder, the recorded calls and the exit code. openStore must run before the driver
 * is built, because the driver takes the context it returns.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include "data/AppSettings.h"
#include "data/TKoraDM.h"
#include "scale/AutoDriver.h"
#include "scale/windows/TFrmScaleMain.h"
#include "tests/scale/FakeTargets.h"
#include "tests/support/TempDatabase.h"
#include "ui/Messages.h"

namespace {

// A program folder with a database whose import layout reads "PPPPpppppptNNNN...":
// PLU 1-4, price 5-10 (cents), sale type 11 (1 weighed, 2 counted), name 12-31.
class AutoRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // TARVIK_HOME points the program at the temporary folder, and TearDown unsets it so no
        // later test inherits it.
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        msg::clearShown();
        // Boxes that offer only Ok get Ok, and any other choice is answered No, so a question
        // never blocks the run.
        msg::setScript([](const QString&, msg::Buttons b) {
            return b == msg::Buttons::Ok ? msg::Answer::Ok : msg::Answer::No;
        });
        // Each STOP column holds a width, not an end column: price starts at 5 and is 6 wide,
        // ending at 10, and the name starts at 12 and is 20 wide, ending at 31. TARTI_FLAG 1 and
        // ADET_FLAG 2 match the sale-type codes writeHostFile emits.
        ASSERT_TRUE(
            db.exec({"INSERT INTO VARPARAM (START01, STOP01, START03, STOP03, START05, STOP05, "
                     "START09, STOP09, TARTI_FLAG, ADET_FLAG, DIV100, PLU_AUTO, PLU_REFRESH) "
                     "VALUES (1, 4, 5, 6, 11, 1, 12, 20, 1, 2, 1, 1, 1)"}));
    }
    void TearDown() override {
        msg::clearScript();
        qunsetenv("TARVIK_HOME");
    }
    // Writes plus lines into the folder, in Latin-1 with CRLF endings, and odd PLUs come out
    // weighed while even ones come out counted. For i = 3 the line is 0003, 001253, 1, then "Urun
    // 3" padded on the right to 20 characters, since a negative field width left-aligns.
    QString writeHostFile(const QString& name, int plus) {
        const QString path = db.dir() + name;
        QFile f(path);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 1; i <= plus; ++i)
            f.write(QString("%1%2%3%4\r\n")
                        .arg(i, 4, 10, QChar('0'))
                        .arg(1250 + i, 6, 10, QChar('0'))
                        .arg(i % 2 ? 1 : 2)
                        .arg(QString("Urun %1").arg(i), -20)
                        .toLatin1());
        return path;
    }
    // The program's context over the folder's database, as the unattended start opens it.
    KoraContext& openStore() {
        QString failure;
        // The earlier module is destroyed before the new one is created, so a test that opens the
        // store twice never holds two at once.
        dm_.reset();
        dm_ = TKoraDM::create(&failure);
        // On failure dm_ is null and so is ctx_.KoraDM, which the callers'
        // ASSERT_TRUE(ctx_.KoraDM) catches.
        EXPECT_TRUE(dm_) << failure.toStdString();
        ctx_.KoraDM = dm_.get();
        return ctx_;
    }
    // The branches of the PLU rows, as the program's data module reads them.
    static QList<int> pluBranches(const KoraContext& ctx) {
        QList<int> out;
        QSqlDatabase d = QSqlDatabase::database(ctx.KoraDM->trnParamConnection());
        QSqlQuery q(d);
        // Ordering by branch and then PLU code makes the list comparable with a fixed QList, and
        // with no rows the list is empty.
        q.exec("SELECT SUBENO FROM PLUTABLE ORDER BY SUBENO, PLUKODU");
        while (q.next()) out << q.value(0).toInt();
        return out;
    }

    TempDatabase db;
    FakeTargets fake;
    std::unique_ptr<TKoraDM> dm_;
    // Holds only a raw pointer into dm_, so dm_ must outlive any use of it.
    KoraContext ctx_;
};

}  // namespace

TEST_F(AutoRunTest, MultiFileModeImportsOnlyPresentBranchFilesAndSendsToAll) {
    // Only branch 2's file exists; the files named for branches 1 and 3 are never written, so
    // those branches get no rows.
    const QString second = writeHostFile("SUBE2.TXT", 3);
    ASSERT_TRUE(db.exec({
        "UPDATE VARPARAM SET MULTIFILEMODE = 1, OTO_GONDER = 1",
        QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, 'Bir', "
                "'%1SUBE1.TXT')")
            .arg(db.dir()),
        QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (2, 'İki', '%1')")
            .arg(second),
        QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (3, 'Üç', "
                "'%1SUBE3.TXT')")
            .arg(db.dir()),
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (2, 0, 0, 0, 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, NOTSEND) VALUES "
        "(2, 0, 0, 1, 3, '127.0.0.1', 0)",
    }));
    AutoDriver w(openStore(), &fake);
    ASSERT_TRUE(ctx_.KoraDM);
    // Called directly, which skips start's argument check.
    w.AutoImportAndSend();
    EXPECT_EQ(pluBranches(ctx_), QList<int>({2, 2, 2}));
    EXPECT_FALSE(QFile::exists(second));
    // The backup name drops the dot and appends .YDK, so SUBE2.TXT becomes SUBE2TXT.YDK, while the
    // host file itself is gone.
    EXPECT_TRUE(QFile::exists(db.dir() + "SUBE2TXT.YDK"));
    ASSERT_EQ(fake.calls, QStringList({"astraxt"}));
    EXPECT_EQ(fake.lastFields.BranchNo, -1);  // the dialog's defaults: every branch
    EXPECT_FALSE(fake.lastFields.ChangedOnly);
    EXPECT_FALSE(fake.lastFields.SendDeleted);
    EXPECT_EQ(w.autoExitCode(), 0);
    // The sending succeeded: the imported PLUs lost their changed marks.
    TKoraDM& dm = *ctx_.KoraDM;
    QSqlQuery q(QSqlDatabase::database(dm.trnParamConnection()));
    // Committed before counting, so the count reads what the run left.
    dm.commit();
    q.exec("SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 0);
}

TEST_F(AutoRunTest, AutoStartWithoutAFileImportsNothingAndCloses) {
    AutoDriver w(openStore(), &fake);
    ASSERT_TRUE(ctx_.KoraDM);
    // Mixed case still counts as auto. With no IMPORTDOSYA set nothing is imported or sent, the
    // exit code stays 0 and the close timer is left running.
    w.start({"AuTo"});
    EXPECT_TRUE(w.autoStarted());
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_TRUE(pluBranches(ctx_).isEmpty());
    EXPECT_EQ(w.autoExitCode(), 0);
    EXPECT_TRUE(w.prgCloseTimer()->isActive());
}

TEST_F(AutoRunTest, SingleFileAutoRunImportsSendsAndKeepsABackup) {
    const QString file = writeHostFile("PLUFILE", 5);  // no dot: ".YDK" goes after the name
    ASSERT_TRUE(
        db.exec({QString("UPDATE VARPARAM SET IMPORTDOSYA = '%1', OTO_GONDER = 1").arg(file)}));
    AutoDriver w(openStore(), &fake);
    w.start({"auto"});
    // Single-file mode puts all five PLUs in branch 0, and ImportOK.txt is left beside the backup.
    EXPECT_EQ(pluBranches(ctx_), QList<int>({0, 0, 0, 0, 0}));
    EXPECT_TRUE(QFile::exists(db.dir() + "PLUFILE.YDK"));
    EXPECT_TRUE(QFile::exists(db.dir() + "ImportOK.txt"));
    EXPECT_EQ(w.autoExitCode(), 0);
}

TEST_F(AutoRunTest, CommsFolderAndProducerFlagAreKnownBeforeTheAutoRun) {
    // An Avery Berkel scale puts the comms folder in MX100; an AC 4000 runs the producer program.
    QFile ini(db.dir() + "Tarvik.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[Comms]\nMX100=%1mx100\n").arg(db.dir()).toUtf8());
    ini.close();
    ASSERT_TRUE(db.exec({
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, 1, 7)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, PROD_EPROM) VALUES (0, "
        "0, 1, 1, 0, 1)",
    }));
    QString pathDuringRun;
    bool flagDuringRun = false;
    fake.duringAstra = nullptr;
    const QString file = writeHostFile("PLU.TXT", 1);
    ASSERT_TRUE(
        db.exec({QString("UPDATE VARPARAM SET IMPORTDOSYA = '%1', OTO_GONDER = 1").arg(file)}));
    // Probe replaces fake as the driver's targets so it can read the context while the AC/BC 4000
    // transfer runs. Calling the base keeps the call recorded.
    struct Probe : FakeTargets {
        QString* path;
        bool* flag;
        const KoraContext* ctx;
        bool runAcBc4000(const NetFields& f) override {
            // The program's context as the transfers get it during the run.
            *path = ctx->MX100_Path;
            *flag = ctx->Ac4000_Urt_fl;
            return FakeTargets::runAcBc4000(f);
        }
    } probe;
    probe.path = &pathDuringRun;
    probe.flag = &flagDuringRun;
    probe.ctx = &ctx_;
    AutoDriver w(openStore(), &probe);
    w.start({"auto"});
    // The PROD_EPROM row of MAKTIPI 0 is sent first, then the MAKTIPI 7 group. The comms path
    // comes back with a trailing slash added to the ini value.
    EXPECT_EQ(probe.calls, QStringList({"acbc4000", "avery"}));
    EXPECT_EQ(pathDuringRun, db.dir() + "mx100/");
    EXPECT_TRUE(flagDuringRun);
}

TEST_F(AutoRunTest, KoraStartsARunOnlyInUpperCase) {
    const QString file = writeHostFile("PLU.TXT", 2);
    ASSERT_TRUE(db.exec({QString("UPDATE VARPARAM SET IMPORTDOSYA = '%1'").arg(file)}));
    {
        // The inner scope destroys this driver before the second openStore.
        AutoDriver w(openStore(), &fake);
        w.start({"kora"});
        // The start timer's slot is called by hand, and with lowercase kora it does nothing, so
        // the host file stays.
        w.AutoStartTimer();
        EXPECT_FALSE(w.autoStarted());
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_TRUE(pluBranches(ctx_).isEmpty());
    }
    AutoDriver w(openStore(), &fake);
    w.start({"KORA"});
    // With uppercase KORA the same tick imports both PLUs and removes the host file.
    w.AutoStartTimer();
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(pluBranches(ctx_).size(), 2);
}

TEST_F(AutoRunTest, BackupThatCannotBeMadeEndsTheRunWithItsMessage) {
    const QString file = writeHostFile("PLU.TXT", 2);
    ASSERT_TRUE(
        db.exec({QString("UPDATE VARPARAM SET IMPORTDOSYA = '%1', OTO_GONDER = 1").arg(file)}));
    // A folder with something in it stands where the backup should go.
    ASSERT_TRUE(QDir(db.dir()).mkpath("PLUTXT.YDK/x"));
    AutoDriver w(openStore(), &fake);
    // The run stops at the backup: its message is shown, nothing reaches the targets and the exit
    // code is 1.
    w.start({"auto"});
    EXPECT_TRUE(
        msg::shown().contains(db.dir() + "PLUTXT.YDK adlı yedek dosyasını yaratamıyorum ."));
    EXPECT_TRUE(fake.calls.isEmpty());  // nothing sent
    EXPECT_EQ(w.autoExitCode(), 1);
}

TEST_F(AutoRunTest, TimerTicksShowTheCountdownsAndRunTheImport) {
    const QString file = writeHostFile("PLU.TXT", 1);
    ASSERT_TRUE(
        db.exec({QString("UPDATE VARPARAM SET IMPORTDOSYA = '%1', OTO_TRANS = 1, TIME_INTV = 0, "
                         "OTORESEND = 1, OTORESENDTIME = 1")
                     .arg(file)}));
    // Built without arguments, yet after FormShow the run timer is active.
    TFrmScaleMain w({}, nullptr, &fake);
    w.FormShow();
    AutoDriver& unattended = w.autoDriver();
    EXPECT_TRUE(unattended.runTimer()->isActive());
    // Ticks are fired by hand, and the first one shows 10 seconds to import and 20 to control.
    unattended.RunTimerTimer();
    EXPECT_EQ(w.importPanelText(), "Import : 0  : 10");
    EXPECT_EQ(w.controlPanelText(), "Kontrol : 0  : 20");
    // Nine more ticks count the import down to 01, and the separator turns to a dot. The control
    // countdown, 20 less ten ticks, stands at 10.
    for (int i = 0; i < 9; ++i) unattended.RunTimerTimer();
    EXPECT_EQ(w.importPanelText(), "Import : 0  . 01");
    EXPECT_FALSE(QFile::exists(file));  // the tick that showed one second ran the import
    EXPECT_EQ(pluBranches(w.context()).size(), 1);
    // The run did not eat the control countdown.
    EXPECT_EQ(unattended.countdowns().controlLeft(), 10);
    // The eleventh tick starts the import countdown again at 10.
    unattended.RunTimerTimer();
    EXPECT_EQ(w.importPanelText(), "Import : 0  : 10");
}
