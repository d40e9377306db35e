// Writes the command files of a database holding N PLU rows and a full AC/BC 3000 key layout
// (15 sheets of 176 keys) and an Astra layout, and prints the time each writer takes.
// bench_comfiles [ROWS]   (default 20000)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

#include "bench/common/BenchSupport.h"
#include "comfiles/BerkelCommandFile.h"
#include "comfiles/BerkelControlFiles.h"
#include "comfiles/OlvadoFiles.h"
#include "data/DatabaseFile.h"
#include "data/TKoraDM.h"

namespace {

// Beside the PLUs, this fills PRESETDEFS with two layouts, all with MAKKODU 1 and KEYFUNC 300.
// GRUPKODU 1 gets 15 sheets x 176 keys = 2640 rows with MAKTIPI 4. GRUPKODU 2 gets 67 keys on
// sheet 0 with MAKTIPI 2.
void fill(const QString& path, int rows) {
    QSqlDatabase d = openBenchDatabase(path, "fill");
    insertBenchPlus(d, rows, QStringLiteral("Ürün adı, %1 şeftali!"));
    QSqlQuery q(d);
    q.prepare(
        "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, MAKTIPI, KEYFUNC, "
        "KEYCONT) VALUES (?, ?, 1, ?, ?, 300, ?)");
    for (int sheet = 0; sheet < 15; ++sheet)
        for (int key = 1; key <= 176; ++key) {
            q.bindValue(0, sheet);
            q.bindValue(1, 1);
            q.bindValue(2, key);
            q.bindValue(3, 4);
            // KEYCONT is sheet*1000+key, so sheet 3, key 17 holds 3017. No two keys of the layout
            // share a content value.
            q.bindValue(4, sheet * 1000 + key);
            q.exec();
        }
    for (int key = 1; key <= 67; ++key) {
        q.bindValue(0, 0);
        q.bindValue(1, 2);
        q.bindValue(2, key);
        q.bindValue(3, 2);
        q.bindValue(4, key);
        q.exec();
    }
    d.commit();
    d.close();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? atoi(argv[1]) : 20000;
    qputenv("TARVIK_UNATTENDED", "1");
    QTemporaryDir dir;
    const QString path = dir.path() + "/Olvado.GDB";
    if (!createBenchDatabase(path)) return 1;
    QString error;
    fill(path, rows);
    // The data module opens the file only after fill has committed and closed its own connection.
    TKoraDM dm(path, app::DbSettings());
    if (!dm.open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    KoraContext ctx;
    ctx.KoraDM = &dm;
    // The trailing slash lets file names be joined straight onto the folder, as in the lookup
    // inside run.
    ctx.MX100_Path = dir.path() + "/";

    // Times one writer, then prints the size of the named file, found in the folder without regard
    // to case. A writer that returns false gets FAILED after its line; a file that is not there
    // shows as 0 bytes.
    const auto run = [&ctx](const char* what, const char* file, const std::function<bool()>& f) {
        QElapsedTimer t;
        t.start();
        const bool ok = f();
        std::printf("%-40s %8lld ms  %10lld bytes%s\n", what, static_cast<long long>(t.elapsed()),
                    static_cast<long long>(
                        QFileInfo(findNoCase(ctx.MX100_Path, QLatin1String(file))).size()),
                    ok ? "" : "  FAILED");
    };
    std::printf("%d PLU rows\n", rows);
    // The Berkel and Olvado writers both produce a command file whose name differs only in case.
    // Each size is read straight after its own writer.
    run("CrePluDef_Berkel (all)", "KORA.CMD", [&] { return CrePluDef_Berkel(ctx, 0, false); });
    run("CrePluDef_Olvado (all)", "Kora.CMD", [&] { return CrePluDef_Olvado(ctx, -1, -1, false); });
    run("CrePresetDef_AcBc (15 x 176 keys)", "KORA.CMD",
        [&] { return CrePresetDef_AcBc(ctx, 1, 1); });
    run("CrePresetDef_Astra (67 keys)", "KORA.CMD", [&] { return CrePresetDef_Astra(ctx, 2, 1); });
    run("CreInputDef", "INPUT.TPL", [&] { return CreInputDef(ctx); });
    return 0;
}
