#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class TKoraDM;

// Emptying tables of the database: the six the maintenance window offers, in their fixed order,
// in one transaction: every ticked table is emptied, or (when one fails) none.
class TableCleaner {
public:
    struct Table {
        const char* box;      // check box objectName
        const char* caption;  // its caption
        const char* table;    // the table it empties
    };
    static const QVector<Table>& tables();

    // The statements for the ticked tables (names of tables()), in the fixed order.
    static QStringList statements(const QStringList& ticked);

    // Runs them in one unit of work and commits; on a failure nothing is kept and the message
    // names the table and the database's words. False on failure.
    static bool clean(TKoraDM& dm, const QStringList& ticked, QString* error);
};
