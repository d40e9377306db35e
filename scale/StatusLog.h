#pragma once

#include <QString>

// The status log of the transfers ("Status.log" in the comms folder) as the log view shows and
// empties it.
namespace statuslog {

QString path(const QString& folder);
// Every line of the file, each followed by CR LF; empty when it cannot be opened.
QString read(const QString& folder);
// Creates the file anew, empty; false when that fails.
bool clear(const QString& folder);
QString clearFailedMessage();

}  // namespace statuslog
