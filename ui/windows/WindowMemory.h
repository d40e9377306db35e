#pragma once

#include <QSize>
#include <QString>

class QWidget;

// A main window's size, position, splitters and column widths, kept per user in QSettings
// (organisation "Tarvik", application `program`: ~/.config/Tarvik/<program>.conf) so that the
// window opens the next time as the user left it. What is kept of a child is keyed by its
// objectName: splitters and the horizontal headers of item views with a name are kept, others not.
namespace windowmemory {

// Sizes and places `window` before it is first shown: the remembered size (the opening size
// `opening` when none is remembered, never below what the layout needs), the remembered position
// when it lies on a screen (else centred on the screen), maximised again if it was; then the
// splitters and the interactive columns of its named views. Returns whether anything was
// remembered.
bool restore(QWidget* window, const QString& program, QSize opening);

// Keeps what `restore` reads. Only a window a user saw is kept: one never shown, or shown on
// the offscreen platform (an unattended run, the serial link program started by one), leaves
// the user's choice alone.
void save(const QWidget* window, const QString& program);

// Tests drive the windows offscreen: they keep them all the same (in a settings folder of
// their own).
void keepOffscreenWindows(bool keep);

// Centres `window` on the screen it opens on (the primary screen when it has none yet).
void centre(QWidget* window);

}  // namespace windowmemory
