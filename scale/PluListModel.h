#pragma once

#include <QAbstractTableModel>
#include <QCollator>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QSqlQuery;

// The rows of the PLU list: every PLU of every branch, in the order SUBENO, DEPKODU, PLUKODU
// until the user sorts by a column. Rows come from the database in chunks, the first chunk at
// once and the rest as the view asks (fetchMore) or in one go (fetchAll), so a large table shows
// its first rows without waiting for the last. Sorting and the incremental search work on the
// loaded rows in memory.
class PluListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Sube, Dept, PluKodu, Tanimi, Birimi, Barkod, Fiyat, Degisti, ColumnCount };

    struct Row {
        int sube = 0;
        int dept = 0;
        int plu = 0;
        QString name;
        int weightMode = 0;
        QString itemCode;
        double price = 0;
        bool priceNull = true;
        int recChanged = 0;
    };

    // connectionName: the connection the rows are read in (the read-only list connection: edits
    // are committed when they are saved).
    explicit PluListModel(QString connectionName, QObject* parent = nullptr);
    ~PluListModel() override;

    // WORKYTL of VARPARAM is 0 (not null): prices show as ",0.00 TL;-,0.00 TL".
    void setTlFormat(bool on);
    bool tlFormat() const { return tlFormat_; }
    // Rows per chunk after the first one.
    void setChunkSize(int n) { chunk_ = n; }
    void setFirstChunkSize(int n) { firstChunk_ = n; }

    // Reads the table again from its first row; the sort order chosen stays.
    void reload();
    void fetchAll();
    bool allLoaded() const { return !query_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

    // The text a cell shows.
    QString text(int row, int column) const;
    // The value behind it (Qt::EditRole): numbers for the branch, department, PLU number and
    // price (null when the price is), the text for the others.
    QVariant value(int row, int column) const;
    const Row& row(int r) const { return rows_[order_[r]]; }
    // The shown row of a PLU key, or -1.
    int find(int sube, int dept, int plu) const;
    // Incremental search: the first shown row from `from` on whose text in `column` begins with
    // `prefix` (letter case ignored), wrapping round to the top; -1 when none does.
    int search(int column, const QString& prefix, int from = 0);

    static QString priceText(double price, bool tlFormat);

private:
    void startQuery();
    int readRows(int max);  // appended to rows_ in place (reset or layout change around it)
    int readRows(int max, std::vector<Row>* out);
    void append(std::vector<Row> more);
    bool less(const Row& a, const Row& b, int column) const;

    QString connection_;
    std::unique_ptr<QSqlQuery> query_;
    std::vector<Row> rows_;
    std::vector<int> order_;  // shown position -> index in rows_
    bool tlFormat_ = false;
    int chunk_ = 20000;
    int firstChunk_ = 500;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    QCollator collator_;
};
