/*
 * Tests how the helper programs are started from the comms folder: CallOlvado, RunEXEWait,
 * OlvadoProgram and CallBerkel. Each test writes small /bin/sh scripts into a temporary comms
 * folder to act as the programs. It then reads what the scripts record (their resolved working
 * folder and argument count) and the captured user messages to check how each caller ran them and
 * what it reported. The fixture makes every message box answer Ok and collects the shown texts, so
 * tests compare msg::shown() against whole expected lists. TearDown checks that no call changed
 * this process's own current folder.
 */
#include <QDeadlineTimer>
#include <QThread>

#include "comfiles/ProgramRun.h"
#include "tests/comfiles/ComFilesTestSupport.h"

namespace {

// Stand-ins for the started programs are shell scripts in the comms folder.
class ProgramRun : public ::testing::Test {
protected:
    // Both temporary folders must exist before any script is written; folder_ carries a trailing
    // slash so the helpers can append file names directly.
    void SetUp() override {
        ASSERT_TRUE(comms_.isValid());
        ASSERT_TRUE(other_.isValid());
        folder_ = comms_.path() + QLatin1Char('/');
        // Every message box answers Ok without a user, and the list of shown messages starts
        // empty.
        msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
        msg::clearShown();
        // Saved so TearDown can check and restore the process folder, which
        // EmptyCommsFolderMeansTheCurrentFolder changes on purpose.
        cwd_ = QDir::currentPath();
    }
    void TearDown() override {
        EXPECT_EQ(QDir::currentPath(), cwd_);  // the scale program's own folder never changes
        // Restored even after a failed check, so later tests start in the same folder.
        QDir::setCurrent(cwd_);
        msg::clearScript();
    }

    // Truncates any earlier file of that name; with executable false the file keeps only owner
    // read and write, which the not-executable cases depend on.
    static void script(const QString& path, const QByteArray& body, bool executable = true) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("#!/bin/sh\n" + body + "\n");
        f.close();
        QFile::Permissions p = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) p |= QFile::ExeOwner;
        ASSERT_TRUE(f.setPermissions(p));
    }
    // Records its folder and argument count in ran.txt, then ends with `code`.
    void olvado(const QString& name, int code) {
        // pwd -P prints the path with links resolved, which is why results are compared with
        // commsCanonical() rather than folder_.
        script(folder_ + name,
               "{ pwd -P; echo \"$#\"; } > ran.txt\nexit " + QByteArray::number(code));
    }
    // Gives an empty string when the script never ran and so left no ran.txt.
    QString ran() const {
        QFile f(folder_ + "ran.txt");
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }
    // Resolves links in the temporary path so it matches what pwd -P prints.
    QString commsCanonical() const { return QFileInfo(comms_.path()).canonicalFilePath(); }
    // Removes files only, so each table case starts without an earlier case's script or ran.txt.
    void clearComms() {
        for (const QString& e : QDir(comms_.path()).entryList(QDir::Files))
            QFile::remove(folder_ + e);
    }

    QTemporaryDir comms_, other_;
    QString folder_;  // the comms folder handed to the programs
    QString cwd_;
};

// The single message expected whenever an Olvado call fails.
const QString kIshida = QStringLiteral(" Ishida ile iletişim kurulamadı !");

// Per the table, exit codes 0 and 33 count as success and 1, 7, 34 and 255 as failure, and the
// program is found under differently cased names; every case must run in the comms folder with no
// arguments.
TEST_F(ProgramRun, OlvadoRunsInTheCommsFolderAndItsExitCodeDecides) {
    const struct {
        const char* program;
        int code;
        bool ok;
    } cases[] = {
        {"Olvado", 0, true},      {"Olvado", 33, true},      {"OLVADO.EXE", 1, false},
        {"olvado.exe", 7, false}, {"Olvado.EXE", 34, false}, {"Olvado", 255, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.code));
        // Clearing both files and messages keeps one case's script or message from showing up in
        // the next.
        clearComms();
        msg::clearShown();
        olvado(QLatin1String(c.program), c.code);
        EXPECT_EQ(CallOlvado(folder_), c.ok);
        // The folder line, then the argument count 0.
        EXPECT_EQ(ran(), commsCanonical() + "\n0\n");
        EXPECT_EQ(msg::shown(), c.ok ? QStringList() : QStringList({kIshida}));
    }
}

// Pins RunEXEWait's own return codes for a missing, a non-executable and a crashed program, and
// checks that CallOlvado treats each one as a failure with the same single message.
TEST_F(ProgramRun, OlvadoThatCannotRunIsAFailure) {
    const struct {
        const char* name;
        QByteArray body;
        bool executable;
        int code;  // of RunEXEWait
    } cases[] = {
        {"missing", QByteArray(), false, 2},
        {"not executable", "exit 0", false, 5},
        {"crashed", "kill -SEGV $$", true, 255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearComms();
        msg::clearShown();
        // The missing case has an empty body, so no file is written at all.
        if (!c.body.isEmpty()) script(folder_ + "Olvado", c.body, c.executable);
        EXPECT_EQ(RunEXEWait(folder_ + "Olvado", QString(), folder_), c.code);
        EXPECT_FALSE(CallOlvado(folder_));
        EXPECT_EQ(msg::shown(), QStringList({kIshida}));
    }
}

// With a comms folder that does not exist, neither program starts; each call shows the same
// path-not-found message built from the folder text, hence two identical entries.
TEST_F(ProgramRun, MissingCommsFolderStartsNothing) {
    folder_ = comms_.path() + "/gone/";
    EXPECT_FALSE(CallOlvado(folder_));
    EXPECT_FALSE(CallBerkel(folder_));
    const QString m = folder_ + " isimli yol(Path) bulunamadı !";
    EXPECT_EQ(msg::shown(), QStringList({m, m}));
}

TEST_F(ProgramRun, OlvadoFromTheCommsFolderElseBesideTheProgram) {
    const QString beside = other_.path() + "/";
    EXPECT_EQ(OlvadoProgram(folder_, beside), QString());
    script(beside + "Olvado", "exit 0");
    EXPECT_EQ(OlvadoProgram(folder_, beside), beside + "Olvado");
    script(folder_ + "olvado", "exit 0");
    EXPECT_EQ(OlvadoProgram(folder_, beside), folder_ + "olvado");
    script(folder_ + "OLVADO.exe", "exit 0");
    EXPECT_EQ(OlvadoProgram(folder_, beside), folder_ + "OLVADO.exe");
}

// An empty folder_ makes CallOlvado run the script in the process's current folder, which the test
// first points at the comms folder; the current folder must be unchanged afterwards.
TEST_F(ProgramRun, EmptyCommsFolderMeansTheCurrentFolder) {
    ASSERT_TRUE(QDir::setCurrent(comms_.path()));
    folder_.clear();
    // 33 is one of the exit codes the first test counts as success.
    script(comms_.path() + "/Olvado", "pwd -P > ran.txt\nexit 33");
    const QString before = QDir::currentPath();
    EXPECT_TRUE(CallOlvado(folder_));
    EXPECT_EQ(QDir::currentPath(), before);
    QFile f(comms_.path() + "/ran.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLocal8Bit(f.readAll()), commsCanonical() + "\n");
    // Restored here so TearDown's comparison with cwd_ passes.
    QDir::setCurrent(cwd_);
}

// Waits for a file a detached stand-in writes (a bound for synchronisation, not a measurement).
bool waitForFile(const QString& path) {
    // A thirty-second upper bound, polled every 20 ms.
    QDeadlineTimer deadline(30000);
    while (!QFileInfo::exists(path)) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(20);
    }
    return true;
}

// CallBerkel must return before the script ends, and both differently cased status files must
// already be gone when the script starts: the script counts rt_comms.txt without regard to case
// and should record 0.
TEST_F(ProgramRun, BerkelCommsStartsWithoutWaitingAfterTheStatusFileIsGone) {
    // The stand-in notes whether a status file is there, waits for "go", then reports.
    script(folder_ + "rt_comms.EXE",
           "n=$(ls | grep -ic '^rt_comms.txt$')\n"
           "i=0; while [ ! -e go ] && [ $i -lt 300 ]; do sleep 0.1; i=$((i+1)); done\n"
           "{ pwd -P; echo \"$#\"; echo \"$n\"; } > ran.tmp && mv ran.tmp ran.txt");
    // Two names that differ only in letter case, so every case form has to be removed for the
    // count to be 0.
    for (const char* n : {"Rt_Comms.TXT", "RT_COMMS.TXT"}) {
        QFile f(folder_ + n);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(CallBerkel(folder_));
    EXPECT_FALSE(QFileInfo::exists(folder_ + "ran.txt"));  // still waiting for "go"
    {
        QFile go(folder_ + "go");
        ASSERT_TRUE(go.open(QIODevice::WriteOnly));
    }
    // The script writes ran.tmp and then renames it, so ran.txt only ever appears complete.
    ASSERT_TRUE(waitForFile(folder_ + "ran.txt"));
    // Canonical folder, no arguments, and no status file seen.
    EXPECT_EQ(ran(), commsCanonical() + "\n0\n0\n");
    EXPECT_TRUE(msg::shown().isEmpty());
}

// A missing or non-executable program makes CallBerkel fail and show one message with a number in
// parentheses, 2 or 11 per the table.
TEST_F(ProgramRun, BerkelCommsThatCannotStartIsReportedAndFails) {
    const struct {
        const char* name;
        bool present;
        const char* message;
    } cases[] = {
        {"missing", false, " Avery Berkel ile iletişim kurulamadı (2) !"},
        {"not executable", true, " Avery Berkel ile iletişim kurulamadı (11) !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearComms();
        msg::clearShown();
        // The name's letter case differs from rt_comms.EXE in the previous test, and the file is
        // left non-executable.
        if (c.present) script(folder_ + "Rt_Comms.EXE", "exit 0", false);
        EXPECT_FALSE(CallBerkel(folder_));
        EXPECT_EQ(msg::shown(), QStringList({QString::fromUtf8(c.message)}));
    }
}

}  // namespace
