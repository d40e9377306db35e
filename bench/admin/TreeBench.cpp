// Start-up of the administration program's main window on a database of GROUPS scale groups of
// MACHINES machines each: the data module, the NETPARAM query and the tree of every node.
// bench_admin_tree [GROUPS [MACHINES]]   (default 40 groups of 999 machines; target < 1000 ms)
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "admin/AdminTree.h"
#include "admin/windows/TMainForm.h"
#include "bench/common/BenchSupport.h"
#include "data/DatabaseFile.h"
#include "data/TKoraDM.h"

namespace {

// Each group g gets machines+1 rows, m from 0 to machines. Row 0 has no address, port or
// description; the others have all three. With the defaults this is 40 x 1000 = 40000 rows.
void fill(const QString& path, int groups, int machines) {
    QSqlDatabase d = openBenchDatabase(path, "fill");
    QSqlQuery q(d);
    q.prepare(
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
        "TIMEOUT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (?, 0, ?, ?, ?, ?, ?, 5, ?, ?, 0)");
    for (int g = 0; g < groups; ++g) {
        const int type = g % 8;  // every kind of machine
        for (int m = 0; m <= machines; ++m) {
            q.bindValue(0, g % 4);
            q.bindValue(1, g);
            q.bindValue(2, m);
            q.bindValue(3, type);
            // The address is built as 10.g.(m/250).(m%250), so m = 999 in group 7 gives
            // 10.7.3.249. Within one group, no two values of m give the same address.
            q.bindValue(4, m == 0
                               ? QVariant()
                               : QVariant(QString("10.%1.%2.%3").arg(g).arg(m / 250).arg(m % 250)));
            q.bindValue(5, m == 0 ? QVariant() : QVariant(admintree::defaultPort(type)));
            q.bindValue(6, m == 0 ? QVariant() : QVariant(QString("Terazi %1-%2").arg(g).arg(m)));
            // NOTWORK is 1 on every tenth row (m = 0, 10, 20, ...) and 0 on the rest.
            q.bindValue(7, m % 10 == 0 ? 1 : 0);
            q.exec();
        }
    }
    d.commit();
    d.close();
}

}  // namespace

int main(int argc, char** argv) {
    // Offscreen lets the window be built without a display. A platform already set in the
    // environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int groups = argc > 1 ? std::atoi(argv[1]) : 40;
    const int machines = argc > 2 ? std::atoi(argv[2]) : 999;
    QTemporaryDir dir;
    const QString path = dir.path() + "/Olvado.GDB";
    if (!createBenchDatabase(path)) return 1;
    fill(path, groups, machines);
    QSqlDatabase::removeDatabase("fill");
    // TARVIK_HOME is set only after the fill has closed and removed its connection. It points at
    // the folder that holds the new database file.
    qputenv("TARVIK_HOME", dir.path().toLocal8Bit());

    double best = 1e18, bestQuery = 1e18;
    int nodes = 0;
    // Each of the three rounds builds a new form, so every round pays the whole start-up. Only the
    // fastest round is kept.
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        TMainForm form;
        // The form is never shown, so FormShow is called directly. On false, the form's failure
        // message is printed and the benchmark ends.
        if (!form.FormShow()) {
            std::fprintf(stderr, "%s\n", form.failureMessage().toLocal8Bit().constData());
            return 1;
        }
        best = std::min(best, t.nsecsElapsed() / 1e6);
        nodes = 0;
        // The iterator visits children as well as top-level items, so every node of the tree is
        // counted.
        for (QTreeWidgetItemIterator it(form.TerGrupTV); *it; ++it) ++nodes;
        QElapsedTimer q;
        q.start();
        // The query and the build run again without any widgets, giving the cost of the data work
        // alone. Their result is not used.
        const auto rows = admintree::readRows(form.dataModule()->trnParamConnection());
        const auto built = admintree::build(rows);
        bestQuery = std::min(bestQuery, q.nsecsElapsed() / 1e6);
    }
    std::printf("groups %d x machines %d: %d tree nodes\n", groups, machines, nodes);
    std::printf("window start (data module + query + tree) %8.1f ms (target < 1000)\n", best);
    std::printf("query + node texts alone                  %8.1f ms\n", bestQuery);
    std::printf("peak memory                               %8.1f MB\n", peakRssKb() / 1024.0);
    return 0;
}
