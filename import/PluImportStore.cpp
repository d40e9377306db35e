#include "import/PluImportStore.h"

#include <QSqlDatabase>
#include <QSqlError>

#include "data/DbError.h"
#include "import/ImportRules.h"

using importrules::decimalText;

namespace {

QString errorText(const QSqlQuery& q) {
    const QSqlError e = q.lastError();
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

// A bound null keeps the column's type so the driver can pass it.
QVariant orNull(const QVariant& v, QMetaType type) { return v.isNull() ? QVariant(type) : v; }

qint64 scaledFromText(const QString& t) {
    qint64 v = 0;
    importrules::price(t.trimmed(), 2, &v);  // "123.4500": '.' is the point
    return v;
}

const char* kFind =
    "SELECT WEIGHT_MODE, SALESMES1, SALESMES2, POSBARKOD, ITEMKOD, "
    "CAST(PRICE AS VARCHAR(32)), PLUISMI FROM PLUTABLE "
    "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";
const char* kInsert =
    "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, FIXWEIGHT, TAREKODU, TARE, "
    "SHELF_LIFE, PRICE, WEIGHT_MODE, ISHIDA_KIND, BERKEL_KIND, ARTICLETXT2, ARTICLETXT3, "
    "ARTICLEFNT1, ARTICLEFNT2, ARTICLEFNT3, SALESMES1, SALESMES2, LABELFORMAT, RECCHANGED, "
    "SELECTED, BARTYPE, POSCODE, POSFLAG, POSBARKOD, TARIHTIPI, FUTPLU_INT1) "
    "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?, ?)";
const char* kUpdate =
    "UPDATE PLUTABLE SET PLUISMI = ?, ITEMKOD = ?, FIXWEIGHT = ?, TARE = ?, SHELF_LIFE = ?, "
    "PRICE = ?, WEIGHT_MODE = ?, ISHIDA_KIND = ?, BERKEL_KIND = ?, ARTICLETXT2 = ?, "
    "ARTICLETXT3 = ?, ARTICLEFNT1 = ?, ARTICLEFNT2 = ?, ARTICLEFNT3 = ?, SALESMES1 = ?, "
    "SALESMES2 = ?, LABELFORMAT = 1, RECCHANGED = 1, SELECTED = ?, BARTYPE = ?, POSCODE = ?, "
    "POSFLAG = ?, POSBARKOD = ?, TARIHTIPI = ?, FUTPLU_INT1 = ? "
    "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";
// Columns on the right of SET hold the row's values from before the statement.
const char* kInPlace =
    "UPDATE PLUTABLE SET PLUISMI = ?, ITEMKOD = ?, FIXWEIGHT = ?, TARE = ?, SHELF_LIFE = ?, "
    "PRICE = ?, WEIGHT_MODE = CASE WHEN CAST(? AS SMALLINT) = 1 THEN 1 ELSE WEIGHT_MODE END, "
    "ISHIDA_KIND = ?, BERKEL_KIND = ?, ARTICLETXT2 = ?, ARTICLETXT3 = ?, ARTICLEFNT1 = ?, "
    "ARTICLEFNT2 = 3, ARTICLEFNT3 = 3, "
    "SALESMES1 = CASE WHEN CAST(? AS SMALLINT) > 0 THEN CAST(? AS SMALLINT) ELSE COALESCE(SALESMES1, 0) END, "
    "SALESMES2 = CASE WHEN CAST(? AS SMALLINT) > 0 THEN CAST(? AS SMALLINT) ELSE COALESCE(SALESMES2, 0) END, "
    "LABELFORMAT = 1, RECCHANGED = 1, SELECTED = ?, "
    "BARTYPE = CASE WHEN CAST(? AS SMALLINT) = 1 OR WEIGHT_MODE = 1 THEN CAST(? AS SMALLINT) ELSE 1 END, "
    "POSCODE = CASE WHEN CAST(? AS SMALLINT) = 1 OR WEIGHT_MODE = 1 THEN CAST(? AS SMALLINT) ELSE CAST(? AS SMALLINT) END, "
    "POSFLAG = ?, "
    "POSBARKOD = CASE WHEN CAST(? AS SMALLINT) = 1 OR WEIGHT_MODE = 1 THEN CAST(? AS BIGINT) ELSE POSBARKOD END, "
    "TARIHTIPI = ?, "
    "FUTPLU_INT1 = CASE WHEN CAST(? AS SMALLINT) = 1 OR WEIGHT_MODE = 1 THEN CAST(? AS SMALLINT) ELSE CAST(? AS SMALLINT) END "
    "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ? RETURNING PLUKODU";
const char* kShort =
    "UPDATE PLUTABLE SET ITEMKOD = ?, PRICE = ?, PLUISMI = ?, RECCHANGED = 1, SELECTED = ? "
    "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";
const char* kDelete = "DELETE FROM PLUTABLE WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";
const char* kDelFind = "SELECT 1 FROM DELETEDPLU WHERE SUBENO = ? AND PLUNO = ?";
const char* kDelAdd = "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES (?, '1', ?)";

const QMetaType kInt = QMetaType::fromType<int>();
const QMetaType kLong = QMetaType::fromType<qlonglong>();

}  // namespace

PluImportStore::PluImportStore(const QString& connectionName) : connection_(connectionName) {}

PluImportStore::~PluImportStore() = default;

QSqlQuery& PluImportStore::prepared(std::unique_ptr<QSqlQuery>& q, const char* sql) {
    if (!q) {
        q = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
        q->setForwardOnly(true);
        if (!q->prepare(QString::fromLatin1(sql))) {
            const QString e = errorText(*q);
            q.reset();
            throw DbError(e);
        }
    }
    return *q;
}

void PluImportStore::exec(QSqlQuery& q) {
    if (!q.exec()) throw DbError(errorText(q));
}

void PluImportStore::deleteBranch(int sube) {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.prepare(QStringLiteral("DELETE FROM PLUTABLE WHERE SUBENO = ?"))) throw DbError(errorText(q));
    q.bindValue(0, sube);
    exec(q);
}

void PluImportStore::deleteAll() {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.exec(QStringLiteral("DELETE FROM PLUTABLE"))) throw DbError(errorText(q));
}

void PluImportStore::assumeEmpty(int sube) {
    emptyKnown_ = true;
    emptySube_ = sube;
    present_.clear();
}

bool PluImportStore::find(const Key& k, Existing* out) {
    if (known(k) && !present_.contains(packed(k))) return false;
    QSqlQuery& q = prepared(find_, kFind);
    q.bindValue(0, k.sube);
    q.bindValue(1, k.dept);
    q.bindValue(2, k.plu);
    exec(q);
    const bool found = q.next();
    if (found) {
        out->weightMode = q.value(0);
        out->salesMes1 = q.value(1);
        out->salesMes2 = q.value(2);
        out->posBarkod = q.value(3);
        out->itemKod = q.value(4).toString();
        out->price = q.value(5).isNull() ? 0 : scaledFromText(q.value(5).toString());
        out->name = q.value(6).toString();
    }
    q.finish();
    return found;
}

bool PluImportStore::updateInPlace(const Key& k, const ImportArticle& a, const ImportSettings& s,
                                   int selected) {
    if (knownMissing(k)) return false;
    QSqlQuery& q = prepared(inPlace_, kInPlace);
    const int c = a.countedLine ? 1 : 0;
    int i = 0;
    q.bindValue(i++, a.name);
    q.bindValue(i++, a.itemKod);
    q.bindValue(i++, decimalText(a.fixWeight));
    q.bindValue(i++, decimalText(a.tare));
    q.bindValue(i++, decimalText(a.shelfLife));
    q.bindValue(i++, decimalText(a.price));
    q.bindValue(i++, c);
    q.bindValue(i++, a.ishidaKind);
    q.bindValue(i++, a.berkelKind);
    q.bindValue(i++, a.text2);
    q.bindValue(i++, a.text3);
    q.bindValue(i++, s.pluNameFont);
    q.bindValue(i++, s.mesaj1);
    q.bindValue(i++, s.mesaj1);
    q.bindValue(i++, s.mesaj2);
    q.bindValue(i++, s.mesaj2);
    q.bindValue(i++, selected);
    q.bindValue(i++, c);
    q.bindValue(i++, s.tarBarkTipi);
    q.bindValue(i++, c);
    q.bindValue(i++, s.cntPosCode);
    q.bindValue(i++, s.wgtPosCode);
    q.bindValue(i++, a.posFlag);
    q.bindValue(i++, c);
    q.bindValue(i++, a.posBarkod);
    q.bindValue(i++, a.tarihTipi);
    q.bindValue(i++, c);
    q.bindValue(i++, s.futInt1);
    q.bindValue(i++, s.futInt2);
    q.bindValue(i++, k.sube);
    q.bindValue(i++, k.dept);
    q.bindValue(i++, k.plu);
    exec(q);
    // A statement that met no row hands back a null key.
    const bool found = q.next() && !q.value(0).isNull();
    q.finish();
    return found;
}

void PluImportStore::insert(const Row& r) {
    QSqlQuery& q = prepared(insert_, kInsert);
    int i = 0;
    q.bindValue(i++, r.key.sube);
    q.bindValue(i++, r.key.dept);
    q.bindValue(i++, r.key.plu);
    q.bindValue(i++, r.name);
    q.bindValue(i++, r.itemKod);
    q.bindValue(i++, decimalText(r.fixWeight));
    q.bindValue(i++, decimalText(r.tare));
    q.bindValue(i++, decimalText(r.shelfLife));
    q.bindValue(i++, decimalText(r.price));
    q.bindValue(i++, orNull(r.weightMode, kInt));
    q.bindValue(i++, r.ishidaKind);
    q.bindValue(i++, r.berkelKind);
    q.bindValue(i++, r.text2);
    q.bindValue(i++, r.text3);
    q.bindValue(i++, r.font1);
    q.bindValue(i++, r.font2);
    q.bindValue(i++, r.font3);
    q.bindValue(i++, orNull(r.salesMes1, kInt));
    q.bindValue(i++, orNull(r.salesMes2, kInt));
    q.bindValue(i++, r.selected);
    q.bindValue(i++, r.barType);
    q.bindValue(i++, r.posCode);
    q.bindValue(i++, r.posFlag);
    q.bindValue(i++, orNull(r.posBarkod, kLong));
    q.bindValue(i++, r.tarihTipi);
    q.bindValue(i++, r.futPlu);
    exec(q);
    if (known(r.key)) present_.insert(packed(r.key));
}

void PluImportStore::update(const Row& r) {
    QSqlQuery& q = prepared(update_, kUpdate);
    int i = 0;
    q.bindValue(i++, r.name);
    q.bindValue(i++, r.itemKod);
    q.bindValue(i++, decimalText(r.fixWeight));
    q.bindValue(i++, decimalText(r.tare));
    q.bindValue(i++, decimalText(r.shelfLife));
    q.bindValue(i++, decimalText(r.price));
    q.bindValue(i++, orNull(r.weightMode, kInt));
    q.bindValue(i++, r.ishidaKind);
    q.bindValue(i++, r.berkelKind);
    q.bindValue(i++, r.text2);
    q.bindValue(i++, r.text3);
    q.bindValue(i++, r.font1);
    q.bindValue(i++, r.font2);
    q.bindValue(i++, r.font3);
    q.bindValue(i++, orNull(r.salesMes1, kInt));
    q.bindValue(i++, orNull(r.salesMes2, kInt));
    q.bindValue(i++, r.selected);
    q.bindValue(i++, r.barType);
    q.bindValue(i++, r.posCode);
    q.bindValue(i++, r.posFlag);
    q.bindValue(i++, orNull(r.posBarkod, kLong));
    q.bindValue(i++, r.tarihTipi);
    q.bindValue(i++, r.futPlu);
    q.bindValue(i++, r.key.sube);
    q.bindValue(i++, r.key.dept);
    q.bindValue(i++, r.key.plu);
    exec(q);
}

void PluImportStore::updateNameBarcodePrice(const Key& k, const QString& itemKod, qint64 price,
                                            const QString& name, int selected) {
    QSqlQuery& q = prepared(short_, kShort);
    q.bindValue(0, itemKod);
    q.bindValue(1, decimalText(price));
    q.bindValue(2, name);
    q.bindValue(3, selected);
    q.bindValue(4, k.sube);
    q.bindValue(5, k.dept);
    q.bindValue(6, k.plu);
    exec(q);
}

void PluImportStore::deletePlu(const Key& k) {
    if (known(k) && !present_.remove(packed(k))) return;  // no such row
    QSqlQuery& q = prepared(delete_, kDelete);
    q.bindValue(0, k.sube);
    q.bindValue(1, k.dept);
    q.bindValue(2, k.plu);
    exec(q);
}

bool PluImportStore::deletedListed(int sube, const QString& pluNo) {
    QSqlQuery& q = prepared(delFind_, kDelFind);
    q.bindValue(0, sube);
    q.bindValue(1, pluNo);
    exec(q);
    const bool found = q.next();
    q.finish();
    return found;
}

void PluImportStore::addDeleted(int sube, const QString& pluNo) {
    QSqlQuery& q = prepared(delAdd_, kDelAdd);
    q.bindValue(0, pluNo);
    q.bindValue(1, sube);
    exec(q);
}
