/*
 * Reads a branch's PLUTABLE rows into one flat vector and hands them out as PluRow views that
 * index into it. The first read learns which of kColumns the table has and where each PluFields
 * member sits among them. Later reads keep both and reuse the prepared statement while the SQL
 * text is unchanged. A PluRow holds a pointer to its PluRows, so it is only good while that object
 * lives, and it reads whatever the latest read left.
 */
#include "transfer/PluRows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "data/DbError.h"
#include "data/LockWait.h"

namespace {

// The PluFields members first, in their order, then what the AC/BC 4000 records add.
const char* const kColumns[] = {
    "PLUKODU",  "PLUISMI",     "ITEMKOD",    "FIXWEIGHT",    "TARE",        "SHELF_LIFE",
    "PRICE",    "WEIGHT_MODE", "TARIHTIPI",  "BARTYPE",      "POSBARKOD",   "POSFLAG",
    "POSCODE",  "SALESMES1",   "SALESMES2",  "ARTICLEFNT1",  "FUTPLU_INT1", "USTLIMIT",
    "ALTLIMIT", "KASAMIKTAR",  "URUNMIKTAR", "ARATOPLAMKODU"};
// The first 17 names of kColumns, matching fieldPlace_ and the v[0] to v[16] assignments in
// fields(); the last five are read but reached only by name.
constexpr int kFieldCount = 17;

}  // namespace

bool PluRow::hasField(QLatin1String column) const {
    return rows_->place(column) >= 0;
}

QVariant PluRow::value(QLatin1String column) const {
    const int p = rows_->place(column);
    return p < 0 ? QVariant() : rows_->at(row_, p);
}

PluFields PluRow::fields() const {
    QVariant v[kFieldCount];
    for (int i = 0; i < kFieldCount; ++i) {
        // A member whose column the table lacks has place -1 and stays an invalid QVariant.
        const int p = rows_->fieldPlace_[i];
        if (p >= 0) v[i] = rows_->at(row_, p);
    }
    PluFields f;
    f.PLUKODU = v[0];
    f.PLUISMI = v[1];
    f.ITEMKOD = v[2];
    f.FIXWEIGHT = v[3];
    f.TARE = v[4];
    f.SHELF_LIFE = v[5];
    f.PRICE = v[6];
    f.WEIGHT_MODE = v[7];
    f.TARIHTIPI = v[8];
    f.BARTYPE = v[9];
    f.POSBARKOD = v[10];
    f.POSFLAG = v[11];
    f.POSCODE = v[12];
    f.SALESMES1 = v[13];
    f.SALESMES2 = v[14];
    f.ARTICLEFNT1 = v[15];
    f.FUTPLU_INT1 = v[16];
    return f;
}

PluRows::PluRows(QString connection) : connection_(std::move(connection)) {}

PluRows::~PluRows() = default;

int PluRows::place(QLatin1String column) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i] == column) return i;
    return -1;
}

void PluRows::read(int branch, bool changedOnly, int department) {
    QSqlDatabase d = QSqlDatabase::database(connection_, false);
    if (!d.isOpen()) throw DbError(QStringLiteral("SendPLU: Database not open"));
    if (columns_.isEmpty()) {
        // A database from before the late columns lacks some of them.
        const QSqlRecord table = d.record(QStringLiteral("PLUTABLE"));
        if (table.isEmpty()) throw DbError(QStringLiteral("Table unknown: PLUTABLE"));
        for (const char* c : kColumns)
            if (table.contains(QLatin1String(c))) columns_ << QLatin1String(c);
        // Done once, right after columns_ is filled, since place() searches columns_.
        for (int i = 0; i < kFieldCount; ++i) fieldPlace_[i] = place(QLatin1String(kColumns[i]));
    }
    QStringList select;
    for (QLatin1String c : columns_) select << c;
    QString sql = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) +
                  QStringLiteral(" FROM PLUTABLE WHERE SUBENO = ?");
    if (changedOnly) sql += QStringLiteral(" AND RECCHANGED = ?");
    if (department != -1) sql += QStringLiteral(" AND DEPKODU = ?");
    sql += QStringLiteral(" ORDER BY SUBENO, DEPKODU, PLUKODU");
    auto prepare = [&] {
        query_ = std::make_unique<QSqlQuery>(d);
        query_->setForwardOnly(true);
        if (!query_->prepare(sql)) {
            const QString error = lockwait::describe(*query_);
            query_.reset();
            throw DbError(error);
        }
        sql_ = sql;
    };
    auto exec = [&] {
        int bind = 0;
        // Placeholders are bound in the order their conditions were appended: with changedOnly and
        // department 3 the values are branch, 1, 3.
        query_->bindValue(bind++, branch);
        if (changedOnly) query_->bindValue(bind++, 1);
        if (department != -1) query_->bindValue(bind++, department);
        return query_->exec();
    };
    const bool reused = query_ && sql == sql_;
    if (!reused) prepare();
    // Cleared before the execution, so a throw below leaves count() at 0 and no stale rows.
    values_.clear();
    count_ = 0;
    // A statement kept from an earlier branch may have lost its connection: prepared anew once.
    if (!exec() && (!reused || (prepare(), !exec()))) throw DbError(lockwait::describe(*query_));
    const int n = static_cast<int>(columns_.size());
    while (query_->next()) {
        // Row-major: with 22 columns read, row 2's value at place 4 lands at index 2 * 22 + 4 =
        // 48, as at() computes.
        for (int i = 0; i < n; ++i) values_.push_back(query_->value(i));
        ++count_;
    }
    query_->finish();
}
