/*
 * Opens a file with the desktop's default program. In a headless run it prints the file's absolute
 * path instead and adds it to a function-local static list, which tests read with opened and empty
 * with clearOpened.
 */
#include "ui/windows/DesktopOpen.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <cstdio>

#include "ui/Messages.h"

namespace desk {
namespace {

QStringList& record() {
    static QStringList r;
    return r;
}

}  // namespace

bool open(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    if (msg::headless()) {
        record().append(full);
        std::fprintf(stderr, "OPEN: %s\n", QDir::toNativeSeparators(full).toUtf8().constData());
        std::fflush(stderr);
        return true;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(full));
}

const QStringList& opened() {
    return record();
}

void clearOpened() {
    record().clear();
}

}  // namespace desk
