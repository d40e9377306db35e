#pragma once

#include <QString>
#include <QStringList>

// What building one record of a command row did with values wider than their fields: the fields
// cut by the protocol's own rule (only when the part dropped holds more than blanks), and the
// field whose value the record cannot carry at all (then the row is not sent).
struct RowFit {
    QStringList cut;
    QString refused;
    void noteCut(const QString& field) {
        if (!cut.contains(field)) cut << field;
    }
};
