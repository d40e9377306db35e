// Two stores of a chain on one database through the database server: each store's folder names
// its own branch, and their unattended runs go at the same time.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "data/TKoraDM.h"
#include "tests/support/HostFile.h"
#include "tests/support/QueryCount.h"
#include "tests/support/ScaleProgram.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/AstraXTRecords.h"

namespace {

// Writes Tarvik.ini into a store's folder, naming the database server and the branch list the run
// serves. The path is joined by plain concatenation, so home must end in a slash. A failed ASSERT
// here ends only this helper, not the calling test.
void writeIni(const QString& home, const QString& server, int branch) {
    QFile f(home + "Tarvik.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QString("[Database]\nServer=%1\n\n[Store]\nBranches=%2\n")
                .arg(server)
                .arg(branch)
                .toUtf8());
}

// The Astra XT records of a branch's PLUs as the database holds them, in PLU order.
QList<QByteArray> branchRecords(TempDatabase& db, int branch) {
    // Builds what a scale should hold for one branch by turning each PLU row of that branch into
    // its Astra XT wire record, with the FIATCHANGE parameter passed along.
    QList<QByteArray> out;
    auto dm = db.openModule();
    // EXPECT rather than ASSERT because gtest's fatal asserts need a void function; on a failed
    // open the empty list makes the later comparison fail instead.
    EXPECT_TRUE(dm);
    if (!dm) return out;
    DataSet& plu = dm->IBPLU;
    // Walks every PLU row in the data set's order and keeps only rows whose SUBENO equals the
    // branch.
    for (plu.first(); !plu.eof(); plu.next())
        if (plu.asInt("SUBENO") == branch)
            out << astraxt::ToWire(astraxt::PluRecord(PluFields::fromDataSet(plu),
                                                      dm->IBTblParam.value("FIATCHANGE")));
    return out;
}

}  // namespace

TEST(TwoStores, EachStoresRunServesItsOwnBranchAtTheSameTime) {
    const QString server = QString::fromLocal8Bit(qgetenv("TARVIK_TEST_SERVER"));
    // Both runs must reach one database through a server, so without a server name in the
    // environment the test is skipped rather than failed.
    if (server.isEmpty()) GTEST_SKIP() << "needs a database server (TARVIK_TEST_SERVER)";
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // The second store's folder reaches the same database file on the server.
    QTemporaryDir second;
    ASSERT_TRUE(second.isValid());
    // home2 gets a trailing slash so file names join to it the same way they join to home1.
    const QString home1 = db.dir(), home2 = second.path() + "/";
    ASSERT_TRUE(QFile::link(db.path(), home2 + "Olvado.GDB"));
    writeIni(home1, server, 1);
    writeIni(home2, server, 2);
    // Branch 1 gets a host file of 40 PLUs and branch 2 one of 30; these counts are what the
    // PLUTABLE checks below expect per branch.
    hostfile::write(home1 + "SUBE1.TXT", 1, 40, hostfile::allWeighed);
    hostfile::write(home2 + "SUBE2.TXT", 501, 30, hostfile::allWeighed);
    // Two simulated scales on different loopback addresses but the same port, matching the IP and
    // PORT of the two NETPARAM machine rows below.
    scalesim::SimAstraXT scale1, scale2;
    ASSERT_TRUE(scale1.start("127.0.14.1", 50021));
    ASSERT_TRUE(scale2.start("127.0.14.2", 50021));
    // Each SUBETANIM row points a branch at the host file in its own folder, and each branch gets
    // a NETPARAM group row plus a machine row carrying its scale's address.
    ASSERT_TRUE(db.exec(
        {hostfile::kLayout,
         QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, 'Bir', "
                 "'%1SUBE1.TXT')")
             .arg(home1),
         QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (2, 'Iki', "
                 "'%1SUBE2.TXT')")
             .arg(home2),
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 0, 0, "
         "3)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
         "NOTSEND, DESCRIPTION) VALUES (1, 0, 0, 1, 3, '127.0.14.1', 50021, 5, 0, 'Bir')",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (2, 0, 1, 0, "
         "3)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
         "NOTSEND, DESCRIPTION) VALUES (2, 0, 1, 1, 3, '127.0.14.2', 50021, 5, 0, 'Iki')"}))
        << db.error().toStdString();

    QProcess run1, run2;
    // Both programs are started before either is waited on, so their unattended runs overlap in
    // time.
    startScaleProgram(run1, home1, "auto");
    startScaleProgram(run2, home2, "auto");
    ASSERT_TRUE(run1.waitForFinished(120000));
    ASSERT_TRUE(run2.waitForFinished(120000));
    EXPECT_EQ(run1.exitCode(), 0) << programMessages(run1).toStdString();
    EXPECT_EQ(run2.exitCode(), 0) << programMessages(run2).toStdString();

    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = 1"), 40);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = 2"), 30);
    // No PLU row may be left marked as changed once both runs have sent their branch.
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
    // Each scale must have received exactly its own branch's records, in PLU order, and nothing
    // from the other branch.
    EXPECT_EQ(scale1.pluRecords(), branchRecords(db, 1));
    EXPECT_EQ(scale2.pluRecords(), branchRecords(db, 2));
    // Each store kept its own file as a backup and left the other's alone.
    EXPECT_TRUE(QFile::exists(home1 + "SUBE1TXT.YDK"));
    EXPECT_TRUE(QFile::exists(home2 + "SUBE2TXT.YDK"));
}

// A branch list that names no branch code ends the run before anything is imported.
TEST(TwoStores, ABranchListThatIsNoBranchCodeEndsTheRun) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    QFile ini(home + "Tarvik.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The second entry of Branches= is not a number, so the whole list must be refused. Here the
    // server name is read without a skip check.
    ini.write(QString("[Database]\nServer=%1\n\n[Store]\nBranches=1, iki\n")
                  .arg(QString::fromLocal8Bit(qgetenv("TARVIK_TEST_SERVER")))
                  .toUtf8());
    ini.close();
    hostfile::write(home + "SUBE1.TXT", 1, 5, hostfile::allWeighed);
    ASSERT_TRUE(db.exec(
        {hostfile::kLayout, QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) "
                                    "VALUES (1, 'Bir', '%1SUBE1.TXT')")
                                .arg(home)}))
        << db.error().toStdString();
    QProcess run;
    startScaleProgram(run, home, "auto");
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString messages = programMessages(run);
    // Exit code 1 and the Turkish message naming the bad entry and the allowed range 1 - 32767
    // show the run refused the list.
    EXPECT_EQ(run.exitCode(), 1) << messages.toStdString();
    EXPECT_TRUE(
        messages.contains("[Store] Branches= içindeki 'iki' bir şube kodu değil (1 - 32767) !"))
        << messages.toStdString();
    // The host file is still in place and no PLU row exists, so the run ended before any import
    // began.
    EXPECT_TRUE(QFile::exists(home + "SUBE1.TXT"));
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE"), 0);
}
