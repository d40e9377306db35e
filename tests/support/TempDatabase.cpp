#include "tests/support/TempDatabase.h"

#include <QFile>

#include "data/DatabaseFile.h"

TempDatabase::TempDatabase(bool olderLayout) {
    settings_.server = QString::fromLocal8Bit(qgetenv("TARVIK_TEST_SERVER"));
    if (!dir_.isValid()) {
        error_ = QStringLiteral("no temporary folder");
        return;
    }
    // The server runs as its own user: let it into the folder.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::WriteOther | QFileDevice::ExeOther |
                                           QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                           QFileDevice::ExeGroup);
    ok_ = dbfile::create(path(), settings_, &error_, olderLayout);
}

TempDatabase::~TempDatabase() = default;

QString TempDatabase::dir() const { return dir_.path() + QLatin1Char('/'); }
QString TempDatabase::path() const { return dir() + QStringLiteral("Olvado.GDB"); }

std::unique_ptr<TKoraDM> TempDatabase::openModule() {
    auto dm = std::make_unique<TKoraDM>(path(), settings_);
    QString err;
    if (!dm->open(&err)) {
        error_ = err;
        return nullptr;
    }
    KoraDM = dm.get();
    return dm;
}

bool TempDatabase::exec(const QStringList& statements) {
    return dbfile::execute(path(), settings_, statements, &error_);
}
