#pragma once

#include <QString>
#include <QStringList>

#include "comfiles/TextRoutines.h"
#include "data/DataSet.h"

// One record of KORA.CMD: every value in double quotes, single commas between them. A record is
// one line, so a line break inside a value (from an imported text) becomes a space instead of
// starting a record of its own.
inline QString commandRecord(const QStringList& values) {
    QString out;
    for (int i = 0; i < values.size(); ++i) {
        QString v = values[i];
        v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (i) out += QLatin1Char(',');
        out += QLatin1Char('"') + v + QLatin1Char('"');
    }
    return out;
}

// A numeric column as a rounded integer (null reads as 0).
inline qint64 roundedInt(const DataSet& ds, const QString& column) {
    return qRound64(ds.asFloat(column));
}

// The shelf-life value of both APL records: "000" through the mask, "0" when negative.
inline QString shelfLife(const DataSet& ds) {
    const qint64 days = roundedInt(ds, QStringLiteral("SHELF_LIFE"));
    return days < 0 ? QStringLiteral("0") : MaskNum(QStringLiteral("000"), days);
}
