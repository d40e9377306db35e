#pragma once

#include <QLatin1String>
#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>

#include "transfer/AstraXTRecords.h"

class QSqlQuery;
class PluRows;

// One PLUTABLE row of a branch's selection, as the record builders read it: the columns the
// network scale records use (a column the table does not have, or a null one, is an invalid or
// null QVariant, as the data module hands it).
class PluRow {
public:
    PluRow(const PluRows& rows, int row) : rows_(&rows), row_(row) {}
    bool hasField(QLatin1String column) const;
    QVariant value(QLatin1String column) const;
    PluFields fields() const;

private:
    const PluRows* rows_;
    int row_;
};

// The PLUs a branch's staging file is written from, read by a query of their own (SUBENO leads
// the table's key) with only the columns the records use, in the order of the PLU list; the
// windows' PLU cursor is neither walked nor moved. The statement is prepared once and serves
// every branch of a run.
class PluRows {
public:
    explicit PluRows(QString connection);
    ~PluRows();
    PluRows(const PluRows&) = delete;
    PluRows& operator=(const PluRows&) = delete;

    // Reads the rows of `branch`; changedOnly: RECCHANGED = 1; department: DEPKODU, or -1 for
    // all. Throws DbError when the table cannot be read.
    void read(int branch, bool changedOnly, int department);
    int count() const { return count_; }
    PluRow row(int i) const { return PluRow(*this, i); }

private:
    friend class PluRow;
    // The place of `column` among the columns read, -1 when it is not read.
    int place(QLatin1String column) const;
    const QVariant& at(int row, int place) const {
        return values_[row * static_cast<int>(columns_.size()) + place];
    }

    QString connection_;
    QVector<QLatin1String> columns_;  // those of the table, in the order of the select list
    int fieldPlace_[17] = {};         // of the PluFields members, in their order
    std::unique_ptr<QSqlQuery> query_;
    QString sql_;
    QVector<QVariant> values_;  // row by row
    int count_ = 0;
};
