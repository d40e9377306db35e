#pragma once

#include <QString>

class DataSet;

// Typed reads of the one-row parameter table through its data set. An empty table reads as all
// nulls: integers 0, texts empty, flags off. A flag is on only when it holds 1.
class VarParam {
public:
    explicit VarParam(DataSet& ds) : ds_(ds) {}

    bool isNull(const QString& column) const;
    int asInt(const QString& column) const;
    qint64 asLargeInt(const QString& column) const;
    double asFloat(const QString& column) const;
    QString asString(const QString& column) const;
    bool flag(const QString& column) const { return asInt(column) == 1; }
    // The value, or `whenNull` when the column is null (the parameters whose null has a meaning).
    int asInt(const QString& column, int whenNull) const;

    // Deletion pace of the Astra XT and ACLAS senders: 1000 / XTPLUPERSEC ms, 25 for 0 or less.
    int deletionPauseMs() const;

private:
    bool rowPresent() const;
    DataSet& ds_;
};
