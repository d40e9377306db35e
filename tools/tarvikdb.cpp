// tarvikdb create|upgrade|check [PATH]
// PATH is the database file, or a folder (then PATH/Olvado.GDB); without it, the database of the
// program folder the programs use (TARVIK_HOME, or the default home). Server, user and password
// come from the Tarvik.ini of that program folder, as for the programs.
// check exits 0 when the layout is whole and every row reads, 2 when parts of the layout are
// missing, 3 when rows cannot be read (a damaged file), 1 on other errors.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

#include "data/AppSettings.h"
#include "data/DatabaseFile.h"

namespace {

int fail(const QString& text) {
    std::fprintf(stderr, "tarvikdb: %s\n", text.toLocal8Bit().constData());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 1 || args.size() > 2 ||
        !QStringList{"create", "upgrade", "check"}.contains(args[0]))
        return fail(QStringLiteral("usage: tarvikdb create|upgrade|check [PATH]"));
    QString path = args.size() == 2 ? args[1] : app::GDBFileName();
    if (QFileInfo(path).isDir()) path = QDir(path).filePath(QStringLiteral("Olvado.GDB"));
    path = QFileInfo(path).absoluteFilePath();

    app::DbSettings settings;
    QString error;
    if (!app::readDbSettings(&settings, &error)) return fail(error);

    if (args[0] == QLatin1String("create")) {
        if (QFileInfo::exists(path)) return fail(path + QStringLiteral(" already exists"));
        if (!dbfile::create(path, settings, &error)) return fail(error);
        std::printf("created %s\n", path.toLocal8Bit().constData());
        return 0;
    }
    if (!QFileInfo::exists(path) && settings.server.isEmpty())
        return fail(path + QStringLiteral(" not found"));
    if (args[0] == QLatin1String("upgrade")) {
        if (!dbfile::upgrade(path, settings, &error)) return fail(error);
        std::printf("upgraded %s\n", path.toLocal8Bit().constData());
        return 0;
    }
    // check: the layout first, then every row of every table, so that a damaged file is
    // reported as damaged. Exit 2: parts of the layout are missing; 3: rows cannot be read.
    QStringList missing;
    if (!dbfile::check(path, settings, &missing, &error)) return fail(error);
    for (const QString& m : missing) std::printf("missing %s\n", m.toLocal8Bit().constData());
    QStringList damaged;
    int rows = 0;
    if (!dbfile::readAll(path, settings, &damaged, &rows, &error)) return fail(error);
    for (const QString& d : damaged) std::printf("damaged %s\n", d.toLocal8Bit().constData());
    if (!damaged.isEmpty()) return 3;
    if (!missing.isEmpty()) return 2;
    std::printf("%s: all tables and columns present, %d rows read\n",
                path.toLocal8Bit().constData(), rows);
    return 0;
}
