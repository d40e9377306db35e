// Host files and settings as stores have them, through the built scale program ("auto" and
// "status" as processes) and simulated scales of every network family, with a serial scale
// behind the real serial link program: zero-padded item codes, a code too long for a scale, a
// UTF-8 file with a byte-order mark, one scale after another for a branch of 40, and two machine
// rows with one address.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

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
    QByteArray out;
};

Outcome run(const QString& home, const QStringList& arguments) {
    QProcess p;
    startScaleProgram(p, home, arguments);
    Outcome r;
    if (!p.waitForStarted(10000)) return r;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.messages = programMessages(p);
    return r;
}

QString readLog(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? cp1254::decode(f.readAll()) : QString();
}

QString branch(const QString& home) {
    return QString(
               "INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, 'Bir', "
               "'%1SUBE1.TXT')")
        .arg(home);
}
QString group(int grup, int type) {
    return QString(
               "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, "
               "0, %1, 0, %2)")
        .arg(grup)
        .arg(type);
}
QString machine(int grup, int mak, int type, const QString& ip, int port, const QString& desc) {
    return QString(
               "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
               "TIMEOUT, NOTSEND, DESCRIPTION) VALUES (1, 0, %1, %2, %3, '%4', %5, 5, 0, '%6')")
        .arg(grup)
        .arg(mak)
        .arg(type)
        .arg(ip)
        .arg(port)
        .arg(desc);
}

// A line of the layout of hostfile::kLayout: PLU 1-4, barcode 5-17, price 18-23, sale type 24,
// name 25-44.
QString line(int plu, const QString& code, const QString& name) {
    return QString("%1%2%3%4%5")
        .arg(plu, 4, 10, QChar('0'))
        .arg(code, 13)
        .arg(1250 + plu, 6, 10, QChar('0'))
        .arg(1)
        .arg(name, -20);
}

QJsonObject scaleOf(const QByteArray& json, int grup, int mak) {
    for (const QJsonValue v : QJsonDocument::fromJson(json).object()["scales"].toArray())
        if (v["group"].toInt() == grup && v["machine"].toInt() == mak) return v.toObject();
    return {};
}

}  // namespace

// A UTF-8 host file with a byte-order mark, its item codes padded with zeros to thirteen digits,
// one of them a real thirteen-digit barcode. Every line is imported with its Turkish name; each
// scale gets the padded codes as their numbers; the Astra XT and ACLAS leave out the one code
// their field cannot carry, and the scale's line, TStatus.log and "status --json" say so.
TEST(HostFilesEndToEnd, ZeroPaddedCodesReachEveryFamilyAsTheirNumbers) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    {
        QFile f(home + "SUBE1.TXT");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xEF\xBB\xBF");
        f.write((line(1, "0000027000001", "Şeftali") + "\r\n" +
                 line(2, "0000027000002", "Üzüm ığdır") + "\r\n" +
                 line(3, "0000000000003", "İncir Ğ") + "\r\n" + line(4, "8690000001234", "Çilek"))
                    .toUtf8());
    }
    scalesim::SimAstraXT xt;
    ASSERT_TRUE(xt.start("127.0.14.1", 50021));
    scalesim::SimAcBc4000 acbc;
    ASSERT_TRUE(acbc.start("127.0.14.2", 0));
    scalesim::SimAClas aclas;
    ASSERT_TRUE(aclas.start("127.0.14.3", 5001));
    AcBc3000Sim serial;
    ASSERT_TRUE(serial.ok());
    serial.start();
    {
        QFile ports(home + "Olvado.Ports");
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write(("COM1=" + serial.device() + "\r\n").toLocal8Bit());
    }
    ASSERT_TRUE(db.exec({hostfile::kLayout, branch(home), group(0, 3),
                         machine(0, 1, 3, "127.0.14.1", 50021, "Kasap"), group(1, 0),
                         machine(1, 1, 0, "127.0.14.2", acbc.port(), "Reyon"), group(2, 6),
                         machine(2, 1, 6, "127.0.14.3", 5001, "Kasa"), group(3, 4),
                         machine(3, 1, 4, "9600,N,8,1", 0, "Tezgah")}))
        << db.error().toStdString();

    const Outcome r = run(home, {"auto"});
    // Two scales left a PLU out: the run completed, not every scale took everything.
    EXPECT_EQ(r.exitCode, 2) << r.messages.toStdString();
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE"), 4);
    EXPECT_EQ(queryCount(db,
                         "SELECT COUNT(*) FROM PLUTABLE WHERE PLUKODU = 2 AND PLUISMI = "
                         "'Üzüm ığdır' AND ITEMKOD = '0000027000002'"),
              1);
    EXPECT_EQ(queryCount(db,
                         "SELECT COUNT(*) FROM PLUTABLE WHERE PLUKODU = 3 AND PLUISMI = "
                         "'İncir Ğ'"),
              1);

    // Astra XT: the item code's four BCD bytes at offset 42.
    const QList<QByteArray> xtRecords = xt.pluRecords();
    ASSERT_EQ(xtRecords.size(), 3) << r.messages.toStdString();
    EXPECT_EQ(xtRecords[0].mid(42, 4).toHex(' '), "27 00 00 01");
    EXPECT_EQ(xtRecords[2].mid(42, 4).toHex(' '), "00 00 00 03");
    // ACLAS: five BCD bytes at offset 59 of each 64-byte record of the PLU datagrams.
    QList<QByteArray> aclasRecords;
    for (const QByteArray& d : aclas.datagrams())
        if (d.startsWith(QByteArray::fromHex("0B0000")))
            for (int o = 3; o + 64 <= d.size() && d.mid(o, 64) != QByteArray(64, '\0'); o += 64)
                aclasRecords << d.mid(o, 64);
    ASSERT_EQ(aclasRecords.size(), 3);
    EXPECT_EQ(aclasRecords[0].mid(59, 5).toHex(' '), "00 27 00 00 01");
    EXPECT_EQ(aclasRecords[2].mid(59, 5).toHex(' '), "00 00 00 00 03");
    // AC/BC 4000: the item code is the second field of the text line; it has no width limit.
    QList<QByteArray> acbcLines;
    for (const auto& rec : acbc.records())
        if (rec.first == QByteArray::fromHex("10010000")) acbcLines << rec.second;
    ASSERT_EQ(acbcLines.size(), 4);
    EXPECT_TRUE(acbcLines[0].startsWith("1,27000001,")) << acbcLines[0].toStdString();
    EXPECT_TRUE(acbcLines[2].startsWith("3,3,")) << acbcLines[2].toStdString();
    EXPECT_TRUE(acbcLines[3].startsWith("4,8690000001234,")) << acbcLines[3].toStdString();
    // AC/BC 3000 behind the serial link program: six digits at offset 10 of the PLU body.
    QList<QByteArray> codes;
    for (const QByteArray& body : serial.bodies())
        if (body.startsWith("37")) codes << body.mid(10, 6);
    EXPECT_EQ(codes.value(2), QByteArray("000003")) << readLog(home + "Kora.CMD").toStdString();

    const QString left = "3 / 4 PLU, 1 PLU terazinin alanına sığmadı (ITEMKOD)";
    EXPECT_TRUE(r.messages.contains("MSG: 1.şube 127.0.14.1 Kasap : " + left + "\n"))
        << r.messages.toStdString();
    EXPECT_TRUE(r.messages.contains("MSG: 1.şube 127.0.14.3 Kasa : " + left + "\n"))
        << r.messages.toStdString();
    EXPECT_TRUE(r.messages.contains("MSG: 1.şube 127.0.14.2 Reyon : 4 / 4 PLU bitti\n"))
        << r.messages.toStdString();
    const QString log = readLog(home + "TStatus.log");
    EXPECT_TRUE(log.contains("127.0.14.1 Kasap\t teraziye " + left + " gönderildi !"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("127.0.14.3 Kasa\t teraziye " + left + " gönderildi !"))
        << log.toStdString();
    // The AC/BC 4000 family keeps its summary in Status.log.
    EXPECT_TRUE(readLog(home + "Status.log")
                    .contains("127.0.14.2 Reyon\t teraziye ( 4 PLU ) bilgisi gönderildi !"))
        << readLog(home + "Status.log").toStdString();

    const Outcome s = run(home, {"status", "--json"});
    EXPECT_EQ(s.exitCode, 2);
    EXPECT_EQ(scaleOf(s.out, 0, 1)["last_error"].toString(), left) << s.out.toStdString();
    EXPECT_EQ(scaleOf(s.out, 0, 1)["last_result"].toString(), "failed");
    EXPECT_EQ(scaleOf(s.out, 2, 1)["last_error"].toString(), left);
    EXPECT_EQ(scaleOf(s.out, 1, 1)["last_result"].toString(), "ok") << s.out.toStdString();
    EXPECT_TRUE(scaleOf(s.out, 1, 1)["last_error"].isNull());
}

// One scale after another ([Sending] Parallel=1) for a branch of 40 network scales, and a 41st
// row that names the first scale's address again: every scale is served, none over two
// connections at once, and the summary log says the shared address was served in turns.
TEST(HostFilesEndToEnd, OneAfterAnotherServesFortyScalesAndASharedAddressInTurns) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 2, hostfile::allWeighed);
    std::vector<std::unique_ptr<scalesim::SimAstraXT>> sims;
    QStringList sql = {hostfile::kLayout, branch(home), group(0, 3)};
    for (int n = 1; n <= 40; ++n) {
        sims.push_back(std::make_unique<scalesim::SimAstraXT>());
        const QString ip = QString("127.0.15.%1").arg(n);
        ASSERT_TRUE(sims.back()->start(ip, 50021)) << n;
        sql << machine(0, n, 3, ip, 50021, QString("T%1").arg(n));
    }
    sql << machine(0, 41, 3, "127.0.15.1", 50021, "Kopya");
    ASSERT_TRUE(db.exec(sql)) << db.error().toStdString();
    {
        QFile ini(home + "Tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Sending]\nParallel=1\n");
    }
    const Outcome r = run(home, {"auto"});
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    for (int n = 1; n <= 40; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(sims[n - 1]->pluRecords().size(), n == 1 ? 4 : 2);
        EXPECT_EQ(sims[n - 1]->maxSimultaneous(), 1);
        EXPECT_TRUE(
            r.messages.contains(QString("MSG: 1.şube 127.0.15.%1 T%1 : 2 / 2 PLU bitti\n").arg(n)))
            << r.messages.toStdString();
    }
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM NETPARAM WHERE NOTSEND = 1"), 0);
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 0);
    EXPECT_TRUE(readLog(home + "TStatus.log")
                    .contains("127.0.15.1:50021 adresi 2 terazi satırında tanımlı: bu satırlara "
                              "birbiri ardından, tek bağlantıyla gönderiliyor"));
}

// Scales served at the same time (the default): two rows with one address never talk to it over
// two connections at once, and both get everything.
TEST(HostFilesEndToEnd, TwoRowsWithOneAddressNeverOpenTwoConnectionsAtOnce) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 300, hostfile::allWeighed);
    scalesim::SimAstraXT shared, other;
    ASSERT_TRUE(shared.start("127.0.16.1", 50021));
    ASSERT_TRUE(other.start("127.0.16.2", 50021));
    scalesim::SimAcBc4000 acbc;
    ASSERT_TRUE(acbc.start("127.0.16.3", 0));
    ASSERT_TRUE(db.exec({hostfile::kLayout, branch(home), group(0, 3),
                         machine(0, 1, 3, "127.0.16.1", 50021, "A"),
                         machine(0, 2, 3, "127.0.16.2", 50021, "B"),
                         // The same scale again, its address as the dialog pads it.
                         machine(0, 3, 3, "127.000.016.001", 50021, "A kopya"), group(1, 0),
                         machine(1, 1, 0, "127.0.16.3", acbc.port(), "C"),
                         machine(1, 2, 0, "127.0.16.3", acbc.port(), "C kopya")}))
        << db.error().toStdString();
    const Outcome r = run(home, {"auto"});
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    EXPECT_EQ(shared.pluRecords().size(), 600);
    EXPECT_EQ(other.pluRecords().size(), 300);
    EXPECT_EQ(shared.maxSimultaneous(), 1);
    EXPECT_EQ(acbc.maxSimultaneous(), 1);
    int acbcPlus = 0;
    for (const auto& rec : acbc.records()) acbcPlus += rec.first == QByteArray::fromHex("10010000");
    EXPECT_EQ(acbcPlus, 600);
    const QString log = readLog(home + "TStatus.log");
    EXPECT_TRUE(log.contains("127.0.16.1:50021 adresi 2 terazi satırında tanımlı"))
        << log.toStdString();
    EXPECT_TRUE(
        readLog(home + "Status.log")
            .contains(QString("127.0.16.3:%1 adresi 2 terazi satırında tanımlı").arg(acbc.port())))
        << readLog(home + "Status.log").toStdString();
}

// [Store] Branches= naming a branch the table does not hold ends the run with exit 1 before
// anything is imported; "status" of that folder refuses too, "status --all" lists every scale.
TEST(HostFilesEndToEnd, StoreBranchesNamingNoBranchEndTheRun) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 2, hostfile::allWeighed);
    ASSERT_TRUE(db.exec(
        {hostfile::kLayout, branch(home), group(0, 3), machine(0, 1, 3, "127.0.17.1", 50021, "A")}))
        << db.error().toStdString();
    {
        QFile ini(home + "Tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Store]\nBranches=5\n");
    }
    const QString message = "MSG: " + home +
                            "Tarvik.ini: [Store] Branches= içindeki 5 nolu şube "
                            "şube tablosunda (SUBETANIM) tanımlı değil !\n";
    const Outcome r = run(home, {"auto"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.messages.contains(message)) << r.messages.toStdString();
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE"), 0);
    EXPECT_TRUE(QFile::exists(home + "SUBE1.TXT"));
    EXPECT_EQ(run(home, {"status"}).exitCode, 1);
    const Outcome all = run(home, {"status", "--json", "--all"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(scaleOf(all.out, 0, 1)["address"].toString(), "127.0.17.1") << all.out.toStdString();
}

// Two stores on one database: "status" in the folder of the store of branch 1 lists and judges
// its own scale only, however another store's scale fared; "--all" every scale.
TEST(HostFilesEndToEnd, StatusOfAStoreFolderJudgesItsOwnBranches) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    ASSERT_TRUE(db.exec(
        {branch(home), "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'İki')", group(0, 3),
         machine(0, 1, 3, "127.0.17.1", 50021, "A"),
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT) VALUES "
         "(2, 0, 1, 0, 3, '', 0)",
         "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
         "DESCRIPTION) VALUES (2, 0, 1, 1, 3, '127.0.17.2', 50021, 'B')",
         "INSERT INTO SCALESTATE (SUBENO, DEPKODU, GRUPKODU, MAKKODU, LASTATTEMPT, LASTRESULT, "
         "LASTERROR, LASTERRORAT) VALUES (2, 0, 1, 1, CURRENT_TIMESTAMP, 0, 'kapalı', "
         "CURRENT_TIMESTAMP)"}))
        << db.error().toStdString();
    {
        QFile ini(home + "Tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Store]\nBranches=1\n");
    }
    const Outcome own = run(home, {"status", "--json"});
    EXPECT_EQ(own.exitCode, 0) << own.out.toStdString();
    const QJsonArray scales = QJsonDocument::fromJson(own.out).object()["scales"].toArray();
    ASSERT_EQ(scales.size(), 1) << own.out.toStdString();
    EXPECT_EQ(scales[0]["branch"].toInt(), 1);
    const Outcome all = run(home, {"status", "--all"});
    EXPECT_EQ(all.exitCode, 2);
    EXPECT_TRUE(all.out.contains("127.0.17.2")) << all.out.toStdString();
}
