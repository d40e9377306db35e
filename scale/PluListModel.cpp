/*
 * A table model over PLUTABLE that reads its rows through one forward-only query in chunks. rows_
 * holds the loaded rows in arrival order, and order_ maps each shown position to an index in
 * rows_. Sorting permutes only order_, and the rows themselves never move. A non-null query_ means
 * rows are still pending: fetchMore and fetchAll append them with insert notifications, and sort
 * and search first drain it so they see the whole table. reload throws everything away and starts
 * a new query; any database error leaves query_ null and throws DbError.
 */
#include "scale/PluListModel.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <climits>
#include <cmath>
#include <tuple>

#include "data/DbError.h"

PluListModel::PluListModel(QString connectionName, QObject* parent)
    : QAbstractTableModel(parent), connection_(std::move(connectionName)) {
    // The Turkish collator with case ignored orders and compares names, so the dotted and dotless
    // i letters sort by Turkish rules.
    collator_ = QCollator(QLocale(QLocale::Turkish, QLocale::Turkey));
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

PluListModel::~PluListModel() = default;

void PluListModel::setTlFormat(bool on) {
    tlFormat_ = on;
    // Only the price texts change, so the signal spans that one column over all rows; an empty
    // list sends nothing because the index range would be invalid.
    if (!rows_.empty()) emit dataChanged(index(0, Fiyat), index(rowCount() - 1, Fiyat));
}

void PluListModel::startQuery() {
    // Passing false does not open the connection here; it must already be open for exec to
    // succeed.
    query_ = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
    query_->setForwardOnly(true);
    if (!query_->exec(QStringLiteral(
            "SELECT SUBENO, DEPKODU, PLUKODU, PLUISMI, WEIGHT_MODE, ITEMKOD, PRICE, RECCHANGED "
            "FROM PLUTABLE ORDER BY SUBENO, DEPKODU, PLUKODU"))) {
        const QString why = query_->lastError().text();
        // Dropping the query before throwing makes canFetchMore false and allLoaded true, so no
        // view keeps asking a dead cursor for rows.
        query_.reset();
        throw DbError(why);
    }
}

void PluListModel::reload() {
    beginResetModel();
    rows_.clear();
    order_.clear();
    query_.reset();
    try {
        startQuery();
        readRows(firstChunk_);
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

int PluListModel::readRows(int max, std::vector<Row>* out) {
    int n = 0;
    while (query_ && n < max) {
        if (!query_->next()) {
            // A commit in between closes the cursor: that is no end of the table.
            const QSqlError e = query_->lastError();
            query_.reset();
            // Either way the query is dropped: a clean end of the rows marks the table as loaded,
            // and an error is thrown after the cursor is gone.
            if (e.isValid()) throw DbError(e.text());
            break;
        }
        Row r;
        r.sube = query_->value(0).toInt();
        r.dept = query_->value(1).toInt();
        r.plu = query_->value(2).toInt();
        r.name = query_->value(3).toString();
        r.weightMode = query_->value(4).toInt();
        r.itemCode = query_->value(5).toString();
        const QVariant price = query_->value(6);
        r.priceNull = price.isNull();
        r.price = price.toDouble();
        r.recChanged = query_->value(7).toInt();
        out->push_back(std::move(r));
        ++n;
    }
    return n;
}

// Appends without any model notification and extends order_ with the new indices in arrival order;
// only reload calls it, inside its reset.
int PluListModel::readRows(int max) {
    const size_t before = rows_.size();
    const int n = readRows(max, &rows_);
    for (size_t i = before; i < rows_.size(); ++i) order_.push_back(static_cast<int>(i));
    return n;
}

void PluListModel::fetchAll() {
    if (!query_) return;
    if (sortColumn_ >= 0) {
        // A sorted list shows every row in its place: load the rest, then sort again.
        sort(sortColumn_, sortOrder_);
        return;
    }
    std::vector<Row> more;
    readRows(INT_MAX, &more);
    append(std::move(more));
}

void PluListModel::append(std::vector<Row> more) {
    // An empty batch returns early, because an insert range whose last row comes before its first
    // is invalid.
    if (more.empty()) return;
    const int first = rowCount();
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(more.size()) - 1);
    rows_.reserve(rows_.size() + more.size());
    for (Row& r : more) {
        // New rows go to the end of the shown order whatever the sort, which is why fetchMore
        // sends a sorted model to fetchAll instead.
        order_.push_back(static_cast<int>(rows_.size()));
        rows_.push_back(std::move(r));
    }
    endInsertRows();
}

int PluListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(order_.size());
}

int PluListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

bool PluListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && query_ != nullptr;
}

void PluListModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !query_) return;
    if (sortColumn_ >= 0) {
        fetchAll();
        return;
    }
    std::vector<Row> more;
    readRows(chunk_, &more);
    append(std::move(more));
}

QString PluListModel::priceText(double price, bool tlFormat) {
    QLocale l;
    // Thousands are always grouped, whatever the locale's default.
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    if (tlFormat) {
        const QString s = l.toString(std::abs(price), 'f', 2);
        // The sign is put before the grouped absolute value, so with a locale that groups with '.'
        // and uses ',' for decimals, -1234.5 gives "-1.234,50 TL".
        return (price < 0 ? QStringLiteral("-") : QString()) + s + QStringLiteral(" TL");
    }
    return l.toCurrencyString(price);
}

QString PluListModel::text(int r, int column) const {
    const Row& x = row(r);
    switch (column) {
        case Sube:
            return QString::number(x.sube);
        case Dept:
            return QString::number(x.dept);
        case PluKodu:
            return QString::number(x.plu);
        case Tanimi:
            return x.name;
        case Birimi:
            // Only weight mode 1 reads "Adetli"; every other value, 0 included, reads "Tartılı".
            return x.weightMode == 1 ? QStringLiteral("Adetli") : QStringLiteral("Tartılı");
        case Barkod:
            return x.itemCode;
        case Fiyat:
            return x.priceNull ? QString() : priceText(x.price, tlFormat_);
        case Degisti:
            return x.recChanged == 1 ? QStringLiteral("Evet") : QString();
        default:
            return QString();
    }
}

QVariant PluListModel::value(int r, int column) const {
    const Row& x = row(r);
    switch (column) {
        case Sube:
            return x.sube;
        case Dept:
            return x.dept;
        case PluKodu:
            return x.plu;
        case Fiyat:
            return x.priceNull ? QVariant() : QVariant(x.price);
        default:
            // The other columns give their display text, so exports and edits see the same words
            // the grid shows.
            return text(r, column);
    }
}

QVariant PluListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return text(index.row(), index.column());
    if (role == Qt::EditRole) return value(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
            case Birimi:
            case Degisti:
                return int(Qt::AlignCenter);
            case Barkod:
            case Fiyat:
                return int(Qt::AlignRight | Qt::AlignVCenter);
            default:
                return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

QVariant PluListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    static const char* captions[ColumnCount] = {"Sube",   "Dept.",  "PLU kodu", "Tanimi",
                                                "Birimi", "Barkod", "Fiyat",    "Degisti?"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(captions[section])
                                                 : QVariant();
}

// Compares on the chosen column and falls back to the key (branch, department, PLU), which gives a
// total order with no ties. A null price compares as 0.
bool PluListModel::less(const Row& a, const Row& b, int column) const {
    auto key = [](const Row& r) { return std::make_tuple(r.sube, r.dept, r.plu); };
    switch (column) {
        case Sube:
            if (a.sube != b.sube) return a.sube < b.sube;
            break;
        case Dept:
            if (a.dept != b.dept) return a.dept < b.dept;
            break;
        case PluKodu:
            if (a.plu != b.plu) return a.plu < b.plu;
            break;
        case Tanimi: {
            const int c = collator_.compare(a.name, b.name);
            if (c != 0) return c < 0;
            break;
        }
        case Birimi:
            // Ascending puts every mode other than 1 before mode 1.
            if ((a.weightMode == 1) != (b.weightMode == 1)) return b.weightMode == 1;
            break;
        case Barkod: {
            // The barcode compare is case-sensitive and goes by UTF-16 code units, not by the
            // collator.
            const int c = QString::compare(a.itemCode, b.itemCode);
            if (c != 0) return c < 0;
            break;
        }
        case Fiyat:
            if (a.price != b.price) return a.price < b.price;
            break;
        case Degisti:
            // Ascending puts unchanged rows (any value but 1) before changed ones.
            if ((a.recChanged == 1) != (b.recChanged == 1)) return a.recChanged != 1;
            break;
        default:
            break;
    }
    return key(a) < key(b);
}

void PluListModel::sort(int column, Qt::SortOrder order) {
    if (column < 0 || column >= ColumnCount) return;
    // The rest of the rows are loaded first with their own insert notifications, outside the
    // layout change that follows.
    if (query_) {
        std::vector<Row> more;
        readRows(INT_MAX, &more);
        append(std::move(more));
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList persistent = persistentIndexList();
    std::vector<int> held;
    // Each persistent index notes the rows_ index it stands on before order_ is rebuilt. For
    // example, shown row 2 with order_[2] = 7 is moved to row 0 if where[7] becomes 0 after
    // sorting.
    for (const QModelIndex& i : persistent) held.push_back(order_[i.row()]);
    sortColumn_ = column;
    sortOrder_ = order;
    order_.resize(rows_.size());
    for (size_t i = 0; i < rows_.size(); ++i) order_[i] = static_cast<int>(i);
    if (column == Tanimi) {
        // Sort keys once per row instead of collating on every comparison.
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows_.size());
        for (const Row& r : rows_) keys.push_back(collator_.sortKey(r.name));
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            const int c = keys[a].compare(keys[b]);
            if (c != 0) return order == Qt::AscendingOrder ? c < 0 : c > 0;
            // Equal names fall back to the rows_ index in both directions, so ties keep load order
            // even when descending. Other columns descend by swapping the arguments, which also
            // reverses their key tie-break.
            return a < b;
        });
    } else {
        std::stable_sort(order_.begin(), order_.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? less(rows_[a], rows_[b], column)
                                               : less(rows_[b], rows_[a], column);
        });
    }
    std::vector<int> where(rows_.size());
    for (size_t i = 0; i < order_.size(); ++i) where[order_[i]] = static_cast<int>(i);
    for (int k = 0; k < persistent.size(); ++k)
        changePersistentIndex(persistent[k], index(where[held[k]], persistent[k].column()));
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// A linear scan over the shown rows only; a PLU not loaded yet is reported as -1.
int PluListModel::find(int sube, int dept, int plu) const {
    for (int i = 0; i < rowCount(); ++i) {
        const Row& r = row(i);
        if (r.sube == sube && r.dept == dept && r.plu == plu) return i;
    }
    return -1;
}

int PluListModel::search(int column, const QString& prefix, int from) {
    // The whole table is loaded first so the search can wrap over every row, not just the loaded
    // ones.
    if (query_) fetchAll();
    const int n = rowCount();
    if (n == 0 || prefix.isEmpty()) return -1;
    const QString p = prefix.toCaseFolded();
    from = std::clamp(from, 0, n - 1);
    for (int k = 0; k < n; ++k) {
        // The search starts at the clamped `from` and wraps round: with 10 rows and from 8 it
        // checks 8, 9 and then 0 through 7.
        const int i = (from + k) % n;
        if (column == Tanimi) {
            // Names use a case-insensitive prefix test on the stored name, while other columns
            // case-fold the display text. A price is therefore matched as shown, grouping and
            // currency included.
            if (row(i).name.startsWith(prefix, Qt::CaseInsensitive)) return i;
        } else if (text(i, column).toCaseFolded().startsWith(p)) {
            return i;
        }
    }
    return -1;
}
