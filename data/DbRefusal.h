#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// A row the database refused, told in Turkish with the field named: a key already used, a
// required value left empty, a character Windows-1254 cannot hold, a text too long for its
// column. Any other refusal keeps the database's words after a Turkish lead.
namespace dbrefusal {

// raw: the database's text; table: the table written; row: the values written, by column (to
// find the field a transliteration error or a truncation is about).
QString describe(const QString& raw, const QString& table, const QMap<QString, QVariant>& row);

// Whether `raw` is one of the refusals above (the text then says what to change).
bool known(const QString& raw);

}  // namespace dbrefusal
