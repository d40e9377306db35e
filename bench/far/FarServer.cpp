// A store far from its database server: the demo store's "TarvikScale auto" and a host file
// import, each once straight to the local Firebird server and once through a relay that holds
// every packet DELAY ms each way, with the times, their ratio and the round trips the relay
// counted.
//
//   bench_far_server [demo|import|all] [PLUS_PER_BRANCH] [IMPORT_LINES] [DELAY_MS]
//                    (defaults all, 2500, 100000, 15)
//
// Needs the local server (`LocalHost:`, port 3050) and TarvikScale, Olvado and tarvik-scalesim
// beside this program (or in $TARVIK_BIN). Every run has a store of its own. The import is
// "TarvikScale auto" on one branch without scales: the import and the run's bookkeeping.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

#include "data/TKoraDM.h"
#include "scale/PluEditorCore.h"
#include "scale/PluListModel.h"
#include "tests/support/DemoStore.h"
#include "tests/support/TempDatabase.h"
#include "tools/relay/DelayRelay.h"

namespace {

constexpr quint16 kServerPort = 3050;
const QString kNet = QStringLiteral("127.0.40");

struct Outcome {
    qint64 ms = -1;
    // The windows on the store afterwards: the PLU list's first rows, the editor's save.
    qint64 listMs = -1, saveMs = -1;
    long long listTrips = 0, saveTrips = 0;
    DelayRelay::Counts counts;
    QString detail;  // what the run left: scale summaries, rows
    bool ok = false;
};

// The programs: beside this one, or in $TARVIK_BIN.
QString bin(const QString& name) {
    const QString dir = qEnvironmentVariable("TARVIK_BIN", QCoreApplication::applicationDirPath());
    return dir + QLatin1Char('/') + name;
}

// FAR_TRACE=1: the relay's round trips and the program's standard error go to standard error,
// to see which step of a run spends them.
bool tracing() {
    return qEnvironmentVariableIntValue("FAR_TRACE") == 1;
}

bool writeIni(const QString& home, const QString& server) {
    QFile f(home + "Tarvik.ini");
    return f.open(QIODevice::WriteOnly) &&
           f.write(QStringLiteral("[Database]\nServer=%1\n").arg(server).toUtf8()) > 0;
}

// The PLU list's first rows and a save of the PLU editor (a new price of one PLU) on the store,
// as the windows do them.
void windows(TempDatabase& db, const QString& server, DelayRelay* relay, Outcome* o) {
    app::DbSettings settings = db.settings();
    settings.server = server;
    TKoraDM dm(db.path(), settings);
    QString error;
    if (!dm.open(&error)) qFatal("open: %s", qPrintable(error));
    QElapsedTimer t;
    {
        if (relay) relay->resetCounts();
        t.start();
        PluListModel list(dm.trnParamConnection());
        list.reload();
        o->listMs = t.elapsed();
        if (relay) o->listTrips = relay->counts().roundTrips;
        if (list.rowCount() == 0) qFatal("the PLU list is empty");
    }
    PluEditorCore editor(dm);
    DataSet& plu = dm.IBPLU;
    if (!plu.locate({"SUBENO", "DEPKODU", "PLUKODU"}, {2, 2, 7})) qFatal("no PLU 2/2/7");
    const PluEditorCore::Picks picks = editor.load();
    if (relay) relay->resetCounts();
    t.start();
    plu.edit();
    plu.setValue("PRICE", 123.45);
    const QString refused = editor.save(picks);
    o->saveMs = t.elapsed();
    if (relay) o->saveTrips = relay->counts().roundTrips;
    if (!refused.isEmpty()) qFatal("save: %s", qPrintable(refused));
}

// One "TarvikScale auto" on a fresh store reached as `server`: the demo store (`lines` 0), or
// one branch of `lines` PLUs without scales (the import and the run's bookkeeping).
Outcome autoRun(int perBranch, int lines, const QString& server, DelayRelay* relay) {
    Outcome o;
    TempDatabase db;
    if (!db.ok()) qFatal("database: %s", qPrintable(db.error()));
    const QString home = db.dir();
    const bool demo = lines == 0;
    const bool made =
        demo ? demostore::writeHostFile(home + "SUBE1.TXT", 1, perBranch) &&
                   demostore::writeHostFile(home + "SUBE2.TXT", 2, perBranch) &&
                   db.exec(demostore::storeRows(home, kNet))
             : demostore::writeHostFile(home + "SUBE1.TXT", 1, lines) &&
                   db.exec({demostore::kParams,
                            QStringLiteral("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, "
                                           "SUBEIMPDOSYA) VALUES (1, 'Merkez', '%1SUBE1.TXT')")
                                .arg(home)});
    if (!made || !writeIni(home, server)) qFatal("store: %s", qPrintable(db.error()));
    QProcess sim;
    QByteArray simOut;
    if (demo) {
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start(bin("tarvik-scalesim"), QStringList{"--ports-file", home + "Olvado.Ports"} +
                                              demostore::scalesimArguments(kNet));
        while (!simOut.contains("ready\n")) {
            if (!sim.waitForReadyRead(10000))
                qFatal("tarvik-scalesim did not start: %s", simOut.constData());
            simOut += sim.readAll();
        }
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    run.setProcessEnvironment(env);
    run.setWorkingDirectory(home);
    if (tracing()) run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (relay) relay->resetCounts();
    QElapsedTimer t;
    t.start();
    run.start(bin("TarvikScale"), {"auto"});
    if (!run.waitForFinished(3600000)) qFatal("TarvikScale auto did not end");
    o.ms = t.elapsed();
    if (relay) o.counts = relay->counts();
    o.ok = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
    if (!o.ok)
        std::printf("  TarvikScale auto exit %d: %s\n", run.exitCode(),
                    run.readAllStandardError().constData());
    if (demo) {
        sim.terminate();
        sim.waitForFinished(10000);
        simOut += sim.readAll();
        for (const QByteArray& line : simOut.split('\n'))
            if (line.startsWith("summary: ")) o.detail += QString::fromUtf8(line.mid(9)) + "\n";
    }
    if (demo) windows(db, server, relay, &o);
    // What the database holds afterwards, the same either way.
    auto dm = db.openModule();
    if (!dm) qFatal("module: %s", qPrintable(db.error()));
    QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
    if (!q.exec("SELECT SUBENO, COUNT(*), SUM(RECCHANGED), SUM(PRICE), MAX(PLUISMI) FROM PLUTABLE "
                "GROUP BY SUBENO ORDER BY SUBENO"))
        qFatal("count: %s", qPrintable(q.lastError().text()));
    while (q.next())
        o.detail += QStringLiteral("branch %1: %2 PLUs, %3 marked, prices %4, last name %5\n")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).toString(), q.value(4).toString());
    return o;
}

void report(const char* what, const Outcome& direct, const Outcome& far, double target) {
    const double ratio = direct.ms > 0 ? double(far.ms) / double(direct.ms) : 0;
    std::printf("%s: direct %lld ms, through the relay %lld ms, ratio %.2f (target <= %.1f: %s)\n",
                what, (long long)direct.ms, (long long)far.ms, ratio, target,
                ratio <= target ? "met" : "NOT met");
    std::printf("  relay: %lld round trips, %lld bytes up, %lld bytes down, %lld connections\n",
                far.counts.roundTrips, far.counts.bytesUp, far.counts.bytesDown,
                far.counts.connections);
    if (direct.listMs >= 0)
        std::printf(
            "  PLU list first rows: direct %lld ms, through the relay %lld ms (%lld round trips, "
            "target <= 500 ms)\n  editor save: direct %lld ms, through the relay %lld ms (%lld "
            "round trips, target <= 300 ms)\n",
            (long long)direct.listMs, (long long)far.listMs, far.listTrips,
            (long long)direct.saveMs, (long long)far.saveMs, far.saveTrips);
    if (!direct.ok || !far.ok)
        std::printf("  A RUN FAILED (direct %d, relay %d)\n", direct.ok, far.ok);
    if (direct.detail != far.detail)
        std::printf("  THE RUNS DIFFER:\n  direct:\n%s  relay:\n%s", qPrintable(direct.detail),
                    qPrintable(far.detail));
    else
        std::printf("  both left: %s\n", qPrintable(QString(direct.detail).replace("\n", "; ")));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const int perBranch = argc > 2 ? atoi(argv[2]) : 2500;
    const int lines = argc > 3 ? atoi(argv[3]) : 100000;
    const int delay = argc > 4 ? atoi(argv[4]) : 15;
    qputenv("TARVIK_TEST_SERVER", "LocalHost");
    qputenv("TARVIK_UNATTENDED", "1");
    DelayRelay relay(kServerPort, delay, delay);
    std::string error;
    if (tracing()) relay.setTrace(stderr);
    if (!relay.start(&error)) qFatal("%s", error.c_str());
    const QString far = QStringLiteral("127.0.0.1/%1").arg(relay.port());
    std::printf("relay on port %u: %d ms each way (%d ms round trip)\n", relay.port(), delay,
                2 * delay);
    int failed = 0;
    if (what == "demo" || what == "all") {
        const Outcome d = autoRun(perBranch, 0, "LocalHost", nullptr);
        const Outcome f = autoRun(perBranch, 0, far, &relay);
        std::printf("demo store, 2 x %d PLUs, 5 scales, TarvikScale auto\n", perBranch);
        report("  auto", d, f, 2.0);
        failed += !d.ok || !f.ok || d.detail != f.detail;
    }
    if (what == "import" || what == "all") {
        const Outcome d = autoRun(0, lines, "LocalHost", nullptr);
        const Outcome f = autoRun(0, lines, far, &relay);
        std::printf("import of %d lines: TarvikScale auto, one branch without scales\n", lines);
        report("  import", d, f, 3.0);
        failed += !d.ok || !f.ok || d.detail != f.detail;
    }
    relay.stop();
    return failed ? 1 : 0;
}
