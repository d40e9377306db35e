/*
 * Gives each test its own copy of a database. A template file per layout (current or older) is
 * created once per process under a lock and cached, then copied into the test's temporary folder,
 * with the folder opened up so a server running as another user can reach it. openModule and exec
 * then work on that copy with the settings taken from TARVIK_TEST_SERVER, and any failure message
 * lands in error_.
 */
#include "tests/support/TempDatabase.h"

#include <QFile>
#include <QMutex>

#include "data/DatabaseFile.h"

namespace {

// Creating a database takes seconds; every test copies one made once per process instead.
QString templateFile(bool olderLayout, const app::DbSettings& settings, QString* error) {
    static QMutex mutex;
    static QTemporaryDir dir;
    static QString made[2];
    QMutexLocker lock(&mutex);
    // made[0] holds the current layout and made[1] the older one; a failed create leaves the slot
    // empty, so a later call tries again.
    QString& path = made[olderLayout ? 1 : 0];
    if (path.isEmpty()) {
        QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
        const QString p = dir.path() + (olderLayout ? "/older.gdb" : "/current.gdb");
        if (!dbfile::create(p, settings, error, olderLayout)) return QString();
        path = p;
    }
    return path;
}

}  // namespace

TempDatabase::TempDatabase(bool olderLayout) {
    settings_.server = QString::fromLocal8Bit(qgetenv("TARVIK_TEST_SERVER"));
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    // The server runs as its own user: let it into the folder.
    QFile::setPermissions(
        dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                         QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther |
                         QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    const QString source = templateFile(olderLayout, settings_, &error_);
    // ok_ stays false when either the template or the copy fails; only a template failure sets
    // error_.
    ok_ = !source.isEmpty() && QFile::copy(source, path());
    if (ok_) QFile::setPermissions(path(), QFileDevice::Permissions(0x6666));
}

TempDatabase::~TempDatabase() = default;

QString TempDatabase::dir() const {
    return dir_.path() + QLatin1Char('/');
}
QString TempDatabase::path() const {
    return dir() + QStringLiteral("Olvado.GDB");
}

std::unique_ptr<TKoraDM> TempDatabase::openModule() {
    auto dm = std::make_unique<TKoraDM>(path(), settings_);
    QString err;
    // On failure the caller gets null, and error() reports why.
    if (!dm->open(&err)) {
        error_ = err;
        return nullptr;
    }
    return dm;
}

bool TempDatabase::exec(const QStringList& statements) {
    return dbfile::execute(path(), settings_, statements, &error_);
}
