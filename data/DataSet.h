#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "data/Filter.h"

class QSqlQuery;

// A cursor over one table, with the semantics the algorithms of the suite are written in:
// walk from the first row, locate a row by column values, filter by a text of conditions, and
// edit, insert, post, cancel or delete the current row. Rows are fetched as the cursor reaches
// them; every statement is parameterised. Posted changes belong to the connection's running
// transaction and become durable when it commits.
class DataSet {
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // connectionName: the QSqlDatabase connection (the transaction) the data set works in.
    // orderBy: columns of the row order; empty gives the table's natural order.
    DataSet(QString name, QString tableName, QString connectionName, QStringList orderBy = {});
    ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const QString& name() const { return name_; }
    const QString& tableName() const { return table_; }
    const QStringList& fieldNames() const { return columns_; }
    bool hasField(const QString& column) const;

    // A table's columns in their order and its primary key.
    struct Layout {
        QStringList columns;
        QStringList key;
    };
    // The layout of every table of the connection's database, by table name, in one query; a
    // data set given its own (useLayout, while it knows none) opens without asking for it.
    static QHash<QString, Layout> readLayouts(const QString& connectionName);  // throws DbError
    void useLayout(const Layout& layout);

    void open();
    void close();
    // Reads the table's columns again at the next open: for a closed data set after a change of
    // the table's layout (the version update).
    void forgetLayout();
    void refresh();  // re-reads the rows; the cursor goes to the first row
    bool active() const { return state_ != State::Inactive; }
    State state() const { return state_; }

    void first();
    void next();
    void prior();
    void last();
    bool eof() const;
    bool bof() const { return bof_; }
    bool isEmpty();
    int recordCount();  // fetches every row of the current selection
    int recNo();        // 0-based; after a keyed locate it is worked out when first asked

    QVariant value(const QString& column) const;
    bool isNull(const QString& column) const;
    int asInt(const QString& column) const;  // null reads as 0
    qint64 asLargeInt(const QString& column) const;
    double asFloat(const QString& column) const;
    QString asString(const QString& column) const;  // null reads as ""
    void setValue(const QString& column, const QVariant& v);
    void clear(const QString& column) { setValue(column, QVariant()); }

    void edit();
    void insert();  // a new row before the current one
    void append();  // a new row after the last one
    void post();
    void cancel();
    void remove();  // deletes the current row

    // Filter text; applied while filtered() is true.
    void setFilter(const QString& text);
    const QString& filter() const { return filterText_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }
    // Moves to the first row of the current selection whose columns equal the values.
    bool locate(const QStringList& columns, const QVariantList& values);

    // The edit or insert in progress, kept aside while the transaction under the data set is
    // renewed (the data set is closed and opened again meanwhile).
    struct Pending {
        State state = State::Browse;
        QVector<QVariant> oldRow;  // the row as it was read (Edit)
        QVector<QVariant> buffer;  // the values being edited
    };
    Pending pending() const;
    // Puts a pending edit back on the open data set: an edit goes onto the same row as it is
    // now (by its key), carrying only the columns the user changed; a row that is gone meanwhile
    // and an insert become a new row with every value.
    void restore(const Pending& p);

    // The current row's values (the edit buffer while editing).
    QVector<QVariant> currentRow() const;
    // Puts the cursor on a row this connection knows is in the table as `row` (one it has just
    // saved) without reading it; the rows past it are read from its key when the walk gets
    // there. Only an unfiltered data set ordered by its primary key; false otherwise.
    bool placeOn(const QVector<QVariant>& row);

    // Reads the row again from the table after every post.
    void setRefreshAfterPost(bool on) { refreshAfterPost_ = on; }

    std::function<void(DataSet&)> onNewRecord;  // new row, before afterInsert
    std::function<void(DataSet&)> afterInsert;
    std::function<void(DataSet&)> beforePost;

private:
    int columnIndex(const QString& column) const;  // throws for an unknown column
    void requireActive() const;
    void requireEditing() const;
    bool fetchOne();
    void fetchAll();
    void execQuery();
    void load();  // runs the query of an open data set whose rows were not asked for yet
    void rewind();
    bool ensureRow(int abs);
    // Locate by the columns of a unique row order: the rows from the found one on are read by
    // keyed queries, not by walking from the first row. 1 found, 0 not found, -1 not usable.
    int locateByKey(const QStringList& columns, const QVariantList& values);
    // The queries that read a unique key order from the row of the values `ordered` on (that
    // row itself when withRow), each prepared when the walk reaches it.
    std::vector<std::function<std::unique_ptr<QSqlQuery>()>> seekQueries(
        const QVariantList& ordered, bool withRow) const;
    bool keyOrdered() const;  // the row order is the primary key
    void reseekAfterUpdate();
    // The cursor on `row`, the rows past it read by seekQueries; number -1 when not known.
    void seekPast(const QVector<QVariant>& row, int number);
    void dropBehind(int abs);
    void pin();
    int bufferedEnd() const { return base_ + static_cast<int>(rows_.size()); }
    QVector<QVariant>& rowAt(int abs) { return rows_[abs - base_]; }
    const QVector<QVariant>& rowAt(int abs) const { return rows_[abs - base_]; }
    void startNewRow(int at);
    QString selectSql(const std::vector<FilterCondition>& conds) const;
    void bindConditions(QSqlQuery& q, const std::vector<FilterCondition>& conds) const;
    void whereForRow(const QVector<QVariant>& row, QString* where, QVariantList* binds) const;
    void reloadRow(int index);
    void checkRange(int column, const QVariant& v) const;
    QString refusal(const QSqlQuery& q) const;
    QSqlDatabase db() const;

    QString name_;
    QString table_;
    QString connection_;
    QStringList order_;
    QStringList columns_;
    QStringList key_;
    QHash<QString, int> index_;
    // Integer width of each column (16 or 32 bits, 0 for others): the driver would wrap a value
    // that does not fit instead of refusing it.
    QVector<int> intBits_;

    State state_ = State::Inactive;
    std::unique_ptr<QSqlQuery> query_;
    // After a keyed locate the rows come from these queries in turn (each the rest of the order
    // past one more column of the key) instead of query_; base_ then is not the row's number.
    std::vector<std::unique_ptr<QSqlQuery>> seek_;  // null until the walk reaches it
    std::vector<std::function<std::unique_ptr<QSqlQuery>()>> seekMake_;
    size_t seekAt_ = 0;
    bool seeking_ = false;
    bool seekNumbered_ = false;  // base_ is the row's true number while seeking
    bool fetchedAll_ = true;
    bool deferred_ = false;
    // Fetched rows from the absolute row number base_ on. A walk forward keeps only the current
    // row; the first edit, insert, delete or step backwards pins every row in memory.
    std::deque<QVector<QVariant>> rows_;
    int base_ = 0;
    bool pinned_ = false;
    int pos_ = 0;
    bool bof_ = true;
    bool hitEof_ = true;
    QVector<QVariant> editBuffer_;
    QVector<QVariant> oldRow_;
    int editPos_ = -1;

    QString filterText_;
    bool filtered_ = false;
    std::vector<FilterCondition> filterConds_;
    bool refreshAfterPost_ = false;
};
