// The PLU list over ROWS PLUs (default 100000): the time until the view shows its first rows,
// until every row is loaded, a re-sort by name and each step of an incremental search of a name
// near the end, next to a plain SELECT fetch of the same rows in the same run; peak memory.
// bench_plu_list [ROWS]
// Targets: all rows within 1.5 x the plain fetch, first rows within 0.2 x, a search step
// under 50 ms, peak memory under 200 MB.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>

#include "bench/common/BenchSupport.h"
#include "data/DatabaseFile.h"
#include "data/TKoraDM.h"
#include "scale/PluListModel.h"
#include "scale/windows/TPluListView.h"

namespace {

double plainFetch(const QString& connection, int* rows) {
    QElapsedTimer t;
    t.start();
    QSqlQuery q(QSqlDatabase::database(connection));
    q.setForwardOnly(true);
    q.exec(
        "SELECT SUBENO, DEPKODU, PLUKODU, PLUISMI, WEIGHT_MODE, ITEMKOD, PRICE, RECCHANGED "
        "FROM PLUTABLE ORDER BY SUBENO, DEPKODU, PLUKODU");
    int n = 0;
    while (q.next()) {
        for (int i = 0; i < 8; ++i) (void)q.value(i);
        ++n;
    }
    *rows = n;
    return t.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir dir;
    const QString path = dir.path() + "/Olvado.GDB";
    if (!createBenchDatabase(path)) return 1;
    QString error;
    {
        QSqlDatabase d = openBenchDatabase(path, "fill");
        insertBenchPlus(d, rows, QStringLiteral("Ürün %1 çeşit"));
        d.commit();
        d.close();
    }
    QSqlDatabase::removeDatabase("fill");

    TKoraDM dm(path, app::DbSettings());
    if (!dm.open(&error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    const QString conn = dm.transParamConnection();
    int plainRows = 0;
    plainFetch(conn, &plainRows);  // the file's pages in the cache, as for the list
    const double plain = plainFetch(conn, &plainRows);

    double alone = 0;
    {
        PluListModel m(conn);
        QElapsedTimer a;
        a.start();
        m.reload();
        m.fetchAll();
        alone = a.nsecsElapsed() / 1e6;
    }
    PluListModel model(conn);
    TPluListView view(&model);
    view.resize(800, 500);
    view.show();
    TPluListGrid* grid = view.grid();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    view.reload();
    grid->viewport()->repaint();  // the first rows on the screen
    const double first = t.nsecsElapsed() / 1e6;
    while (model.canFetchMore(QModelIndex())) QApplication::processEvents();
    const double all = t.nsecsElapsed() / 1e6;
    const int loaded = model.rowCount();

    t.restart();
    model.sort(PluListModel::Tanimi, Qt::AscendingOrder);
    QApplication::processEvents();
    const double sort = t.nsecsElapsed() / 1e6;

    // Typing the name of a PLU near the end of the name order, a key at a time.
    grid->setCurrentIndex(model.index(0, PluListModel::Tanimi));
    const QString target = QStringLiteral("ürün 99998 ç");
    double worst = 0, total = 0;
    for (const QChar c : target) {
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        t.restart();
        QApplication::sendEvent(grid, &key);
        const double step = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, step);
        total += step;
    }
    const QString found = model.text(grid->currentIndex().row(), PluListModel::Tanimi);
    // Opening the editor on that row: the data set moves to it.
    const PluListModel::Row& r = model.row(grid->currentIndex().row());
    t.restart();
    dm.IBPLU.locate({"SUBENO", "DEPKODU", "PLUKODU"}, {r.sube, r.dept, r.plu});
    const double locate = t.nsecsElapsed() / 1e6;
    const double peakMb = peakRssKb() / 1024.0;

    std::printf("rows: %d (plain fetch %d)\n", loaded, plainRows);
    std::printf("plain SELECT fetch:        %8.1f ms\n", plain);
    std::printf("first rows shown:          %8.1f ms  (%.3f x plain, target <= 0.2)\n", first,
                first / plain);
    std::printf("every row loaded:          %8.1f ms  (%.3f x plain, target <= 1.5)\n", all,
                all / plain);
    std::printf("  (the rows alone, no view: %8.1f ms)\n", alone);
    std::printf("re-sort by name:           %8.1f ms\n", sort);
    std::printf("search \"%s\": %d steps, worst %.1f ms, total %.1f ms (target < 50 per step)\n",
                target.toUtf8().constData(), int(target.size()), worst, total);
    std::printf("found: %s\n", found.toUtf8().constData());
    std::printf("editor moved to it:        %8.1f ms\n", locate);
    std::printf("peak memory:               %8.1f MB  (target < 200)\n", peakMb);
    const bool ok = first <= 0.2 * plain && all <= 1.5 * plain && worst < 50 && peakMb < 200 &&
                    loaded == plainRows;
    std::printf("%s\n", ok ? "targets met" : "TARGETS MISSED");
    return ok ? 0 : 1;
}
