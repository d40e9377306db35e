// The scales' history and state as the built programs leave them: "auto" against healthy
// simulated scales, a silent one and serial scales behind the real serial link program, then
// "status" and "status --json" read back.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <vector>

#include "seriallink/PortLock.h"
#include "seriallink/sim/AcBc3000Sim.h"
#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/support/HostFile.h"
#include "tests/support/QueryCount.h"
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

    ProgramRun r = runScale(home, {"auto", "--json"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    // The summary on standard output, the messages on standard error.
    QJsonParseError parse;
    QJsonObject summary = QJsonDocument::fromJson(r.out, &parse).object();
    ASSERT_EQ(parse.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("MSG:"));
    EXPECT_TRUE(r.err.contains("MSG: ")) << r.err.toStdString();
    EXPECT_EQ(summary.value("exit_code").toInt(), 2);
    QJsonObject import = summary.value("import").toObject();
    EXPECT_EQ(import.value("lines_read").toInt(), 23);
    EXPECT_EQ(import.value("added").toInt(), 23);
    EXPECT_EQ(import.value("updated").toInt(), 0);
    EXPECT_EQ(import.value("deleted").toInt(), 0);
    EXPECT_EQ(import.value("skipped").toInt(), 0);
    QJsonArray files = import.value("files").toArray();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].toObject().value("branch").toInt(), 1);
    EXPECT_EQ(files[0].toObject().value("result").toString(), "ok");
    EXPECT_EQ(files[0].toObject().value("lines_read").toInt(), 20);
    EXPECT_EQ(files[1].toObject().value("added").toInt(), 3);
    QJsonArray ran = summary.value("scales").toArray();
    ASSERT_EQ(ran.size(), 5) << r.out.toStdString();
    int failedScales = 0;
    for (const QJsonValue& v : ran) {
        const QJsonObject o = v.toObject();
        if (o.value("result").toString() == "failed") {
            ++failedScales;
            EXPECT_EQ(o.value("records").toInt(), 0);
            EXPECT_FALSE(o.value("error").toString().isEmpty());
        } else {
            EXPECT_EQ(o.value("records").toInt(), o.value("branch").toInt() == 1 ? 20 : 3);
            EXPECT_TRUE(o.value("error").isNull());
        }
    }
    EXPECT_EQ(failedScales, 2);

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
    r = runScale(home, {"auto", "--json"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    summary = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(summary.value("exit_code").toInt(), 0);
    // Each branch's file rebuilds its branch: every PLU removed and added again.
    import = summary.value("import").toObject();
    EXPECT_EQ(import.value("deleted").toInt(), 23);
    EXPECT_EQ(import.value("added").toInt(), 23);
    EXPECT_EQ(import.value("updated").toInt(), 0);
    for (const QJsonValue& v : summary.value("scales").toArray())
        EXPECT_EQ(v.toObject().value("result").toString(), "ok");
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

// A host file that stops the import: nothing of it is kept, nothing is sent, and the summary says
// so with exit 1.
TEST(StatusEndToEnd, AutoJsonTellsAFailedImport) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 5, hostfile::allWeighed);
    {
        QFile f(home + "SUBE1.TXT");
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(QByteArray("0006 broken\0line\r\n", 20));
    }
    scalesim::SimAstraXT a;
    ASSERT_TRUE(a.start("127.0.24.11", 50021));
    ASSERT_TRUE(db.exec({hostfile::kLayout,
                         QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES "
                                 "(1, 'Bir', '%1SUBE1.TXT')")
                             .arg(home),
                         machine(1, 1, 1, 3, "127.0.24.11", 50021, "A")}))
        << db.error().toStdString();
    const ProgramRun r = runScale(home, {"auto", "--json"});
    EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
    QJsonParseError parse;
    const QJsonObject summary = QJsonDocument::fromJson(r.out, &parse).object();
    ASSERT_EQ(parse.error, QJsonParseError::NoError) << r.out.toStdString();
    EXPECT_EQ(summary.value("exit_code").toInt(), 1);
    const QJsonObject import = summary.value("import").toObject();
    const QJsonArray files = import.value("files").toArray();
    ASSERT_EQ(files.size(), 1);
    const QJsonObject f = files[0].toObject();
    EXPECT_EQ(f.value("result").toString(), "failed");
    EXPECT_EQ(f.value("lines_read").toInt(), 5);
    for (const char* key : {"added", "updated", "deleted", "skipped"}) {
        EXPECT_EQ(f.value(key).toInt(), 0) << key;
        EXPECT_EQ(import.value(key).toInt(), 0) << key;
    }
    EXPECT_TRUE(summary.value("scales").toArray().isEmpty());
    EXPECT_TRUE(a.pluRecords().isEmpty());
    EXPECT_TRUE(r.err.contains("MSG: ")) << r.err.toStdString();
}

// The command lines of the three programs, started as a scheduler starts them (no display, no
// Qt platform named): --help prints the usage and ends 0; an unknown argument is refused with
// the usage on standard error and exit 64, and no window program is started.
TEST(StatusEndToEnd, HelpNeedsNoDisplayAndUnknownArgumentsAreRefused) {
    QTemporaryDir home;
    struct Case {
        const char* program;
        QStringList args;
        int exitCode;
        const char* out;  // expected in standard output ("" for none)
        const char* err;  // expected in standard error
    };
    const std::vector<Case> cases = {
        {"TarvikScale", {"--help"}, 0, "Usage: TarvikScale", ""},
        {"TarvikScale", {"-h"}, 0, "status [--json]", ""},
        {"TarvikScale", {"-platform", "offscreen", "--help"}, 0, "TARVIK_HOME", ""},
        {"TarvikScale", {"bogus"}, 64, "", "TarvikScale: unknown argument 'bogus'\nUsage:"},
        {"TarvikScale", {"status", "--xml"}, 64, "", "unknown argument '--xml'"},
        {"TarvikScale", {"auto", "now"}, 64, "", "unknown argument 'now'"},
        {"TarvikScale", {"KORA", "x"}, 64, "", "unknown argument 'x'"},
        {"Olvado", {"--help"}, 0, "Usage: Olvado", ""},
        {"Olvado", {"COM1"}, 64, "", "Olvado: unknown argument 'COM1'\nUsage:"},
        {"TarvikAdmin", {"--help"}, 0, "Usage: TarvikAdmin", ""},
        {"TarvikAdmin", {"-style", "Fusion", "x"}, 64, "", "TarvikAdmin: unknown argument 'x'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.program, c.args.join(' ')).toStdString());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
        env.insert("TARVIK_HOME", home.path());
        p.setProcessEnvironment(env);
        p.start(qEnvironmentVariable("TARVIK_BIN") + "/" + c.program, c.args);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), c.exitCode);
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        if (*c.out) {
            EXPECT_TRUE(out.contains(c.out)) << out.toStdString();
        }
        if (c.exitCode == 0) {
            EXPECT_TRUE(out.contains("Exit status")) << out.toStdString();
        }
        if (*c.err) {
            EXPECT_TRUE(err.contains(c.err)) << err.toStdString();
            EXPECT_TRUE(out.isEmpty()) << out.toStdString();
        }
    }
}

// Three serial scales of one branch on three lines, the third line's device missing: the two
// lines are served at the same time (each simulated scale's bytes overlap the other's in time),
// each scale gets byte for byte what a scale alone on its line gets, and the line that fails
// fails only its own scale in the history while the branch's PLUs stay to be sent.
TEST(StatusEndToEnd, SerialLinesAreServedAtOnceEachWithTheBytesItGetsAlone) {
    // The same store twice: once with one serial scale alone on its line (today's single run in
    // the comms folder), once with three scales on three lines.
    const auto store = [](TempDatabase& db, const QStringList& ports, const QStringList& scales) {
        const QString home = db.dir();
        hostfile::write(home + "SUBE1.TXT", 1, 40, hostfile::allWeighed);
        QFile f(home + "Olvado.Ports");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ports.join("\r\n").toLocal8Bit() + "\r\n");
        QStringList sql = {hostfile::kLayout,
                           QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES "
                                   "(1, 'Bir', '%1SUBE1.TXT')")
                               .arg(home)};
        ASSERT_TRUE(db.exec(sql + scales)) << db.error().toStdString();
    };
    // A scale that takes its time over every frame, as a real line does, so that two runs one
    // after the other could not overlap.
    const auto slow = [](AcBc3000Sim& s) {
        s.setFrameReply([](int, const QByteArray&) {
            QThread::msleep(25);
            return QByteArray(1, 0x06);
        });
    };

    TempDatabase first;
    ASSERT_TRUE(first.ok()) << first.error().toStdString();
    AcBc3000Sim alone;
    ASSERT_TRUE(alone.ok());
    alone.start();
    store(first, {"COM1=" + alone.device()}, {machine(1, 1, 1, 4, "9600,N,8,1", 0, "Bir")});
    ProgramRun r = runScale(first.dir(), {"auto"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QStringList aloneLog = alone.log();
    ASSERT_EQ(alone.bodies().size(), 40);

    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    AcBc3000Sim s1, s2;
    ASSERT_TRUE(s1.ok() && s2.ok());
    slow(s1);
    slow(s2);
    s1.start();
    s2.start();
    store(db, {"COM1=" + s1.device(), "COM2=" + s2.device(), "COM3=/dev/tarvik-no-such-line"},
          {machine(1, 1, 1, 4, "9600,N,8,1", 0, "Bir"), machine(1, 1, 2, 4, "9600,N,8,1", 1, "Iki"),
           machine(1, 1, 3, 4, "9600,N,8,1", 2, "Yok")});
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    r = runScale(db.dir(), {"auto"});
    EXPECT_EQ(r.exitCode, 2) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("MSG: COM3: (/dev/tarvik-no-such-line) açılamadı"))
        << r.err.toStdString();
    // Compared whole; printed short when they differ.
    EXPECT_TRUE(s1.log() == aloneLog) << s1.log().join("|").left(2000).toStdString();
    EXPECT_TRUE(s2.log() == aloneLog) << s2.log().join("|").left(2000).toStdString();
    EXPECT_LT(s1.firstByteMs(), s2.lastByteMs());
    EXPECT_LT(s2.firstByteMs(), s1.lastByteMs());

    for (int m : {1, 2}) {
        const QVector<status::Attempt> h = history(db, 1, 1, m);
        ASSERT_EQ(h.size(), 1) << m;
        EXPECT_TRUE(h[0].ok) << m << h[0].error.toStdString();
        EXPECT_EQ(h[0].toSend, 40);
        EXPECT_EQ(h[0].acked, 40);
        EXPECT_GE(h[0].at, before);
    }
    const QVector<status::Attempt> h = history(db, 1, 1, 3);
    ASSERT_EQ(h.size(), 1);
    EXPECT_FALSE(h[0].ok);
    EXPECT_EQ(h[0].acked, 0);
    EXPECT_TRUE(h[0].error.startsWith("COM3 açılamadı")) << h[0].error.toStdString();
    // The branch was not sent whole: its PLUs stay marked for the next sending.
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 40);
    // The runs' folders go with the sending.
    EXPECT_FALSE(QDir(db.dir() + "Olvado.Runs").exists());
}

// SIGTERM while two serial lines are being served: every run of the serial link program ends
// with the scale program (none is left working in the store's folder), the sending does not pass
// for done, and the branch's PLUs stay marked.
TEST(StatusEndToEnd, SigtermEndsEverySerialRun) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    hostfile::write(home + "SUBE1.TXT", 1, 40, hostfile::allWeighed);
    AcBc3000Sim s1, s2;
    ASSERT_TRUE(s1.ok() && s2.ok());
    for (AcBc3000Sim* s : {&s1, &s2})
        s->setFrameReply([](int, const QByteArray&) {
            QThread::msleep(200);
            return QByteArray(1, 0x06);
        });
    s1.start();
    s2.start();
    {
        QFile f(home + "Olvado.Ports");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("COM1=" + s1.device() + "\r\nCOM2=" + s2.device() + "\r\n").toLocal8Bit());
    }
    ASSERT_TRUE(db.exec({hostfile::kLayout,
                         QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES "
                                 "(1, 'Bir', '%1SUBE1.TXT')")
                             .arg(home),
                         machine(1, 1, 1, 4, "9600,N,8,1", 0, "Bir"),
                         machine(1, 1, 2, 4, "9600,N,8,1", 1, "Iki")}))
        << db.error().toStdString();

    QProcess p;
    startScaleProgram(p, home, QStringList{"auto"});
    ASSERT_TRUE(p.waitForStarted(10000));
    QElapsedTimer t;
    t.start();
    while ((s1.bodies().isEmpty() || s2.bodies().isEmpty()) && t.elapsed() < 60000)
        QThread::msleep(20);
    ASSERT_FALSE(s1.bodies().isEmpty() || s2.bodies().isEmpty());
    p.terminate();
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    EXPECT_LT(s1.bodies().size(), 40);
    EXPECT_LT(s2.bodies().size(), 40);
    // No process keeps working in the store's folder.
    const QString root = QFileInfo(home).canonicalFilePath();
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        const QString cwd = QFileInfo("/proc/" + pid + "/cwd").canonicalFilePath();
        EXPECT_FALSE(!cwd.isEmpty() && cwd.startsWith(root))
            << pid.toStdString() << " " << cwd.toStdString();
    }
    EXPECT_EQ(queryCount(db, "SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), 40);
    // Each run stopped in order: its scale's history holds the stop and no more than the scale
    // received, and the line's lock is gone with the run.
    for (const AcBc3000Sim* s : {&s1, &s2}) {
        const int m = s == &s1 ? 1 : 2;
        const QVector<status::Attempt> h = history(db, 1, 1, m);
        ASSERT_EQ(h.size(), 1) << m;
        EXPECT_FALSE(h[0].ok);
        EXPECT_EQ(h[0].toSend, 40);
        EXPECT_LE(h[0].acked, s->bodies().size());
        EXPECT_TRUE(h[0].error.startsWith("İşlem durduruldu (")) << h[0].error.toStdString();
        EXPECT_FALSE(QFile::exists(PortLocks::path(QDir::tempPath(), s->device())));
    }
}
