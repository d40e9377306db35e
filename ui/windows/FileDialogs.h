#pragma once

#include <QString>
#include <functional>

class QWidget;

// Every open and save dialog of the suite goes through here. A headless run (see Messages.h)
// shows no dialog and answers as a cancelled one (an empty name). Tests script the answers.
namespace filedlg {

// The chosen file's full path; empty when the dialog was cancelled. `start` is the file or
// folder the dialog opens on.
QString open(QWidget* parent, const QString& caption, const QString& start,
             const QString& filter = QString());
QString save(QWidget* parent, const QString& caption, const QString& start,
             const QString& filter = QString());

// Test seam: while set, answers every dialog (kind is "open" or "save").
using Script =
    std::function<QString(const QString& kind, const QString& caption, const QString& start)>;
void setScript(Script script);
void clearScript();

}  // namespace filedlg
