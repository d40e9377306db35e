// Opens every table of a database holding N PLU rows through the data module and walks the PLU
// table, next to a plain SELECT fetch of the same rows through the same driver.
// bench_open_tables [ROWS]   (default 100000)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/common/BenchSupport.h"
#include "data/DatabaseFile.h"
#include "data/TKoraDM.h"

namespace {

// The connection is committed and closed here; main removes it by name once this handle has gone
// out of scope.
void fill(const QString& path, int rows) {
    QSqlDatabase d = openBenchDatabase(path, "fill");
    insertBenchPlus(d, rows, QStringLiteral("Ürün adı %1 şeftali"));
    d.commit();
    d.close();
}

double plainFetch(const QString& path) {
    QElapsedTimer t;
    t.start();
    double sink = 0;
    {
        QSqlDatabase d = openBenchDatabase(path, "plain");
        QSqlQuery q(d);
        // Forward-only lets the driver drop each row once it has been read, instead of keeping all
        // rows for scrolling back.
        q.setForwardOnly(true);
        q.exec("SELECT * FROM PLUTABLE ORDER BY SUBENO, DEPKODU, PLUKODU");
        const int cols = q.record().count();
        while (q.next())
            for (int c = 0; c < cols; ++c) sink += q.value(c).isNull() ? 0 : 1;
        d.commit();
        d.close();
    }
    QSqlDatabase::removeDatabase("plain");
    // Adding sink times zero makes every value read feed the result without changing the time.
    return t.nsecsElapsed() / 1e6 + sink * 0;
}

// Returns the time to open all tables and walk the PLU table, or -1 when the module cannot open.
// *openMs keeps the smallest open time over all calls, so the caller must start it high.
double moduleOpen(const QString& path, int* walked, double* openMs) {
    QElapsedTimer t;
    t.start();
    TKoraDM dm(path, app::DbSettings());
    QString error;
    if (!dm.open(&error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return -1;
    }
    *openMs = std::min(*openMs, t.nsecsElapsed() / 1e6);
    int n = 0;
    // The walk counts rows through first, eof and next, the same way a window steps through the
    // table.
    for (dm.IBPLU.first(); !dm.IBPLU.eof(); dm.IBPLU.next()) ++n;
    *walked = n;
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.path() + "/Olvado.GDB";
    if (!createBenchDatabase(path)) return 1;
    fill(path, rows);
    QSqlDatabase::removeDatabase("fill");
    // The memory baseline is taken after the fill and before any timed run.
    const long baseKb = peakRssKb();

    // Alternate the two so that neither profits alone from a warm cache.
    double plain = 1e18, module = 1e18, openOnly = 1e18;
    int walked = 0;
    for (int round = 0; round < 3; ++round) {
        plain = std::min(plain, plainFetch(path));
        module = std::min(module, moduleOpen(path, &walked, &openOnly));
    }
    std::printf("rows %d (walked %d)\n", rows, walked);
    std::printf("plain SELECT fetch          %8.1f ms\n", plain);
    std::printf("data module open (all tables) %6.1f ms\n", openOnly);
    std::printf("data module open + walk     %8.1f ms\n", module);
    // The ratio divides the best module time (open plus walk) by the best plain fetch. A value of
    // 1.50 means the module took half as long again.
    std::printf("ratio                       %8.2f (target <= 1.50)\n", module / plain);
    std::printf("peak memory                 %8.1f MB (before the runs %.1f MB; target < 300)\n",
                peakRssKb() / 1024.0, baseKb / 1024.0);
    return 0;
}
