#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// A row filter as the windows write it: conditions joined by AND, each a column, an operator
// (=, <>, <, >, <=, >=) and a value (a number or a quoted text), or "COLUMN IS [NOT] NULL".
// The text is parsed, never pasted into SQL: only known column names and the fixed operators
// reach the statement; the values are bound as parameters.
struct FilterCondition {
    QString column;
    QString op;  // "=", "<>", "<", ">", "<=", ">=", "IS NULL", "IS NOT NULL"
    QVariant value;
};

struct ParsedFilter {
    std::vector<FilterCondition> conditions;
    QString error;  // empty when the text parsed
    bool ok() const { return error.isEmpty(); }
};

ParsedFilter parseFilter(const QString& text, const QStringList& knownColumns);
