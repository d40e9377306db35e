// The built scale program run as its own process, "auto", on a program folder with simulated
// scales of every network kind, a stand-in serial link program and a stand-in Avery Berkel comms
// program; the database is checked afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include "tests/support/HostFile.h"
#include "tests/support/QueryCount.h"
#include "tests/support/ScaleProgram.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"

namespace {

// Writes an executable shell script: the shebang line goes before body, and owner execute bits are
// added to the new file's permissions. ASSERT_TRUE works here because the function returns void.
void writeScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// exitCode stays -1 when the program did not finish in time and is -2 when it crashed.
struct AutoOutcome {
    int exitCode = -1;
    QString messages;
};

// Runs the scale program with auto and waits up to 180 seconds. On timeout it kills the process
// and returns the -1 outcome without messages.
AutoOutcome runAuto(const QString& home) {
    QProcess p;
    startScaleProgram(p, home, "auto");
    AutoOutcome r;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.messages = programMessages(p);
    return r;
}

// The import layout and run flags both tests start from; the second test switches MULTIFILEMODE
// off after inserting it.
const char* kLayout =
    "INSERT INTO VARPARAM (START01, STOP01, START02, STOP02, START03, STOP03, START05, STOP05, "
    "START09, STOP09, TARTI_FLAG, ADET_FLAG, DIV100, PLU_AUTO, PLU_REFRESH, MULTIFILEMODE, "
    "OTO_GONDER, XTWGTPOSCODE, XTCNTPOSCODE, FUT_INT1, FUT_INT2) "
    "VALUES (1, 4, 5, 13, 18, 6, 24, 1, 25, 20, 1, 2, 1, 1, 1, 1, 1, 7, 15, 9, 7)";

}  // namespace

TEST(EndToEnd, AutoRunReachesEveryNetworkKindAndTheSerialLink) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    // Branch 1's host file has 120 PLUs and branch 2's has 60, so the counts below show each file
    // landed in its own branch.
    hostfile::write(home + "SUBE1.TXT", 1, 120, hostfile::everyFourthCounted);
    hostfile::write(home + "SUBE2.TXT", 1, 60, hostfile::everyFourthCounted);
    // The serial link program of the comms folder (the program folder: no Avery Berkel scale).
    writeScript(home + "Olvado", "ls > olvado-saw.txt\nexit 33\n");

    scalesim::SimAstraXT astra;
    ASSERT_TRUE(astra.start("127.0.0.61", 50021));
    scalesim::SimAcBc4000 acbc;
    // Started on port 0, and the port it reports through port() goes into its NETPARAM row.
    ASSERT_TRUE(acbc.start("127.0.0.62", 0));
    // Each scale group has a MAKKODU 0 row before its scale row: Astra XT (3) in branch 1, AC/BC
    // 4000 (0) in branch 2, and serial (4) in branch 1, whose IP column holds line settings
    // instead of an address.
    QStringList setup = {
        kLayout,
        QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, 'Bir', '%1SUBE1.TXT')").arg(home),
        QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (2, 'İki', '%1SUBE2.TXT')").arg(home),
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 0, 0, 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, NOTSEND) "
        "VALUES (1, 0, 0, 1, 3, '127.0.0.61', 50021, 5, 0)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (2, 0, 1, 0, 0)",
        QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, NOTSEND) "
                "VALUES (2, 0, 1, 1, 0, '127.0.0.62', %1, 5, 0)").arg(acbc.port()),
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 3, 0, 4)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT) "
        "VALUES (1, 0, 3, 1, 4, '9600 ,N,8,1', 1)",
    };
    scalesim::SimAClas aclas;
    ASSERT_TRUE(aclas.start("127.0.0.63", 5001));
    // The ACLAS group (6) goes to branch 2.
    setup << "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (2, 0, 2, 0, 6)"
          << "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, NOTSEND) "
             "VALUES (2, 0, 2, 1, 6, '127.0.0.63', 5001, 5, 0)";
    ASSERT_TRUE(db.exec(setup)) << db.error().toStdString();

    const AutoOutcome r = runAuto(home);
    // The Olvado script exits with 33, yet the run is expected to end with 0.
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();

    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = 1"), 120);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = 2"), 60);
    // No PLU left marked changed and no scale left marked NOTSEND shows the sends were taken.
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM NETPARAM WHERE NOTSEND = 1"), 0);
    EXPECT_EQ(astra.pluRecords().size(), 120);  // branch 1's PLUs to branch 1's Astra XT
    // Only a lower bound is checked for the AC/BC 4000 records, unlike the exact 120 for the Astra
    // XT.
    EXPECT_GE(acbc.records().size(), 60);  // branch 2's PLUs to branch 2's AC/BC 4000
    EXPECT_GT(aclas.frames().size(), 0);
    // The serial link program ran in the comms folder with its three files written.
    QFile saw(home + "olvado-saw.txt");
    ASSERT_TRUE(saw.open(QIODevice::ReadOnly));
    // ls wrote in the local encoding, hence fromLocal8Bit.
    const QString listing = QString::fromLocal8Bit(saw.readAll());
    // Matched case-insensitively, so the check holds whatever case the files were written in.
    for (const char* f : {"NETWORK.DEF", "Olvado.INI", "Kora.CMD"})
        EXPECT_TRUE(listing.contains(f, Qt::CaseInsensitive)) << f << "\n" << listing.toStdString();
    EXPECT_TRUE(QFile::exists(home + "SUBE1TXT.YDK"));
    EXPECT_TRUE(QFile::exists(home + "SUBE2TXT.YDK"));
    EXPECT_TRUE(QFile::exists(home + "TStatus.log"));
}

TEST(EndToEnd, AutoRunWritesTheAveryBerkelFilesAndStartsTheCommsProgram) {
    TempDatabase db;
    ASSERT_TRUE(db.ok());
    const QString home = db.dir();
    const QString comms = home + "mx100/";
    ASSERT_TRUE(QDir().mkpath(comms));
    // Tarvik.ini points the comms folder at mx100 under home, where the files below must land.
    QFile ini(home + "Tarvik.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QString("[Comms]\nMX100=%1\n").arg(comms).toUtf8());
    ini.close();
    // The script named Rt_Comms.EXE only writes rtcomms-ran.txt, which shows it was started.
    writeScript(comms + "Rt_Comms.EXE", "echo started > rtcomms-ran.txt\n");
    hostfile::write(home + "PLU.TXT", 1, 30, hostfile::everyFourthCounted);
    // Single-file mode with PLU.TXT, and one MAKTIPI 7 group in branch 0.
    ASSERT_TRUE(db.exec({
        kLayout,
        QString("UPDATE VARPARAM SET MULTIFILEMODE = 0, IMPORTDOSYA = '%1PLU.TXT'").arg(home),
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, 0, 7)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT) "
        "VALUES (0, 0, 0, 1, 7, '127.0.0.64', 5001)",
    })) << db.error().toStdString();

    const AutoOutcome r = runAuto(home);
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = 0"), 30);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
    for (const char* f : {"SYSCFG.CTL", "FILEDEF.CTL", "SELECT.CTL", "GENERAL.CTL", "NETWORK.CTL",
                          "DEFAULT.CTL", "INPUT.TPL", "KORA.CMD"})
        EXPECT_TRUE(QFile::exists(comms + f)) << f;
    QFile cmd(comms + "KORA.CMD");
    ASSERT_TRUE(cmd.open(QIODevice::ReadOnly));
    // One APL entry per imported PLU: 30 PLUs give 30 entries.
    EXPECT_EQ(cmd.readAll().count("\"APL\""), 30);
    // The comms program is started without waiting: give it a moment to leave its mark.
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(comms + "rtcomms-ran.txt") && t.elapsed() < 10000) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(comms + "rtcomms-ran.txt"));
    EXPECT_FALSE(QFile::exists(home + "SYSCFG.CTL"));  // nothing landed in the program folder
}
