#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "seriallink/ScaleEntry.h"

// Reader of the scale list NETWORK.DEF. Fields are taken at fixed widths after their markers.
class NetworkDef {
public:
    // The serial ports served: COM1 to COM35, every port the machine dialog offers.
    static constexpr int kMaxPort = 35;
    // Fills the table from the file's bytes. A line that is not a scale record of the table
    // (markers missing, record number outside 1-16, port outside 1-kMaxPort, unknown type) is
    // left out and, when it holds anything but blanks, listed in `unserved`.
    static ScaleTable parse(const QByteArray& bytes, QStringList* unserved = nullptr);
    // NETWORK.DEF in `folder`; false when it cannot be read.
    static bool ReadNetworkDef(const QString& folder, ScaleTable& table,
                               QStringList* unserved = nullptr);
};
