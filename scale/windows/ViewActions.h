#pragma once

#include <QAction>
#include <QString>

class QToolBar;
class QWidget;

// A tool-bar action of a view whose underlined letter works as Alt+letter anywhere in the view
// (a clerk works the view from the keyboard).
QAction* addViewAction(QWidget* view, QToolBar* bar, const char* name, const QString& caption);
