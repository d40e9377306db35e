// A store's first day as the programs run it: a store folder named with Turkish letters, a
// locale that is not UTF-8 (services and timers often run under "C"), the database made with
// tarvikdb, the unattended run against simulated scales started with tarvik-scalesim.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "data/AppSettings.h"
#include "data/DatabaseFile.h"
#include "tests/support/HostFile.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

QProcessEnvironment cLocale(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANG", "LANGUAGE", "LC_CTYPE", "LC_MESSAGES"}) env.remove(name);
    env.insert("LC_ALL", "C");
    env.insert("TARVIK_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

ToolRun run(const QString& home, const QString& program, const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(cLocale(home));
    p.setWorkingDirectory(QDir::tempPath());
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/" + program, args);
    ToolRun r;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// tarvik-scalesim as its own process, until stop() (which gives what it printed).
class Simulator {
public:
    bool start(const QString& home, const QString& scale) {
        p_.setProcessEnvironment(cLocale(home));
        p_.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvik-scalesim",
                 {"--seconds", "300", scale});
        while (p_.waitForReadyRead(10000)) {
            out_ += QString::fromUtf8(p_.readAllStandardOutput());
            if (out_.contains("ready\n")) return true;
        }
        return false;
    }
    QString stop() {
        p_.terminate();
        p_.waitForFinished(10000);
        return out_ + QString::fromUtf8(p_.readAllStandardOutput());
    }
    ~Simulator() {
        if (p_.state() != QProcess::NotRunning) stop();
    }

private:
    QProcess p_;
    QString out_;
};

int count(const QString& gdb, const QString& sql) {
    QSqlDatabase d = QSqlDatabase::addDatabase("QIBASE", "day-one-check");
    int n = -1;
    {
        const app::DbSettings s;
        d.setDatabaseName(gdb);
        d.setUserName(s.user);
        d.setPassword(s.password);
        d.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
        if (d.open()) {
            QSqlQuery q(d);
            if (q.exec(sql) && q.next()) n = q.value(0).toInt();
        }
        d.close();
    }
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase("day-one-check");
    return n;
}

const char* kAddress = "127.0.47.1";

}  // namespace

TEST(DayOne, TurkishStoreFolderUnderTheCLocale) {
    QTemporaryDir tmp;
    const QString home = tmp.path() + "/Mağaza Çarşı Şube/";
    ASSERT_TRUE(QDir().mkpath(home));
    const QString gdb = home + "Olvado.GDB";

    // Before the database exists, the run says how to make it.
    ToolRun r = run(home, "TarvikScale", {"auto"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("tarvikdb create")) << r.err.toStdString();

    r = run(home, "tarvikdb", {"create"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ASSERT_TRUE(QFile::exists(gdb));

    // Never set up: no parameter row. The run says so and ends as a failure, not in silence.
    r = run(home, "TarvikScale", {"auto"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("MSG: Sistem parametreleri tanımlanmamış")) << r.err.toStdString();

    // The store as the administration program would set it up: one branch with its host file,
    // one Astra XT scale.
    const QString hostFile = home + "ŞUBE1.TXT";
    QString error;
    ASSERT_TRUE(dbfile::execute(
        gdb, app::DbSettings(),
        {"INSERT INTO VARPARAM (START01, STOP01, START02, STOP02, START03, STOP03, START05, "
         "STOP05, START09, STOP09, TARTI_FLAG, ADET_FLAG, DIV100, PLU_AUTO, PLU_REFRESH, "
         "MULTIFILEMODE, OTO_GONDER, XTWGTPOSCODE, XTCNTPOSCODE, FUT_INT1, FUT_INT2) "
         "VALUES (1, 4, 5, 13, 18, 6, 24, 1, 25, 20, 1, 2, 1, 1, 1, 1, 1, 7, 15, 9, 7)",
         QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, 'Çarşı', "
                 "'%1')")
             .arg(hostFile),
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 0, 0, "
         "3)",
         QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                 "TIMEOUT, NOTSEND) VALUES (1, 0, 0, 1, 3, '%1', 50021, 3, 0)")
             .arg(kAddress)},
        &error))
        << error.toStdString();

    {
        Simulator scale;
        ASSERT_TRUE(scale.start(home, QString("astraxt@%1:50021").arg(kAddress)));
        hostfile::write(hostFile, 1, 20, hostfile::everyFourthCounted);
        r = run(home, "TarvikScale", {"auto"});
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QString seen = scale.stop();
        EXPECT_TRUE(seen.contains(QString("summary: astraxt %1:50021: ").arg(kAddress)))
            << seen.toStdString();
        EXPECT_FALSE(seen.contains(": 0 connections")) << seen.toStdString();
    }
    EXPECT_EQ(count(gdb, "SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = 1"), 20);
    EXPECT_EQ(count(gdb, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
    EXPECT_EQ(count(gdb, "SELECT COUNT(*) FROM NETPARAM WHERE NOTSEND = 1"), 0);

    // A scale that refuses connections: the run completes, but the scale did not take it.
    {
        Simulator scale;
        ASSERT_TRUE(scale.start(home, QString("astraxt@%1:50021/refuse").arg(kAddress)));
        QTcpSocket probe;
        probe.connectToHost(kAddress, 50021);
        EXPECT_FALSE(probe.waitForConnected(3000));
        EXPECT_EQ(probe.error(), QAbstractSocket::ConnectionRefusedError);
        hostfile::write(hostFile, 1, 20, hostfile::everyFourthCounted);
        r = run(home, "TarvikScale", {"auto"});
        EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
        const QString seen = scale.stop();
        EXPECT_TRUE(
            seen.contains(QString("summary: astraxt %1:50021: 0 connections").arg(kAddress)))
            << seen.toStdString();
    }
    EXPECT_EQ(count(gdb, "SELECT COUNT(*) FROM NETPARAM WHERE MAKKODU = 1 AND NOTSEND = 1"), 1);
}

// A creation that fails after the file was made takes the file away again.
TEST(DayOne, ACreationThatFailsHalfWayLeavesNoFile) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/Yarım ğüşiöç.GDB";
    QString error;
    EXPECT_FALSE(dbfile::createWith(path, app::DbSettings(),
                                    {"CREATE TABLE A (X INTEGER)", "CREATE TABLE B (Y NOSUCHTYPE)"},
                                    &error));
    EXPECT_TRUE(error.contains("NOSUCHTYPE")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}
