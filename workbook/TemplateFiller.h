#pragma once

#include <QString>
#include <QVector>

#include "workbook/Cell.h"

namespace workbook {

// Copies the .xlsx workbook templatePath to path (an existing file is replaced) and writes the
// cells into its first sheet, replacing cells already there and keeping every other cell, sheet
// and part. False with a message naming the file in *error when the template cannot be read or
// the result cannot be written; nothing is left at path then.
bool fillTemplate(const QString& templatePath, const QString& path, const QVector<Cell>& cells,
                  QString* error);

}  // namespace workbook
