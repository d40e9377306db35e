#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// The layout of the database: every table with its columns and key, the statements that create
// an empty database and the statements that bring an older database up to this layout.
namespace schema {

struct Column {
    QString name;
    QString sqlType;
    bool required = false;
    // Columns added after the first layout; an older database may lack them.
    bool late = false;
    // Columns whose layout is left open: a database made elsewhere has its own, and nothing
    // reads them. A new database gets them; the check and the update do not ask for them.
    bool open = false;
};

struct Table {
    QString name;
    std::vector<Column> columns;
    QStringList primaryKey;  // empty: the table has no key

    const Column* column(const QString& name) const;
    QStringList columnNames() const;
};

const std::vector<Table>& tables();
const Table* table(const QString& name);

// Indexes the suite's own queries need (the scales' history is read newest first per scale and
// trimmed by age).
struct Index {
    QString name;
    QString table;
    QStringList columns;
    bool descending = false;
};
const std::vector<Index>& indexes();
QString createIndexStatement(const Index& index);

// CREATE TABLE statements of the whole current layout, then its indexes.
QStringList createStatements();
// The version update: each statement adds what is missing (a table, any column of the layout
// that is not open, an index) and does nothing when it is there already, so the list may run any
// number of times. After it the check finds nothing missing.
QStringList upgradeStatements();
// The layout before the late columns were added (for tests of the update).
QStringList olderLayoutStatements();

}  // namespace schema
