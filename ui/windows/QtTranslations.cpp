#include "ui/windows/QtTranslations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace qttr {

QString folder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* install(QCoreApplication& app) {
    // The windows are Turkish whatever the user's locale says.
    const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    const QStringList folders{
        folder(),
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"))};
    // qtbase holds the standard buttons and the file and print dialogs.
    auto* t = new QTranslator(&app);
    for (const QString& dir : folders) {
        if (t->load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"), dir) &&
            QCoreApplication::installTranslator(t))
            return t;
    }
    delete t;
    return nullptr;
}

}  // namespace qttr
