// The scales' history and state as the built programs leave them: "auto" against healthy
// simulated scales, a silent one and serial scales behind the real serial link program, then
// "status" and "status --json" read back.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "seriallink/sim/AcBc3000Sim.h"
#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/support/HostFile.h"
#include "tests/support/ScaleProgram.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAstraXT.h"

namespace {

struct ProgramRun {
    int exitCode = -1;
    QByteArray out;
    QString err;
};

ProgramRun runScale(const QString& home, const QStringList& args) {
    QProcess p;
    startScaleProgram(p, home, args);
    ProgramRun r;
    if (!p.waitForFinished(180000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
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

// The history of a scale by its group and machine, newest first.
QVector<status::Attempt> history(TempDatabase& db, int branch, int group, int machine) {
    QString error;
    QVector<status::Attempt> out;
    {
        QSqlDatabase d = status::openConnection("status-e2e", db.path(), db.settings(), &error);
        EXPECT_TRUE(d.isOpen()) << error.toStdString();
        EXPECT_TRUE(status::readHistory(d, {branch, 0, group, machine}, 0, &out, &error))
            << error.toStdString();
    }
    status::closeConnection("status-e2e");
    return out;
}

QJsonObject byDescription(const QJsonArray& scales, const QString& description) {
    for (const QJsonValue& v : scales)
        if (v.toObject().value("description").toString() == description) return v.toObject();
    return {};
}

const QRegularExpression kIso(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d([+-]\d\d:\d\d|Z)$)");

}  // namespace

// Two healthy Astra XT scales and a silent one in branch 1, a healthy and a deaf serial scale in
// branch 2: the history holds one attempt per scale with what each acknowledged, "status --json"
// says which failed and exits 2; once a run reaches every scale it exits 0 and still tells the
// old error.
TEST(StatusEndToEnd, OneSilentScaleAmongHealthyOnesFailsTheStatusUntilAGoodRun) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 20, hostfile::allWeighed);
    hostfile::write(home + "SUBE2.TXT", 101, 3, hostfile::allWeighed);
    scalesim::SimAstraXT a, b;
    ASSERT_TRUE(a.start("127.0.24.1", 50021));
    ASSERT_TRUE(b.start("127.0.24.2", 50021));
    // 127.0.24.3: nobody listens.
    AcBc3000Sim s1, s2;
    ASSERT_TRUE(s1.ok() && s2.ok());
    s2.setHandshakeAnswered(false);
    s1.start();
    s2.start();
    {
        QFile ports(home + "Olvado.Ports");
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write(("COM1=" + s1.device() + "\r\nCOM2=" + s2.device() + "\r\n").toLocal8Bit());
    }
    ASSERT_TRUE(db.exec({hostfile::kLayout,
                         QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES "
                                 "(1, 'Bir', '%1SUBE1.TXT')")
                             .arg(home),
                         QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES "
                                 "(2, 'Iki', '%1SUBE2.TXT')")
                             .arg(home),
                         machine(1, 1, 1, 3, "127.0.24.1", 50021, "A"),
                         machine(1, 1, 2, 3, "127.0.24.2", 50021, "B"),
                         machine(1, 1, 3, 3, "127.0.24.3", 50021, "Sessiz"),
                         machine(2, 2, 1, 4, "9600,N,8,1", 0, "Seri"),
                         machine(2, 2, 2, 4, "9600,N,8,1", 1, "Sagir")}))
        << db.error().toStdString();
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);

    ProgramRun r = runScale(home, {"auto"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();

    for (int m : {1, 2}) {
        const QVector<status::Attempt> h = history(db, 1, 1, m);
        ASSERT_EQ(h.size(), 1) << m;
        EXPECT_TRUE(h[0].ok);
        EXPECT_EQ(h[0].operation, "plu");
        EXPECT_EQ(h[0].by, "auto");
        EXPECT_EQ(h[0].toSend, 20);
        EXPECT_EQ(h[0].acked, 20);
        EXPECT_TRUE(h[0].error.isEmpty());
        EXPECT_GE(h[0].at, before);
    }
    QVector<status::Attempt> h = history(db, 1, 1, 3);
    ASSERT_EQ(h.size(), 1);
    EXPECT_FALSE(h[0].ok);
    EXPECT_EQ(h[0].toSend, 20);
    EXPECT_EQ(h[0].acked, 0);
    EXPECT_TRUE(h[0].error.contains("127.0.24.3") && h[0].error.contains("ulaşılamıyor"))
        << h[0].error.toStdString();
    h = history(db, 2, 2, 1);
    ASSERT_EQ(h.size(), 1);
    EXPECT_TRUE(h[0].ok) << h[0].error.toStdString();
    EXPECT_EQ(h[0].toSend, 3);
    EXPECT_EQ(h[0].acked, 3);
    h = history(db, 2, 2, 2);
    ASSERT_EQ(h.size(), 1);
    EXPECT_FALSE(h[0].ok);
    EXPECT_EQ(h[0].acked, 0);
    EXPECT_TRUE(h[0].error.contains("HandShake")) << h[0].error.toStdString();

    r = runScale(home, {"status", "--json"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    QJsonParseError parse;
    QJsonDocument doc = QJsonDocument::fromJson(r.out, &parse);
    ASSERT_EQ(parse.error, QJsonParseError::NoError) << r.out.toStdString();
    QJsonArray scales = doc.object().value("scales").toArray();
    ASSERT_EQ(scales.size(), 5);
    QJsonObject silent = byDescription(scales, "Sessiz");
    EXPECT_EQ(silent.value("last_result").toString(), "failed");
    EXPECT_TRUE(silent.value("last_success").isNull());
    EXPECT_TRUE(kIso.match(silent.value("last_attempt").toString()).hasMatch());
    EXPECT_TRUE(silent.value("last_error").toString().contains("ulaşılamıyor"));
    EXPECT_EQ(silent.value("address").toString(), "127.0.24.3");
    EXPECT_EQ(silent.value("branch").toInt(), 1);
    EXPECT_EQ(silent.value("group").toInt(), 1);
    EXPECT_EQ(silent.value("machine").toInt(), 3);
    EXPECT_EQ(silent.value("type").toInt(), 3);
    EXPECT_FALSE(silent.value("disabled").toBool());
    // Branch 1 keeps its marks while one of its scales missed them; branch 2's serial run
    // failed for the deaf scale, so its marks stay too.
    EXPECT_EQ(silent.value("pending").toInt(), 20);
    QJsonObject healthy = byDescription(scales, "A");
    EXPECT_EQ(healthy.value("last_result").toString(), "ok");
    EXPECT_EQ(healthy.value("last_success").toString(), healthy.value("last_attempt").toString());
    EXPECT_TRUE(healthy.value("last_error").isNull());
    EXPECT_EQ(byDescription(scales, "Seri").value("address").toString(), "COM1");
    EXPECT_EQ(byDescription(scales, "Seri").value("last_result").toString(), "ok");
    EXPECT_EQ(byDescription(scales, "Sagir").value("last_result").toString(), "failed");

    // The table says the same.
    r = runScale(home, {"status"});
    EXPECT_EQ(r.exitCode, 2);
    const QString table = QString::fromUtf8(r.out);
    EXPECT_TRUE(table.startsWith("Grup")) << table.toStdString();
    EXPECT_EQ(table.count('\n'), 6) << table.toStdString();
    EXPECT_TRUE(table.contains(QRegularExpression("Sessiz .* failed .*ulaşılamıyor")))
        << table.toStdString();

    // The silent scale comes up, the deaf one is put out of service; the next run reaches all.
    scalesim::SimAstraXT c;
    ASSERT_TRUE(c.start("127.0.24.3", 50021));
    s2.setHandshakeAnswered(true);
    hostfile::write(home + "SUBE1.TXT", 1, 20, hostfile::allWeighed);
    hostfile::write(home + "SUBE2.TXT", 101, 3, hostfile::allWeighed);
    r = runScale(home, {"auto"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    h = history(db, 1, 1, 3);
    ASSERT_EQ(h.size(), 2);
    EXPECT_TRUE(h[0].ok);
    EXPECT_EQ(h[0].acked, 20);

    r = runScale(home, {"status", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    scales = QJsonDocument::fromJson(r.out).object().value("scales").toArray();
    silent = byDescription(scales, "Sessiz");
    EXPECT_EQ(silent.value("last_result").toString(), "ok");
    EXPECT_EQ(silent.value("last_success").toString(), silent.value("last_attempt").toString());
    EXPECT_TRUE(silent.value("last_error").toString().contains("ulaşılamıyor"));
    EXPECT_EQ(silent.value("pending").toInt(), 0);
    EXPECT_EQ(byDescription(scales, "Sagir").value("last_result").toString(), "ok");
}
