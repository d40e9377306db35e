#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The command file Kora.Cmd as a table: one row per line, 40 text fields per row.
class CommandTable {
public:
    static constexpr int kFields = 40;

    // Splits one line into 40 fields. Values end at a comma followed by a double quote, so the
    // last value of a line is never stored.
    static QStringList splitLine(const QString& line);
    static CommandTable parse(const QByteArray& bytes);
    // Kora.Cmd in `folder`; false when it cannot be read.
    static bool LoadCommandFile(const QString& folder, CommandTable& table);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    const QStringList& row(int i) const { return rows_.at(i); }
    void clear() { rows_.clear(); }

private:
    QList<QStringList> rows_;
};
