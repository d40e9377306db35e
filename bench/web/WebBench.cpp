// tarvik-web over a chain of 1,000 scales in 50 branches: 100 requests of "/" and of
// "/api/status" in a row, each on a connection of its own; median and worst latency. Then one
// scale with a long history (its page and JSON), and, with a password set, an authenticated
// client's latency while four clients on other addresses guess the password.
//   bench_web [scales [hours [attempts]]]   (defaults 1000 scales, 24 hourly attempts each,
//                                            100000 attempts on the long-history scale)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include "bench/common/BenchSupport.h"
#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/web/RawHttp.h"
#include "tests/web/WebProgram.h"
#include "web/WebAccess.h"

namespace {

// Scales are spread over this many branches. Each branch's group code equals its branch number, so
// group codes run from 1 to 50 at most.
constexpr int kBranches = 50;
// Because fill never gives a group code above kBranches, this group never clashes with a filled
// scale.
constexpr int kLongGroup = 999;  // the scale with the long history: group 999, machine 1

// Fills the database in two passes: first branches, scales and changed PLUs through a plain
// connection, then the status history through status::openConnection. It returns false at the
// first failed insert or write, and prints the history error to stderr.
bool fill(const QString& path, int scales, int hours) {
    QSqlDatabase d = openBenchDatabase(path, "bench-fill");
    QSqlQuery q(d);
    q.prepare("INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (?, ?)");
    for (int b = 1; b <= kBranches; ++b) {
        q.bindValue(0, b);
        q.bindValue(1, QString("Şube %1 Çarşı").arg(b));
        if (!q.exec()) return false;
    }
    // Share per branch, rounded up: 1000 scales give 20 and 1001 give 21. In the second case
    // scales fill only 48 branches.
    const int perBranch = (scales + kBranches - 1) / kBranches;
    const int types[] = {0, 1, 3, 6, 7};
    q.prepare(
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
        "DESCRIPTION, NOTWORK, NOTSEND) VALUES (?, 0, ?, ?, ?, ?, 50021, ?, 0, 0)");
    for (int i = 0; i < scales; ++i) {
        // Scale i sits in branch 1 + i / perBranch as machine 1 + i % perBranch. With 20 per
        // branch, i = 45 is branch 3, machine 6, address 10.3.0.6.
        const int b = 1 + i / perBranch;
        q.bindValue(0, b);
        q.bindValue(1, b);
        q.bindValue(2, 1 + i % perBranch);
        q.bindValue(3, types[i % 5]);
        q.bindValue(4, QString("10.%1.0.%2").arg(b).arg(1 + i % perBranch));
        q.bindValue(5, QString("Reyon %1 <%2>").arg(i % perBranch).arg(i));
        if (!q.exec()) return false;
    }
    // Changed PLUs waiting in every branch.
    q.prepare(
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, RECCHANGED) "
        "VALUES (?, 1, ?, 'Ürün', 1)");
    // 1 + p % kBranches spreads the 20000 PLUs evenly, 400 in each of the 50 branches.
    for (int p = 1; p <= 20000; ++p) {
        q.bindValue(0, 1 + p % kBranches);
        q.bindValue(1, p);
        if (!q.exec()) return false;
    }
    // Commits the inserts, then drops this handle so that removeDatabase finds the connection no
    // longer in use.
    d.commit();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase("bench-fill");

    // Hourly attempts; one scale in 20 failed its last one.
    QString error;
    QSqlDatabase c = status::openConnection("bench-history", path, app::DbSettings(), &error);
    if (!c.isValid()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return false;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The round for h is stamped h hours before now, so the oldest round is written first and the
    // latest (h = 1) last.
    for (int h = hours; h >= 1; --h) {
        QVector<status::Attempt> round;
        for (int i = 0; i < scales; ++i) {
            status::Attempt a;
            a.scale.branch = 1 + i / perBranch;
            a.scale.group = a.scale.branch;
            a.scale.machine = 1 + i % perBranch;
            a.at = now.addSecs(-3600 * h);
            a.operation = status::kPlu;
            a.by = status::kByAuto;
            a.toSend = 400;
            // Only the latest round fails, and only for i % 20 == 7 (i = 7, 27, 47 ...). So one
            // scale in 20 shows a failed last attempt, with 12 of 400 acknowledged.
            a.ok = !(h == 1 && i % 20 == 7);
            a.acked = a.ok ? 400 : 12;
            if (!a.ok)
                a.error = QString("Terazi cevap vermedi (10.%1.0.%2)")
                              .arg(a.scale.branch)
                              .arg(a.scale.machine);
            round.push_back(a);
        }
        // A whole round goes in one call, and a failed call ends the fill.
        if (!status::writeAttempts(c, round, 90, &error, now)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return false;
        }
    }
    c = QSqlDatabase();
    status::closeConnection("bench-history");
    return true;
}

// One more scale in branch 1 with `attempts` attempts a minute apart, newest a minute ago.
bool fillLongHistory(const QString& path, int attempts) {
    {
        // The scale row goes in through a scoped connection. Its handles end with the block, so
        // removeDatabase below can drop the connection.
        QSqlDatabase d = openBenchDatabase(path, "bench-long");
        QSqlQuery q(d);
        if (!q.exec(QString("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, "
                            "IP, PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, %1, 1, 3, "
                            "'10.99.0.1', 50021, 'Uzun geçmiş', 0, 0)")
                        .arg(kLongGroup)))
            return false;
        d.commit();
        q = QSqlQuery();
        d = QSqlDatabase();
    }
    QSqlDatabase::removeDatabase("bench-long");
    QString error;
    QSqlDatabase c = status::openConnection("bench-long-history", path, app::DbSettings(), &error);
    if (!c.isValid()) return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    bool ok = true;
    // Attempts are written in chunks of 10000: 100000 attempts take ten calls, and 25000 take
    // three, the last holding 5000. A failed chunk ends the loop.
    for (int done = 0; ok && done < attempts; done += 10000) {
        QVector<status::Attempt> chunk;
        for (int i = done; i < std::min(attempts, done + 10000); ++i) {
            status::Attempt a;
            a.scale.branch = 1;
            a.scale.group = kLongGroup;
            a.scale.machine = 1;
            // i = attempts - 1 is stamped 60 s before now and i = 0 is stamped `attempts` minutes
            // before now, a minute apart each.
            a.at = now.addSecs(-60 * (attempts - i));
            a.operation = status::kPlu;
            a.by = status::kByAuto;
            a.toSend = 400;
            // Every seventh attempt fails (i = 3, 10, 17 ...), with 17 of 400 acknowledged.
            a.ok = i % 7 != 3;
            a.acked = a.ok ? 400 : 17;
            if (!a.ok) a.error = "Terazi cevap vermedi (10.99.0.1)";
            chunk.push_back(a);
        }
        ok = status::writeAttempts(c, chunk, 0, &error, now);
    }
    if (!ok) std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
    c = QSqlDatabase();
    status::closeConnection("bench-long-history");
    return ok;
}

// Result of one measure run: median and worst latency in milliseconds, the body size of the last
// reply, the number of replies other than 200, and the number of requests made.
struct Figures {
    double median = 0, worst = 0;
    qint64 bytes = 0;
    int failures = 0;
    int count = 0;
};

// Sends requests one at a time through httpRequest and times each in milliseconds. It makes at
// least `requests` requests and, when atLeastMs is set, keeps going until that much time has
// passed.
Figures measure(quint16 port, const QByteArray& target, int requests,
                const QByteArray& authorization = QByteArray(), int atLeastMs = 0) {
    QVector<double> ms;
    Figures f;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < requests || all.elapsed() < atLeastMs; ++i) {
        QElapsedTimer t;
        t.start();
        const HttpReply r = httpRequest(port, target, authorization);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (r.status != 200) ++f.failures;
        // Overwritten on every request, so bytes ends as the size of the last body.
        f.bytes = r.body.size();
    }
    std::sort(ms.begin(), ms.end());
    // An even count takes the mean of the two middle samples: with 100 samples, the mean of ms[49]
    // and ms[50]; with 101, ms[50] alone.
    f.median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    // The list is sorted, so its last sample is the slowest.
    f.worst = ms.last();
    f.count = ms.size();
    return f;
}

void print(const char* what, const Figures& f, int = 0) {
    // The target is padded to 28 columns so that the figures of every row line up.
    std::printf(
        "bench_web:   %d x GET %-28s median %8.2f ms  worst %8.2f ms  (%lld bytes, %d not 200)\n",
        f.count, what, f.median, f.worst, f.bytes, f.failures);
}

// Requests one after another on one kept-alive connection for `ms`: answers per second.
double keepAliveRate(quint16 port, const QByteArray& target, int ms) {
    const int fd = rawhttp::connectTo(port);
    if (fd < 0) return 0;
    // An HTTP/1.1 request with no Connection header, so the server may keep the connection open
    // for the next request.
    const QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: x\r\n\r\n";
    // Lives across the whole loop and is handed to every readReply call on this connection.
    QByteArray pending;
    long answers = 0;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (!rawhttp::sendAll(fd, request)) break;
        const rawhttp::Reply r = rawhttp::readReply(fd, &pending);
        // A reply with no status, or a closed connection, ends the run; answers counts only the
        // replies before that.
        if (r.status == 0 || r.closed) break;
        ++answers;
    }
    ::close(fd);
    // Rate per second: 4500 answers in 3000 ms give 1500. The max keeps the divisor at 1 ms or
    // more.
    return answers * 1000.0 / std::max<qint64>(1, t.elapsed());
}

// Four clients sending wrong passwords as fast as they are answered, each from an address of
// its own (127.0.0.2-5), or from a new address for every guess (so that no limit per address
// ever stops the derivations).
struct Guessers {
    // stop is set by the destructor and read by all four threads. The counters are atomic because
    // main reads them while the threads still run.
    std::atomic<bool> stop{false};
    std::atomic<long> answers{0};
    std::atomic<long> refused429{0};
    std::vector<std::thread> threads;
    // The threads start in the constructor, so guessing is already under way when the caller
    // begins measuring.
    Guessers(quint16 port, bool rotate) {
        for (int g = 0; g < 4; ++g)
            threads.emplace_back([this, port, g, rotate] {
                QByteArray from = "127.0.0." + QByteArray::number(2 + g);
                const QByteArray request =
                    "GET /api/status HTTP/1.1\r\nHost: x\r\nAuthorization: " +
                    basicAuth("merkez:yanlis" + QByteArray::number(g)) + "\r\n\r\n";
                for (int n = 0; !stop; ++n) {
                    if (rotate)
                        from = "127." + QByteArray::number(10 + g) + '.' +
                               QByteArray::number(n / 250 % 250) + '.' +
                               QByteArray::number(1 + n % 250);
                    const rawhttp::Reply r = rawhttp::exchange(port, request, from.constData());
                    // Any reply with a status counts as an answer; 429 replies are also counted on
                    // their own.
                    if (r.status) ++answers;
                    if (r.status == 429) ++refused429;
                }
            });
    }
    // Sets stop and joins every thread, so no thread outlives the object whose counters it
    // updates.
    ~Guessers() {
        stop = true;
        for (auto& t : threads) t.join();
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Each argument is read with atoi and raised to at least 1; a missing argument takes its
    // default.
    const int scales = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int hours = argc > 2 ? std::max(1, atoi(argv[2])) : 24;
    const int longAttempts = argc > 3 ? std::max(1, atoi(argv[3])) : 100000;
    // A TARVIK_BIN set by the caller is kept; otherwise it points at this executable's folder.
    if (qEnvironmentVariableIsEmpty("TARVIK_BIN"))
        qputenv("TARVIK_BIN", QCoreApplication::applicationDirPath().toLocal8Bit());

    QTemporaryDir dir;
    // 0x7777 sets every read, write and execute flag of QFileDevice::Permissions on the temporary
    // folder.
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString home = dir.path() + "/";
    if (!createBenchDatabase(home + "Olvado.GDB")) return 1;
    QElapsedTimer t;
    t.start();
    if (!fill(home + "Olvado.GDB", scales, hours) ||
        !fillLongHistory(home + "Olvado.GDB", longAttempts)) {
        std::fprintf(stderr, "bench_web: could not fill the database\n");
        return 1;
    }
    std::printf(
        "bench_web: %d scales in %d branches, %d hourly attempts each (%d history rows), "
        "and scale %d/1 with %d attempts; filled in %.1f s\n",
        scales, kBranches, hours, scales * hours, kLongGroup, longAttempts, t.elapsed() / 1000.0);

    // As installed (one read serves the requests of a few seconds), then reading the database
    // for every request.
    for (const int cache : {-1, 0}) {
        QFile ini(home + "Tarvik.ini");
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        if (cache >= 0) ini.write(QString("[Web]\nCacheSeconds=%1\n").arg(cache).toUtf8());
        ini.close();
        // Started only after Tarvik.ini has been written for this setting.
        WebProgram web;
        if (!web.start(home)) {
            std::fprintf(stderr, "bench_web: tarvik-web did not start: %s\n",
                         web.errors.toLocal8Bit().constData());
            return 1;
        }
        std::printf("bench_web: %s\n", cache < 0 ? "[Web] CacheSeconds= default (5 s)"
                                                 : "[Web] CacheSeconds=0 (a read per request)");
        // The first request is not timed, so opening the database stays out of the figures.
        httpRequest(web.port, "/");  // the first connection to the database
        for (const QByteArray& target : {QByteArray("/"), QByteArray("/api/status")}) {
            print(target.constData(), measure(web.port, target, 100), 100);
        }
        std::printf(
            "bench_web:   keep-alive, one connection: %.0f answers/s of a 404 page, "
            "%.0f of \"/scales/1/1\"\n",
            keepAliveRate(web.port, "/nope", 3000), keepAliveRate(web.port, "/scales/1/1", 3000));
        for (const QByteArray& target :
             {"/scales/" + QByteArray::number(kLongGroup) + "/1",
              "/api/scales/" + QByteArray::number(kLongGroup) + "/1/history"})
            print(target.constData(), measure(web.port, target, 20), 20);
    }

    // With a password: an authenticated client (its credentials checked once) alone, then while
    // four clients on other addresses guess.
    {
        QFile ini(home + "Tarvik.ini");
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        // Only the hash goes into Tarvik.ini; the authenticated client below sends the plain
        // password.
        ini.write("[Web]\nUser=merkez\nPasswordHash=" +
                  WebAccess::hashPassword("Doğru parola 1").toUtf8() + "\n");
        ini.close();
        WebProgram web;
        if (!web.start(home)) {
            std::fprintf(stderr, "bench_web: tarvik-web did not start: %s\n",
                         web.errors.toLocal8Bit().constData());
            return 1;
        }
        const QByteArray auth = basicAuth("merkez:Doğru parola 1");
        std::printf("bench_web: [Web] PasswordHash= set (100000 iterations)\n");
        // An untimed request with the right credentials, made before the figures taken alone.
        httpRequest(web.port, "/", auth);
        print("/api/status (alone)", measure(web.port, "/api/status", 100, auth), 100);
        // In the first round each guesser keeps one address; in the second, every guess comes from
        // a new address.
        for (const bool rotate : {false, true}) {
            Guessers guessers(web.port, rotate);
            QElapsedTimer g;
            g.start();
            // At least 100 requests and at least 10 s, so the timing spans a stretch of guessing
            // load.
            const Figures f = measure(web.port, "/api/status", 100, auth, 10000);
            print(rotate ? "/api/status (4 guessing, new address each time)"
                         : "/api/status (4 guessing, an address each)",
                  f, 100);
            // Read while the threads still run; they stop when guessers leaves scope at the end of
            // the iteration.
            std::printf("bench_web:   the guessers got %ld answers (%ld of them 429) in %.1f s\n",
                        guessers.answers.load(), guessers.refused429.load(), g.elapsed() / 1000.0);
        }
    }
    // The targets are only printed; the exit code is 0 whatever the figures.
    std::printf("bench_web: target: median < 50 ms, worst < 200 ms\n");
    return 0;
}
