/*
 * Implements the status command: it reads the database settings and, when no server is named,
 * requires the local database file to exist. It then opens a named connection, reads the scales'
 * states into a list and closes the connection again. The list is printed as indented JSON or as a
 * table on standard output, and its exit code is returned.
 */
#include "scale/StatusCommand.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <cstdio>

#include "data/AppSettings.h"
#include "status/ScaleStatus.h"
#include "status/StatusConnection.h"

namespace statuscommand {
namespace {

// Writes the text to standard error in the local 8-bit encoding and returns 1, so callers can
// return its result as the exit code.
int fail(const QString& text) {
    std::fprintf(stderr, "TarvikScale: %s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
    return 1;
}

}  // namespace

int run(bool json, bool all) {
    const QString file = app::GDBFileName();
    app::DbSettings settings;
    QString error;
    if (!app::readDbSettings(&settings, &error)) return fail(error);
    // Through a server the file is the server's business; opened directly it must be here.
    if (settings.server.isEmpty() && !QFileInfo::exists(file))
        return fail(
            QStringLiteral("veritabanı yok: %1 (boş bir veritabanı şu komutla "
                           "oluşturulur: tarvikdb create \"%2\")")
                .arg(QDir::toNativeSeparators(file), QDir::toNativeSeparators(app::DBPath())));
    const QString name = QStringLiteral("status-command");
    QVector<status::ScaleStatus> list;
    bool read = false;
    {
        QSqlDatabase db = status::openConnection(name, file, settings, &error);
        if (db.isOpen()) read = status::readStoreStatus(db, &list, &error, all);
    }
    status::closeConnection(name);
    // read stays false both when the connection did not open and when reading failed.
    if (!read) return fail(error);
    if (json) {
        const QByteArray out = QJsonDocument(status::toJson(list)).toJson(QJsonDocument::Indented);
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    } else {
        const QByteArray out = status::toTable(list).toUtf8();
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    }
    std::fflush(stdout);
    return status::exitCode(list);
}

}  // namespace statuscommand
