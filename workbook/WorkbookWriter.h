#pragma once

#include <QMap>
#include <QString>
#include <QVector>

#include "workbook/Cell.h"

namespace workbook {

struct Sheet {
    QString name = QStringLiteral("Sheet1");
    QVector<Cell> cells;
    // Column widths in characters, by column; columns not named keep the default.
    QMap<int, double> columnWidths;
};

// Writes a new workbook of one sheet to path (an existing file is replaced). False with a message
// naming the file in *error when it cannot be written.
bool writeNew(const QString& path, const Sheet& sheet, QString* error);
// The same with several sheets, in this order.
bool writeNew(const QString& path, const QVector<Sheet>& sheets, QString* error);

}  // namespace workbook
