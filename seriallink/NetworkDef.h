#pragma once

#include <QByteArray>
#include <QString>

#include "seriallink/ScaleEntry.h"

// Reader of the scale list NETWORK.DEF. Fields are taken at fixed widths after their markers.
class NetworkDef {
public:
    // Fills the table from the file's bytes; lines that do not qualify are skipped.
    static ScaleTable parse(const QByteArray& bytes);
    // NETWORK.DEF in `folder`; false when it cannot be read.
    static bool ReadNetworkDef(const QString& folder, ScaleTable& table);
};
