// A second program that imports a host file into a database and can be killed in the middle.
//
//   import_kill_helper DATABASE FILE BRANCH [PAUSE_AT]
//
// Prints "LINES n" after every 1000 lines. With PAUSE_AT it stops after that line and waits to
// be killed. Ends with "DONE" when the run finished.
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

#include "data/AppSettings.h"
#include "data/TKoraDM.h"
#include "import/ImportEngine.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    const int branch = atoi(argv[3]);
    const int pauseAt = argc > 4 ? atoi(argv[4]) : 0;
    app::DbSettings settings;
    settings.server = QString::fromLocal8Bit(qgetenv("TARVIK_TEST_SERVER"));
    TKoraDM dm(QString::fromLocal8Bit(argv[1]), settings);
    QString error;
    if (!dm.open(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    ImportEngine engine(dm);
    engine.onLine = [pauseAt](int lines) {
        if (lines % 1000 == 0) {
            std::printf("LINES %d\n", lines);
            std::fflush(stdout);
        }
        if (pauseAt > 0 && lines == pauseAt) {
            std::printf("PAUSED\n");
            std::fflush(stdout);
            for (;;) QThread::sleep(1);
        }
    };
    const auto r = engine.run(branch, QString::fromLocal8Bit(argv[2]));
    std::printf("DONE %d %s\n", r.lines, qPrintable(r.message));
    return 0;
}
