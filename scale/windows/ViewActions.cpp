/*
 * Adds a named action to both the view and its tool bar, with the caption's mnemonic as shortcut,
 * active while focus is anywhere inside the view.
 */
#include "scale/windows/ViewActions.h"

#include <QKeySequence>
#include <QToolBar>
#include <QWidget>

QAction* addViewAction(QWidget* view, QToolBar* bar, const char* name, const QString& caption) {
    auto* a = new QAction(caption, view);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(QKeySequence::mnemonic(caption));
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    view->addAction(a);
    bar->addAction(a);
    return a;
}
