// Sends N PLUs to 1, 8 and 40 simulated network scales of each family (Astra XT, AC/BC 4000,
// ACLAS) on loopback, with the protocol's pauses really slept, and prints the wall time of each
// sending next to the one-scale time of the same run, with the peak memory and the threads.
// bench_transfer_parallel [PLUS] [PARALLEL] [FAMILY] [ACLAS_ANSWER_MS]   (defaults 2000, and 0:
// [Sending] Parallel= of Tarvik.ini, 16 without one; FAMILY xt, acbc or aclas serves that family
// alone, "all" every family; the simulated ACLAS scales answer ACLAS_ANSWER_MS after each
// datagram, default 0: over loopback a lone ACLAS scale then waits for nothing and the run is
// bound by the processor, which the simulated scales share)
// bench_transfer_parallel chain [BRANCHES] [PLUS]   (defaults 50 and 2000): the staging files of
// every branch of a chain (each branch's PLUs read by its own query and written out) against one
// plain SELECT that fetches as many rows, each the best of three rounds.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/common/BenchSupport.h"
#include "data/TKoraDM.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"

namespace {

// Branch 1 has one scale, branch 2 eight, branch 3 forty: scale numbers 1, 2-9, 10-49.
constexpr int kBranches[3] = {1, 8, 40};
// 1 + 8 + 40: every scale number from 1 to 49 belongs to exactly one branch.
constexpr int kScales = 49;
// One port per family, indexed like every other per-family array here: 0 for TTrnAstraXT, 1 for
// TTrnAcBc4000, 2 for TTrnAClas.
constexpr quint16 kPorts[3] = {50021, 50024, 50026};

// Gives family 0..2 the third octet 60..62 and scale m the last octet; for example, family 2,
// scale 10 gives 127.0.62.10. Scales of one family therefore differ by address and share the
// family's port.
QString scaleAddress(int family, int m) {
    return QStringLiteral("127.0.%1.%2").arg(60 + family).arg(m);
}

// m = 1 gives branch 1, m = 2..9 gives branch 2, and m = 10..49 gives branch 3.
int branchOf(int m) {
    return m == 1 ? 1 : m <= 9 ? 2 : 3;
}

// PLUS changed PLUs in each of branches 1 .. BRANCHES, department 1, through the query `q`.
bool addPlus(QSqlQuery& q, int branches, int plus) {
    // Prepared once and bound per row. PLUKODU repeats from 1 in every branch, and the price
    // varies as 12.5 + i mod 100, so i = 150 gives 62.5. The function returns false at the first
    // failing insert, leaving the remaining rows unwritten.
    q.prepare(
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, FIXWEIGHT, "
        "TARE, SHELF_LIFE, WEIGHT_MODE, RECCHANGED, SELECTED, BARTYPE, POSCODE, ARTICLEFNT1, "
        "POSBARKOD) VALUES (?, 1, ?, ?, ?, ?, 0, 0, 5, 0, 1, 0, 1, 7, 3, ?)");
    for (int b = 1; b <= branches; ++b)
        for (int i = 1; i <= plus; ++i) {
            q.bindValue(0, b);
            q.bindValue(1, i);
            q.bindValue(2, QStringLiteral("Ürün adı %1 şeftali").arg(i));
            q.bindValue(3, QString::number(2000000 + i));
            q.bindValue(4, 12.5 + i % 100);
            q.bindValue(5, qint64(1000000 + i));
            if (!q.exec()) return false;
        }
    return true;
}

// Writes 3 × 49 = 147 network scales, with GRUPKODU equal to the family index, so each family
// forms its own group. types[fam] goes into MAKTIPI. The SUBETANIM and NETPARAM inserts are not
// checked; only the PLU inserts can make fill fail.
bool fill(const QString& path, int plus) {
    QSqlDatabase d = openBenchDatabase(path, "fill");
    if (!d.isOpen()) return false;
    QSqlQuery q(d);
    const int types[3] = {3, 0, 6};
    for (int b = 1; b <= 3; ++b)
        q.exec(QStringLiteral("INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (%1, 'Şube %1')")
                   .arg(b));
    for (int fam = 0; fam < 3; ++fam)
        for (int m = 1; m <= kScales; ++m)
            q.exec(QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, "
                                  "MAKTIPI, IP, PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (%1, "
                                  "0, %2, %3, %4, '%5', %6, 'Tartı %3', 0, 0)")
                       .arg(branchOf(m))
                       .arg(fam)
                       .arg(m)
                       .arg(types[fam])
                       .arg(scaleAddress(fam, m))
                       .arg(kPorts[fam]));
    if (!addPlus(q, 3, plus)) return false;
    d.commit();
    d.close();
    return true;
}

// Reads the Threads: line of /proc/self/status. For example, "Threads:\t12" becomes "\t12" after
// the first 8 characters and 12 after trimming. It returns 0 where the file or the line is
// missing.
int threadCount() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Threads:")) return line.mid(8).trimmed().toInt();
    return 0;
}

// The highest thread count seen while `run` runs.
int peakThreads(const std::function<void()>& run) {
    // The starting count is read before the sampler exists. The sampler's own thread is counted in
    // every later sample. Threads that live less than the 5 ms between samples can be missed.
    std::atomic<bool> done{false};
    std::atomic<int> peak{threadCount()};
    std::thread sampler([&] {
        while (!done) {
            peak = std::max(peak.load(), threadCount());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    run();
    // done is set only after run returns, so join waits for at most one more sample and sleep.
    done = true;
    sampler.join();
    return peak;
}

// Builds one transfer for a single branch with the given Parallel value and overrides its scale
// port with the family's port before sending.
template <class Transfer>
bool runBranch(const KoraContext& ctx, int branch, int parallel, quint16 port) {
    TransferSettings settings;
    settings.BranchNo = branch;
    settings.AutoMode = true;
    settings.Parallel = parallel;
    Transfer t(ctx, settings, nullptr, nullptr);
    t.ScalePort = port;
    return t.RunSend();
}

}  // namespace

// Chain mode uses a separate database holding BRANCHES branch definitions, each with PLUS PLUs,
// and no network scales. Only staging files are written; nothing is sent.
int chain(int branches, int plus) {
    QTemporaryDir dir;
    qputenv("TARVIK_HOME", dir.path().toLocal8Bit());
    const QString path = dir.path() + "/Olvado.GDB";
    if (!createBenchDatabase(path)) return 2;
    {
        QSqlDatabase d = openBenchDatabase(path, "fill");
        QSqlQuery q(d);
        q.prepare("INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (?, 'Şube')");
        for (int b = 1; b <= branches; ++b) {
            q.bindValue(0, b);
            q.exec();
        }
        if (!addPlus(q, branches, plus)) return 2;
        d.commit();
        d.close();
    }
    // The "fill" handle went out of scope with its block, so the connection can be removed here
    // with no copy still alive.
    QSqlDatabase::removeDatabase("fill");
    TKoraDM dm(path, app::DbSettings());
    QString error;
    if (!dm.open(&error)) return 2;
    KoraContext ctx;
    ctx.KoraDM = &dm;
    TransferSettings settings;
    settings.AutoMode = true;
    // One transfer object serves every branch; only CurrentBranch is switched before each
    // WritePluFile.
    TTrnAstraXT t(ctx, settings, nullptr, nullptr);
    // Each round the plain SELECT, then the staging files; the best of the rounds is compared,
    // as the machine's other work only ever adds to a time.
    constexpr int kRounds = 3;
    // -1 marks "no round yet", so the first round's times always become the best.
    qint64 selectMs = -1, filesMs = -1, rows = 0;
    int written = 0;
    std::printf("chain: %d branches x %d PLUs\n", branches, plus);
    for (int round = 1; round <= kRounds; ++round) {
        QElapsedTimer wall;
        wall.start();
        rows = 0;
        {
            // The plain SELECT runs on the data module's connection named by
            // transParamConnection(), forward-only, counting every row.
            QSqlQuery q(QSqlDatabase::database(dm.transParamConnection()));
            q.setForwardOnly(true);
            q.exec("SELECT * FROM PLUTABLE");
            while (q.next()) ++rows;
        }
        const qint64 s = wall.elapsed();
        written = 0;
        wall.restart();
        for (int b = 1; b <= branches; ++b) {
            t.CurrentBranch = b;
            written += t.WritePluFile();
        }
        const qint64 f = wall.elapsed();
        std::printf("  round %d: SELECT %lld ms, staging files %lld ms\n", round,
                    static_cast<long long>(s), static_cast<long long>(f));
        if (selectMs < 0 || s < selectMs) selectMs = s;
        if (filesMs < 0 || f < filesMs) filesMs = f;
    }
    // For example, files taking 300 ms against a SELECT of 200 ms give x1.50, which meets the
    // target. A best SELECT of 0 ms prints a ratio of 0.
    const double ratio = selectMs > 0 ? double(filesMs) / double(selectMs) : 0;
    std::printf("  one plain SELECT of every row   %8lld ms  (%lld rows, best of %d)\n",
                static_cast<long long>(selectMs), static_cast<long long>(rows), kRounds);
    std::printf(
        "  staging files, branch by branch %8lld ms  (%d records, best of %d)  x%.2f (target <= "
        "2.0: %s)  peak RSS %ld KB\n",
        static_cast<long long>(filesMs), written, kRounds, ratio, ratio <= 2.0 ? "met" : "NOT met",
        peakRssKb());
    // The exit code is 0 only if the files of the last round hold every PLU, for example 50 × 2000
    // = 100000 records.
    return written == branches * plus ? 0 : 1;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qputenv("TARVIK_UNATTENDED", "1");
    // "chain" as the first argument switches mode, and the remaining arguments are then read as
    // BRANCHES and PLUS.
    if (argc > 1 && QByteArray(argv[1]) == "chain")
        return chain(argc > 2 ? atoi(argv[2]) : 50, argc > 3 ? atoi(argv[3]) : 2000);
    const int plus = argc > 1 ? atoi(argv[1]) : 2000;
    const int parallel = argc > 2 ? atoi(argv[2]) : 0;
    // A third argument serves that family alone: xt, acbc or aclas.
    QByteArray only = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    // "all" is turned into the empty key, which the family loop treats as "every family".
    if (only == "all") only.clear();
    const int aclasAnswerMs = argc > 4 ? atoi(argv[4]) : 0;

    QTemporaryDir dir;
    qputenv("TARVIK_HOME", dir.path().toLocal8Bit());
    const QString path = dir.path() + "/Olvado.GDB";
    if (!createBenchDatabase(path) || !fill(path, plus)) {
        std::fprintf(stderr, "cannot fill the database\n");
        return 2;
    }
    QSqlDatabase::removeDatabase("fill");

    std::vector<std::unique_ptr<scalesim::SimAstraXT>> xt;
    std::vector<std::unique_ptr<scalesim::SimAcBc4000>> acbc;
    std::vector<std::unique_ptr<scalesim::SimAClas>> aclas;
    // Three simulators per scale number, one for each family, each on its own address and the
    // family's port. Any one that cannot listen stops the bench with exit code 2.
    for (int m = 1; m <= kScales; ++m) {
        xt.push_back(std::make_unique<scalesim::SimAstraXT>());
        acbc.push_back(std::make_unique<scalesim::SimAcBc4000>());
        aclas.push_back(std::make_unique<scalesim::SimAClas>());
        if (!xt.back()->start(scaleAddress(0, m), kPorts[0]) ||
            !acbc.back()->start(scaleAddress(1, m), kPorts[1]) ||
            !aclas.back()->start(scaleAddress(2, m), kPorts[2])) {
            std::fprintf(stderr, "cannot listen on the loopback addresses 127.0.60-62.x\n");
            return 2;
        }
        aclas.back()->setAnswerDelay(aclasAnswerMs);
    }
    TKoraDM dm(path, app::DbSettings());
    QString error;
    if (!dm.open(&error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 2;
    }
    KoraContext ctx;
    ctx.KoraDM = &dm;

    // Counts, in each datagram whose first byte is 0x0B, the 64-byte slots starting at offset 3
    // that are not all zero bytes; a trailing part shorter than 64 bytes is skipped. For example,
    // 3 + 4 × 64 = 259 bytes with one all-zero slot count as 3.
    auto aclasPlus = [](const scalesim::SimAClas& s) {
        int n = 0;
        for (const QByteArray& d : s.datagrams())
            if (!d.isEmpty() && d[0] == 0x0B)
                for (int o = 3; o + 64 <= d.size(); o += 64)
                    if (d.mid(o, 64) != QByteArray(64, '\0')) ++n;
        return n;
    };
    // Both tables are indexed by family. received takes the 1-based scale number, hence the m - 1.
    const std::function<int(int)> received[3] = {
        [&](int m) { return int(xt[m - 1]->pluRecords().size()); },
        [&](int m) { return int(acbc[m - 1]->records().size()); },
        [&](int m) { return aclasPlus(*aclas[m - 1]); }};
    const std::function<bool(int)> run[3] = {
        [&](int b) { return runBranch<TTrnAstraXT>(ctx, b, parallel, kPorts[0]); },
        [&](int b) { return runBranch<TTrnAcBc4000>(ctx, b, parallel, kPorts[1]); },
        [&](int b) { return runBranch<TTrnAClas>(ctx, b, parallel, kPorts[2]); }};
    // The QByteArray is kept in a variable because names stores only its constData pointer, which
    // must stay valid while names is used.
    const QByteArray aclasName = aclasAnswerMs > 0 ? QByteArray("ACLAS (answers after ") +
                                                         QByteArray::number(aclasAnswerMs) + " ms)"
                                                   : QByteArray("ACLAS");
    const char* names[3] = {"Astra XT", "AC/BC 4000", aclasName.constData()};

    std::printf("%d PLUs a scale, %s connections at once, pauses slept\n", plus,
                parallel > 0 ? qPrintable(QString::number(parallel)) : "default (16)");
    int failures = 0;
    const char* keys[3] = {"xt", "acbc", "aclas"};
    for (int fam = 0; fam < 3; ++fam) {
        if (!only.isEmpty() && only != keys[fam]) continue;
        std::printf("%s\n", names[fam]);
        qint64 oneMs = 0;
        // Branch 1 is run first, so oneMs holds the same family's one-scale time before the 8- and
        // 40-scale branches are compared with it.
        for (int b = 1; b <= 3; ++b) {
            const int threadsBefore = threadCount();
            bool ok = false;
            qint64 ms = 0;
            // The wall time is taken inside the sampled function, so starting and joining the
            // sampler stay out of ms.
            const int peak = peakThreads([&] {
                QElapsedTimer wall;
                wall.start();
                ok = run[fam](b);
                ms = wall.elapsed();
            });
            int got = 0, scales = 0;
            // Recordings are never cleared, but each branch has its own scales, so summing only
            // this branch's scales counts only this sending.
            for (int m = 1; m <= kScales; ++m)
                if (branchOf(m) == b) {
                    got += received[fam](m);
                    ++scales;
                }
            if (b == 1) oneMs = ms;
            // A sending counts as whole only if RunSend succeeded and every scale of the branch
            // received exactly PLUS records.
            const bool whole = ok && got == plus * scales;
            if (!whole) ++failures;
            const double ratio = oneMs > 0 ? double(ms) / double(oneMs) : 0;
            // One scale is its own baseline and prints "-". Up to 8 scales allow x1.3 and more
            // allow x1.5: for example, 40 scales in 9000 ms against 6500 ms for one scale gives
            // x1.38, which is met.
            const double target = scales == 1 ? 1.0 : scales <= 8 ? 1.3 : 1.5;
            std::printf(
                "  %2d scale(s): %7lld ms  x%5.2f of one scale (target <= %.1f: %s)  records "
                "%d/%d%s  threads %d -> peak %d  peak RSS %ld KB\n",
                scales, static_cast<long long>(ms), ratio, target,
                scales == 1       ? "-"
                : ratio <= target ? "met"
                                  : "NOT met",
                got, plus * scales, whole ? "" : "  RUN FAILED", threadsBefore, peak, peakRssKb());
        }
    }
    // Exits with 1 if any branch of any family that was run failed.
    return failures == 0 ? 0 : 1;
}
