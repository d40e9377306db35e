// Another program on the same database: opens it with its own data module, adds a branch row,
// commits and reports what it sees of the branch table.
// db_peer PATH SERVER CODE
#include <QCoreApplication>
#include <cstdio>

#include "data/DbError.h"
#include "data/TKoraDM.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 4) return 2;
    app::DbSettings s;
    s.server = QString::fromLocal8Bit(argv[2]);
    TKoraDM dm(QString::fromLocal8Bit(argv[1]), s);
    QString error;
    if (!dm.open(&error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    try {
        dm.IBSube.append();
        dm.IBSube.setValue("SUBEKODU", QString::fromLocal8Bit(argv[3]).toInt());
        dm.IBSube.setValue("TANIMI", QStringLiteral("Şube eş"));
        dm.IBSube.post();
        dm.commit();
        std::printf("%d\n", dm.IBSube.recordCount());
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
