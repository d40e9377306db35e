/*
 * Routes every file dialog through one order of answers: a set script answers first, a headless
 * run then answers empty as a cancelled dialog would, and only otherwise does Qt show a real
 * dialog.
 */
#include "ui/windows/FileDialogs.h"

#include <QFileDialog>

#include "ui/Messages.h"

namespace filedlg {

namespace {
Script& script() {
    static Script s;
    return s;
}
}  // namespace

QString open(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    // The script receives only the kind, caption and start folder, never the filter.
    if (script()) return script()(QStringLiteral("open"), caption, start);
    if (msg::headless()) return QString();
    return QFileDialog::getOpenFileName(parent, caption, start, filter);
}

QString save(QWidget* parent, const QString& caption, const QString& start, const QString& filter) {
    if (script()) return script()(QStringLiteral("save"), caption, start);
    if (msg::headless()) return QString();
    return QFileDialog::getSaveFileName(parent, caption, start, filter);
}

void setScript(Script s) {
    script() = std::move(s);
}
void clearScript() {
    script() = nullptr;
}

}  // namespace filedlg
