#pragma once

#include <QString>
#include <QStringList>

// Opening a file with the desktop's default program for its type. Headless runs (see
// ui/Messages.h) write "OPEN: <path>" to standard error instead and record the path, so tests
// can read what would have been opened.
namespace desk {

// False when the desktop could not start a program for the file.
bool open(const QString& path);

const QStringList& opened();
void clearOpened();

}  // namespace desk
