// The built scale program run as its own process, "auto" and "KORA", against simulated scales
// that stay silent or hang up mid-batch and against serial scales of two branches behind the
// real serial link program: what it reports, its exit code and the marks it leaves.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include "data/Cp1254.h"
#include "seriallink/sim/AcBc3000Sim.h"
#include "tests/support/HostFile.h"
#include "tests/support/QueryCount.h"
#include "tests/support/ScaleProgram.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"

namespace {

struct Outcome {
    int exitCode = -1;
    QString messages;
};

// Runs the scale program with `argument`; `until` (polled) ends a run that does not end by
// itself (the "KORA" start keeps the program open).
// `noScreen`: started without any display variable (see startScaleProgram).
Outcome runScale(const QString& home, const QString& argument,
                 const std::function<bool()>& until = {}, bool noScreen = false) {
    QProcess p;
    startScaleProgram(p, home, argument, noScreen);
    Outcome r;
    if (!p.waitForStarted(10000)) return r;
    QElapsedTimer t;
    t.start();
    while (p.state() != QProcess::NotRunning && t.elapsed() < 180000) {
        p.waitForFinished(100);
        if (until && until()) {
            // Let it finish what it is writing, then end it.
            p.waitForFinished(1000);
            if (p.state() != QProcess::NotRunning) {
                p.terminate();
                if (!p.waitForFinished(5000)) p.kill();
                p.waitForFinished(5000);
            }
            r.exitCode = -3;
            break;
        }
    }
    if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    if (r.exitCode != -3) r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.messages = programMessages(p);
    return r;
}

QString readLog(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? cp1254::decode(f.readAll()) : QString();
}

QString branches(const QString& home) {
    return QString(
               "INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, 'Bir', "
               "'%1SUBE1.TXT')")
        .arg(home);
}
QString branch2(const QString& home) {
    return QString(
               "INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (2, 'İki', "
               "'%1SUBE2.TXT')")
        .arg(home);
}
QString machine(int sube, int grup, int mak, int type, const QString& ip, int port,
                const QString& desc) {
    return QString(
               "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
               "TIMEOUT, NOTSEND, DESCRIPTION) VALUES (%1, 0, %2, %3, %4, '%5', %6, 5, 0, '%7')")
        .arg(sube)
        .arg(grup)
        .arg(mak)
        .arg(type)
        .arg(ip)
        .arg(port)
        .arg(desc);
}
QString group(int sube, int grup, int type) {
    return QString(
               "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (%1, 0, "
               "%2, 0, %3)")
        .arg(sube)
        .arg(grup)
        .arg(type);
}

}  // namespace

// A dropping Astra XT in record-by-record order, followed by a good ACLAS run: the healthy Astra
// XT gets every record, the dropping one and its branch stay marked, and the exit code says it.
TEST(SendingEndToEnd, AutoWithADroppingScaleExitsTwoAndKeepsThatBranchsMarks) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 60, hostfile::allWeighed);
    hostfile::write(home + "SUBE2.TXT", 101, 5, hostfile::allWeighed);
    scalesim::SimAstraXT a, b;
    ASSERT_TRUE(a.start("127.0.13.1", 50021));
    a.setFault(scalesim::Fault::DropMidBatch, 10);
    ASSERT_TRUE(b.start("127.0.13.2", 50021));
    scalesim::SimAClas c;
    ASSERT_TRUE(c.start("127.0.13.3", 5001));
    ASSERT_TRUE(
        db.exec({hostfile::kLayout, "UPDATE VARPARAM SET XTONEORALL = 1", branches(home),
                 branch2(home), group(1, 0, 3), machine(1, 0, 1, 3, "127.0.13.1", 50021, "A"),
                 machine(1, 0, 2, 3, "127.0.13.2", 50021, "B"), group(2, 1, 6),
                 machine(2, 1, 1, 6, "127.0.13.3", 5001, "C")}))
        << db.error().toStdString();

    const Outcome r = runScale(home, "auto");
    EXPECT_EQ(r.exitCode, 2) << r.messages.toStdString();
    EXPECT_EQ(b.pluRecords().size(), 60);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1 AND SUBENO = 1"),
              60);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1 AND SUBENO = 2"),
              0);
    EXPECT_EQ(
        queryCount(db, "SELECT COUNT(*) FROM NETPARAM WHERE NOTSEND = 1 AND IP = '127.0.13.1'"), 1);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM NETPARAM WHERE NOTSEND = 1"), 1);
    const QString log = readLog(home + "TStatus.log");
    EXPECT_TRUE(log.contains("127.0.13.2 B\t teraziye ( 60 PLU ) bilgisi gönderildi !"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("127.0.13.1 A\t teraziye bilgi gönderilemedi !")) << log.toStdString();
    EXPECT_TRUE(log.contains("127.0.13.1 A\t teraziye 60 PLU'nun 0 tanesi ulaştı !"))
        << log.toStdString();
}

// An AC/BC 4000 and an ACLAS scale of one branch: the silent AC/BC 4000 makes "auto" exit 2;
// "KORA" later replays its own staging file, AC/BC 4000 records, never the ACLAS records
// written after it.
TEST(SendingEndToEnd, KoraResendsTheAcBc4000ItsOwnRecords) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 7, hostfile::allWeighed);
    scalesim::SimAcBc4000 acbc;
    ASSERT_TRUE(acbc.start("127.0.13.4", 0));
    acbc.setFault(scalesim::Fault::Silent);
    scalesim::SimAClas c;
    ASSERT_TRUE(c.start("127.0.13.5", 5001));
    ASSERT_TRUE(db.exec({hostfile::kLayout, branches(home), group(1, 0, 0),
                         machine(1, 0, 1, 0, "127.0.13.4", acbc.port(), "Kasap"), group(1, 1, 6),
                         machine(1, 1, 1, 6, "127.0.13.5", 5001, "Reyon")}))
        << db.error().toStdString();

    const Outcome first = runScale(home, "auto");
    EXPECT_EQ(first.exitCode, 2) << first.messages.toStdString();
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM NETPARAM WHERE NOTSEND = 1"), 1);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 7);

    // The scale answers again; the program is started with "KORA".
    acbc.setFault(scalesim::Fault::None);
    acbc.clearRecording();
    auto resent = [&acbc] {
        int n = 0;
        for (const auto& rec : acbc.records()) n += rec.first == QByteArray::fromHex("10010000");
        return n >= 7;
    };
    runScale(home, "KORA", resent);
    QList<QByteArray> plus;
    for (const auto& rec : acbc.records())
        if (rec.first == QByteArray::fromHex("10010000")) plus << rec.second;
    ASSERT_EQ(plus.size(), 7);
    for (int i = 0; i < plus.size(); ++i) {
        // An AC/BC 4000 PLU line: the PLU number first, comma-terminated fields, the name.
        EXPECT_TRUE(plus[i].startsWith(QByteArray::number(i + 1) + ",")) << plus[i].toStdString();
        EXPECT_TRUE(plus[i].endsWith(",")) << plus[i].toStdString();
        EXPECT_TRUE(plus[i].contains("\\x0D\\x01URUN " + QByteArray::number(i + 1)))
            << plus[i].toStdString();
    }
    // The program stays open after a "KORA" start; the log shows the scale reached again.
    const QString log = readLog(home + "Status.log");
    EXPECT_TRUE(log.contains("1.şube 127.0.13.4\t \"Kasap\"\t tanımlı  teraziye ulaşıldı !"))
        << log.toStdString();
}

// Serial scales of two branches behind the real serial link program: each gets only the PLUs
// of its own branch.
TEST(SendingEndToEnd, SerialScalesGetOnlyTheirOwnBranchsPlus) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 3, hostfile::allWeighed);
    hostfile::write(home + "SUBE2.TXT", 101, 4, hostfile::allWeighed);
    AcBc3000Sim s1, s2;
    ASSERT_TRUE(s1.ok() && s2.ok());
    s1.start();
    s2.start();
    {
        QFile ports(home + "Olvado.Ports");
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write(("COM1=" + s1.device() + "\r\nCOM2=" + s2.device() + "\r\n").toLocal8Bit());
    }
    ASSERT_TRUE(db.exec({hostfile::kLayout, branches(home), branch2(home), group(1, 0, 4),
                         machine(1, 0, 1, 4, "9600,N,8,1", 0, "Bir"), group(2, 1, 4),
                         machine(2, 1, 1, 4, "9600,N,8,1", 1, "Iki")}))
        << db.error().toStdString();

    const Outcome r = runScale(home, "auto");
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    auto pluNumbers = [](const AcBc3000Sim& s) {
        QList<int> out;
        for (const QByteArray& body : s.bodies())
            if (body.startsWith("37")) out << body.mid(4, 4).toInt();
        return out;
    };
    EXPECT_EQ(pluNumbers(s1), QList<int>({1, 2, 3}))
        << readLog(home + "Kora.CMD").toStdString() << readLog(home + "NETWORK.DEF").toStdString()
        << r.messages.toStdString();
    EXPECT_EQ(pluNumbers(s2), QList<int>({101, 102, 103, 104}));
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
}

// Started as a scheduler starts it, where there is no display and no variable names one: a
// network scale and a serial scale behind the serial link program both get the branch's PLUs,
// and the run ends with exit code 0.
TEST(SendingEndToEnd, AutoRunsWithoutADisplay) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 3, hostfile::allWeighed);
    hostfile::write(home + "SUBE2.TXT", 101, 2, hostfile::allWeighed);
    scalesim::SimAstraXT x;
    ASSERT_TRUE(x.start("127.0.13.6", 50021));
    AcBc3000Sim s;
    ASSERT_TRUE(s.ok());
    s.start();
    {
        QFile ports(home + "Olvado.Ports");
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write(("COM1=" + s.device() + "\r\n").toLocal8Bit());
    }
    ASSERT_TRUE(db.exec({hostfile::kLayout, branches(home), branch2(home), group(1, 0, 3),
                         machine(1, 0, 1, 3, "127.0.13.6", 50021, "Reyon"), group(2, 1, 4),
                         machine(2, 1, 1, 4, "9600,N,8,1", 0, "Iki")}))
        << db.error().toStdString();

    const Outcome r = runScale(home, "auto", {}, true);
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    EXPECT_EQ(x.pluRecords().size(), 3);
    QList<int> serial;
    for (const QByteArray& body : s.bodies())
        if (body.startsWith("37")) serial << body.mid(4, 4).toInt();
    EXPECT_EQ(serial, QList<int>({101, 102})) << readLog(home + "Kora.CMD").toStdString();
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
}

// A single-file store puts every PLU under branch 0. Having named itself branch 1 in the branch
// table and kept its scale group under "0-YOK", its scale still gets every PLU, and the marks go
// only once it has.
TEST(SendingEndToEnd, SingleFileStoreWithItsBranchNamedServesTheGroupUnderBranchZero) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "PLU.TXT", 1, 8, hostfile::allWeighed);
    scalesim::SimAstraXT a;
    ASSERT_TRUE(a.start("127.0.13.21", 50021));
    ASSERT_TRUE(db.exec(
        {hostfile::kLayout,
         QString("UPDATE VARPARAM SET MULTIFILEMODE = 0, IMPORTDOSYA = '%1PLU.TXT'").arg(home),
         branches(home), group(0, 0, 3), machine(0, 0, 1, 3, "127.0.13.21", 50021, "Reyon")}))
        << db.error().toStdString();

    const Outcome r = runScale(home, "auto");
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    EXPECT_EQ(a.pluRecords().size(), 8);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = 0"), 8);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
    EXPECT_TRUE(readLog(home + "TStatus.log")
                    .contains("127.0.13.21 Reyon\t teraziye ( 8 PLU ) bilgisi gönderildi !"));
}

// Multi-file mode, a second branch whose file arrived before its scales were defined: its PLUs
// keep their marks, the summary log says they wait, and the run still counts as complete.
TEST(SendingEndToEnd, ABranchWithoutScalesKeepsItsMarksAndTheRunCompletes) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 5, hostfile::allWeighed);
    hostfile::write(home + "SUBE2.TXT", 101, 3, hostfile::allWeighed);
    scalesim::SimAstraXT a;
    ASSERT_TRUE(a.start("127.0.13.22", 50021));
    ASSERT_TRUE(db.exec({hostfile::kLayout, branches(home), branch2(home), group(1, 0, 3),
                         machine(1, 0, 1, 3, "127.0.13.22", 50021, "Reyon")}))
        << db.error().toStdString();

    const Outcome r = runScale(home, "auto");
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    EXPECT_EQ(a.pluRecords().size(), 5);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1 AND SUBENO = 1"),
              0);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1 AND SUBENO = 2"),
              3);
    const QString log = readLog(home + "TStatus.log");
    EXPECT_TRUE(log.contains("2 - İki şubesine bağlı terazi yok, 3 PLU bekliyor"))
        << log.toStdString();
}
