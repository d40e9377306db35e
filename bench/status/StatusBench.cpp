// The status list and one scale's history over a long history (SCALES scales, DAYS days of
// hourly attempts each: 1,000 x 90 = 2.16 million rows by default), the cost of writing a run's
// attempts into it, and what writing the history adds to a run of 8 simulated Astra XT scales
// (PLUS PLUs each, with the protocol's real pauses) and what the program's end waits for it.
// The status view ("Terazi durumu") is opened over the same history on the offscreen platform.
// bench_status [SCALES] [DAYS] [PLUS]   (defaults 1000, 90, 1000)
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "data/DatabaseFile.h"
#include "data/TKoraDM.h"
#include "scale/ScaleAttempts.h"
#include "scale/windows/TScaleStatusView.h"
#include "status/ScaleHistory.h"
#include "status/ScaleStatus.h"
#include "status/StatusConnection.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/TTrnAstraXT.h"

namespace {

// Runs one statement on its own query and, on failure, prints the driver's error followed by the
// statement to stderr and returns false. Callers chain calls with && so the first failing
// statement stops the rest.
bool run(QSqlDatabase& d, const QString& sql) {
    QSqlQuery q(d);
    if (q.exec(sql)) return true;
    std::fprintf(stderr, "%s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql));
    return false;
}

// NETPARAM: SCALES network scales in groups of 50 over 10 branches; 20,000 PLUs, one in ten
// changed; the history made inside the engine (a client would spend minutes sending it).
bool fill(const QString& path, int scales, int days, qint64* rows) {
    // The connection is opened under a fixed name so that it can be closed by that name at the
    // end. The fill never shares it with the later measurements.
    const QString name = "bench-fill";
    QString error;
    QSqlDatabase d = status::openConnection(name, path, app::DbSettings(), &error);
    if (!d.isOpen()) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return false;
    }
    // All three blocks run in this one transaction. The && chain skips the later blocks once one
    // fails, and the commit below then is skipped too.
    d.transaction();
    bool ok =
        run(d, QStringLiteral(
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                   "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
                   "DESCRIPTION, NOTWORK, NOTSEND) VALUES (MOD(:I, 10), 0, :I / 50 + 1, "
                   "MOD(:I, 50) + 1, 3, '10.0.' || (:I / 250) || '.' || MOD(:I, 250), 50021, "
                   "'Terazi ' || :I, 0, 0); I = I + 1; END END")
                   .arg(scales)) &&
        run(d, QStringLiteral(
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20000) DO BEGIN "
                   "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, RECCHANGED) VALUES "
                   "(MOD(:I, 10), MOD(:I, 7) + 1, :I + 1, 'Urun ' || :I, IIF(MOD(:I, 10) = 0, "
                   "1, 0)); I = I + 1; END END")) &&
        run(d, QStringLiteral(
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE H INTEGER; DECLARE T "
                   "TIMESTAMP; BEGIN WHILE (I < %1) DO BEGIN H = 0; WHILE (H < %2) DO BEGIN T = "
                   "DATEADD(-:H HOUR TO CURRENT_TIMESTAMP); INSERT INTO SCALEHISTORY (SUBENO, "
                   "DEPKODU, GRUPKODU, MAKKODU, ATTEMPTED, OPERATION, RUNBY, TOSEND, ACKED, "
                   "RESULT, ERRORTEXT) VALUES (MOD(:I, 10), 0, :I / 50 + 1, MOD(:I, 50) + 1, :T, "
                   "'plu', 'auto', 2000, IIF(MOD(:H, 97) = 5, 0, 2000), IIF(MOD(:H, 97) = 5, 0, "
                   "1), IIF(MOD(:H, 97) = 5, '10.0.0.1 teraziye ulasilamiyor !', NULL)); H = H + "
                   "1; END I = I + 1; END END")
                   .arg(scales)
                   .arg(days * 24));
    // The commit is tried only when every block succeeded, and a failed commit also makes fill
    // return false.
    ok = ok && d.commit();
    QSqlQuery q(d);
    // Takes the printed row count from the table itself, so it shows what the engine holds. It
    // leaves *rows untouched if the count cannot be read.
    if (ok && q.exec("SELECT COUNT(*) FROM SCALEHISTORY") && q.next())
        *rows = q.value(0).toLongLong();
    // Drops this copy of the handle before the named connection is closed, because Qt expects no
    // live QSqlDatabase copy when a connection is removed.
    d = QSqlDatabase();
    status::closeConnection(name);
    return ok;
}

// Takes the vector by value, so sorting leaves the caller's order alone. For an even count it
// returns the upper middle: with 10 values it returns index 5, the sixth smallest. The vector must
// not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform is chosen only when the user has not named one, so the status view
    // can be built and painted without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qputenv("TARVIK_UNATTENDED", "1");
    // The arguments are read with atoi, so a non-numeric argument counts as 0.
    const int scales = argc > 1 ? atoi(argv[1]) : 1000;
    const int days = argc > 2 ? atoi(argv[2]) : 90;
    const int plus = argc > 3 ? atoi(argv[3]) : 1000;

    // Makes stdout line-buffered, so each result line appears as soon as it is printed even when
    // output goes to a pipe or file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The database lives in this temporary directory, which is removed when main returns.
    // TARVIK_HOME is pointed at it before any database or transfer object is made.
    QTemporaryDir dir;
    qputenv("TARVIK_HOME", dir.path().toLocal8Bit());
    const QString path = dir.path() + "/Olvado.GDB";
    QString error;
    if (!dbfile::create(path, app::DbSettings(), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // Filling millions of rows with every page written through to the disk takes hours; the
    // figures below are read with the database's own setting afterwards.
    const bool async = QProcess::execute("gfix", {"-write", "async", path, "-user", "SYSDBA",
                                                  "-password", "lindenrow"}) == 0;
    // async is true only when gfix exits with 0. Any other outcome, not only a missing tool,
    // prints the "on" message.
    std::printf("filling with forced writes %s\n", async ? "off" : "on (gfix not found)");
    // This one timer is restarted for each measurement below; nsecsElapsed()/1e6 gives
    // milliseconds with fractions.
    QElapsedTimer t;
    t.start();
    qint64 rows = 0;
    if (!fill(path, scales, days, &rows)) return 2;
    std::printf("history: %d scales x %d days hourly = %lld rows (made in %.1f s)\n", scales, days,
                static_cast<long long>(rows), t.elapsed() / 1000.0);
    if (async)
        QProcess::execute("gfix",
                          {"-write", "sync", path, "-user", "SYSDBA", "-password", "lindenrow"});

    // Every scale's last state, as the runs leave it: one write of one attempt per scale.
    {
        // Builds one attempt per scale, using the same key formula as the NETPARAM fill, so every
        // attempt matches a filled network scale. Attempts with i divisible by 13 fail and carry
        // an error text: i = 0, 13, 26 and so on, which is 77 of 1000 scales.
        QVector<status::Attempt> all;
        for (int i = 0; i < scales; ++i) {
            status::Attempt a;
            a.scale = {i % 10, 0, i / 50 + 1, i % 50 + 1};
            a.operation = "plu";
            a.by = "auto";
            a.toSend = a.acked = 2000;
            a.ok = i % 13 != 0;
            if (!a.ok) a.error = "teraziye ulaşılamıyor !";
            all << a;
        }
        QSqlDatabase d = status::openConnection("bench-state", path, app::DbSettings(), &error);
        t.restart();
        // This is the call the printed label calls "with the trim". The 8-attempt block below
        // times the same call with 100000 and with 90 as this argument.
        if (!status::writeAttempts(d, all, 90, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        std::printf("writing %d attempts (one per scale, with the trim)  %8.1f ms\n", scales,
                    t.nsecsElapsed() / 1e6);
        d = QSqlDatabase();
        status::closeConnection("bench-state");
    }

    // The status list as the view and "status" open it: a fresh connection, then the list.
    std::vector<double> open, list, hist;
    int listed = 0, attempts = 0;
    // Each of the five rounds opens a fresh connection. "open" covers connecting plus reading the
    // list, and "list" subtracts the connection time measured just before. Only the medians and
    // the first round are printed.
    for (int round = 0; round < 5; ++round) {
        t.restart();
        QSqlDatabase d = status::openConnection("bench-read", path, app::DbSettings(), &error);
        const double connected = t.nsecsElapsed() / 1e6;
        QVector<status::ScaleStatus> out;
        if (!status::readStatus(d, &out, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        open.push_back(t.nsecsElapsed() / 1e6);
        list.push_back(t.nsecsElapsed() / 1e6 - connected);
        listed = out.size();
        t.restart();
        QVector<status::Attempt> h;
        // The key {round, 0, 1, round + 1} is the scale the fill made for I = round. For example,
        // round 1 gives branch 1, group 1, scale 2. Each round therefore reads the newest 200
        // attempts of a different existing scale.
        if (!status::readHistory(d, {round, 0, 1, round + 1}, 200, &h, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 2;
        }
        hist.push_back(t.nsecsElapsed() / 1e6);
        attempts = h.size();
        d = QSqlDatabase();
        status::closeConnection("bench-read");
    }
    // The first figure is reported apart from the median because the first round runs on cold
    // caches and connection state.
    std::printf(
        "status list of %d scales, connection included  first %8.1f ms, median %8.1f ms "
        "(target < 1000 ms: %s)\n",
        listed, open.front(), median(open), median(open) < 1000 ? "met" : "NOT met");
    std::printf("status list alone                               median %8.1f ms\n", median(list));
    std::printf("one scale's history, newest %d                  median %8.1f ms\n", attempts,
                median(hist));

    // The view as the window opens it: a fresh connection, the list, the first scale's history,
    // shown and painted.
    std::vector<double> shown;
    int viewRows = 0;
    // Each round builds the view inside its own block, so the view and the handle are destroyed
    // before the named connection is closed.
    for (int round = 0; round < 5; ++round) {
        t.restart();
        {
            QSqlDatabase d = status::openConnection("bench-view", path, app::DbSettings(), &error);
            if (!d.isOpen()) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 2;
            }
            TScaleStatusView view;
            view.resize(1200, 800);
            // The view is given the connection's name, not the handle. processEvents below lets
            // the show and paint events run before the timer is read.
            view.reload("bench-view");
            view.show();
            QApplication::processEvents();
            shown.push_back(t.nsecsElapsed() / 1e6);
            viewRows = int(view.scales().size());
        }
        status::closeConnection("bench-view");
    }
    std::printf(
        "status view of %d scales opened and painted     first %8.1f ms, median %8.1f ms "
        "(target < 1000 ms: %s)\n",
        viewRows, shown.front(), median(shown), median(shown) < 1000 ? "met" : "NOT met");
    // Where the list's time goes: its three statements alone.
    {
        QSqlDatabase d = status::openConnection("bench-parts", path, app::DbSettings(), &error);
        // Each statement runs forward-only and every row is stepped through, so the time includes
        // fetching. Its result is not checked: a failing statement prints 0 rows. %.60s cuts the
        // printed SQL to 60 characters.
        for (const char* sql :
             {"SELECT FIRST 1 PLUFORDEPT FROM VARPARAM",
              "SELECT SUBENO, DEPKODU, COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1 GROUP BY "
              "SUBENO, DEPKODU",
              "SELECT N.SUBENO, N.DEPKODU, N.GRUPKODU, N.MAKKODU, N.MAKTIPI, N.IP, N.PORT, "
              "N.DESCRIPTION, N.NOTWORK, S.LASTATTEMPT, S.LASTSUCCESS, S.LASTRESULT, S.LASTERROR, "
              "S.LASTERRORAT FROM NETPARAM N LEFT JOIN SCALESTATE S ON S.SUBENO = N.SUBENO AND "
              "S.DEPKODU = N.DEPKODU AND S.GRUPKODU = N.GRUPKODU AND S.MAKKODU = N.MAKKODU WHERE "
              "N.MAKKODU > 0 ORDER BY N.GRUPKODU, N.MAKKODU, N.SUBENO, N.DEPKODU"}) {
            t.restart();
            QSqlQuery q(d);
            q.setForwardOnly(true);
            q.exec(QString::fromLatin1(sql));
            int n = 0;
            while (q.next()) ++n;
            std::printf("  %6.1f ms  %5d rows  %.60s\n", t.nsecsElapsed() / 1e6, n, sql);
        }
        d = QSqlDatabase();
        status::closeConnection("bench-parts");
    }
    {
        // Times connecting, two writes of the same eight successful attempts, and closing, all on
        // one connection. The eight keys come from the fill formula for I = 0..7, so they all land
        // in group 1. Write errors are ignored here.
        t.restart();
        QSqlDatabase d = status::openConnection("bench-open", path, app::DbSettings(), &error);
        const double openMs = t.nsecsElapsed() / 1e6;
        QVector<status::Attempt> eight;
        for (int m = 0; m < 8; ++m) {
            status::Attempt a;
            a.scale = {m % 10, 0, m / 50 + 1, m % 50 + 1};
            a.operation = "plu";
            a.by = "auto";
            a.ok = true;
            eight << a;
        }
        t.restart();
        status::writeAttempts(d, eight, 100000, &error);
        const double noTrim = t.nsecsElapsed() / 1e6;
        t.restart();
        status::writeAttempts(d, eight, 90, &error);
        const double trim = t.nsecsElapsed() / 1e6;
        t.restart();
        d = QSqlDatabase();
        status::closeConnection("bench-open");
        std::printf(
            "8 attempts: connect %.1f ms, write without trim %.1f ms, with trim %.1f ms, "
            "close %.1f ms\n",
            openMs, noTrim, trim, t.nsecsElapsed() / 1e6);
    }

    // A run of 8 Astra XT scales with the protocol's pauses, then its history written as the
    // store's sending writes it (own connection, commit, trim) on the long history above.
    std::vector<std::unique_ptr<scalesim::SimAstraXT>> sims;
    QSqlDatabase d = status::openConnection("bench-run", path, app::DbSettings(), &error);
    d.transaction();
    run(d, "DELETE FROM PLUTABLE WHERE SUBENO = 1");
    run(d, "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')");
    run(d, "UPDATE NETPARAM SET NOTWORK = 1 WHERE SUBENO = 1");
    for (int m = 1; m <= 8; ++m) {
        sims.push_back(std::make_unique<scalesim::SimAstraXT>());
        const QString ip = QStringLiteral("127.0.24.%1").arg(100 + m);
        if (!sims.back()->start(ip, 50021)) {
            std::fprintf(stderr, "cannot listen on %s\n", qPrintable(ip));
            return 2;
        }
        run(d, QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, "
                              "IP, PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 900, %1, 3, "
                              "'%2', 50021, 'Bench %1', 0, 0)")
                   .arg(m)
                   .arg(ip));
    }
    // PLUS changed PLUs (RECCHANGED = 1) in branch 1, department 1, for the runs below to send.
    run(d, QStringLiteral(
               "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN INSERT INTO "
               "PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, FIXWEIGHT, TARE, "
               "SHELF_LIFE, WEIGHT_MODE, RECCHANGED, SELECTED, BARTYPE, POSCODE, ARTICLEFNT1, "
               "POSBARKOD) VALUES (1, 1, :I + 1, 'Urun ' || :I, 2000000 + :I, 12.5, 0, 0, 5, 0, "
               "1, 0, 1, 7, 3, 1000000 + :I); I = I + 1; END END")
               .arg(plus));
    d.commit();
    d = QSqlDatabase();
    status::closeConnection("bench-run");

    // The data module is opened only after the setup connection was committed and closed.
    TKoraDM dm(path, app::DbSettings());
    if (!dm.open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    KoraContext ctx;
    ctx.KoraDM = &dm;
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.AutoMode = true;
    // Rounds with and without the history, in turn: the transfer, its attempts handed to the
    // history's writer, the run's own commit (with the writer's commit going on beside it), and
    // then what the program's end (or the status view's refresh) waits for the writer.
    std::vector<double> runs, plainCommit, handOver, commitBeside, endWait;
    int received = 0, written = 0;
    bool allSent = true;
    // Odd rounds write the history and even rounds do not, giving five rounds of each. No
    // simulator recording is cleared between rounds.
    for (int round = 0; round < 10; ++round) {
        const bool history = round % 2 == 1;
        TTrnAstraXT x(ctx, settings, nullptr, nullptr);
        t.restart();
        // RunSend is evaluated before the && so every round still runs after a failure, while
        // allSent remembers any failure.
        allSent = x.RunSend() && allSent;
        runs.push_back(t.nsecsElapsed() / 1e6);
        const QVector<status::Attempt> done = scaleattempts::ofTransfer(x, "plu", "auto");
        written = done.size();
        if (history) {
            t.restart();
            // Only the hand-over to the writer is timed here. Waiting for the writer is timed
            // apart by flush below.
            scaleattempts::record(dm, done);
            handOver.push_back(t.nsecsElapsed() / 1e6);
        }
        t.restart();
        dm.commit();
        (history ? commitBeside : plainCommit).push_back(t.nsecsElapsed() / 1e6);
        if (history) {
            t.restart();
            // flush returning false aborts the bench with exit code 2.
            if (!scaleattempts::flush()) return 2;
            endWait.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    for (auto& s : sims) received += s->pluRecords().size();
    // The run's cost is the median transfer plus the median plain commit.
    const double run = median(runs) + median(plainCommit);
    // For example, with a hand-over of 0.05 ms, a commit beside the writer of 12 ms and a plain
    // commit of 10 ms, the history adds 2.05 ms. Against a 5000 ms run that is 0.04 %, under the 2
    // % target, which would allow up to 100 ms.
    const double added = median(handOver) + median(commitBeside) - median(plainCommit);
    std::printf("10 runs of 8 Astra XT scales, %d PLUs each (%d records received)%s\n", plus,
                received, allSent ? "" : "  RUN FAILED");
    std::printf("  transfer median %8.1f ms, its commit median %6.1f ms: the run %8.1f ms\n",
                median(runs), median(plainCommit), run);
    std::printf(
        "  with its history (%d attempts): handed over %.2f ms, commit beside the writer %.1f "
        "ms\n",
        written, median(handOver), median(commitBeside));
    // Sorting happens after the medians were taken and only serves the printed spread; median
    // sorts its own copy anyway.
    std::sort(runs.begin(), runs.end());
    std::printf(
        "history adds to the run (hand-over + commit beside the writer - plain commit; the "
        "transfers alone spread over %.1f .. %.1f ms)  %8.1f ms = %.2f %% (target < 2 %%: %s)\n",
        runs.front(), runs.back(), added, 100.0 * added / run,
        added < run * 0.02 ? "met" : "NOT met");
    std::printf(
        "the program's end (or the status view's refresh) then waits for the writer  median "
        "%.1f ms = %.2f %% of the run\n",
        median(endWait), 100.0 * median(endWait) / run);
    return 0;
}
