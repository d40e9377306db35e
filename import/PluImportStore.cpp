/*
 * Writes an import's PLU rows to PLUTABLE, and its deletion records to DELETEDPLU, through
 * statements prepared lazily on the named connection and kept for the store's life. Inserts for a
 * branch declared empty by assumeEmpty, and all upserts, wait in queues and go out as one EXECUTE
 * BLOCK of up to kBlockRows packed rows when a queue fills or flush runs. Every other call that
 * reads or writes the table runs flush first, so queued rows reach the database before it. A block
 * that fails is redone row by row, and a row's failure comes back as an ImportError carrying the
 * line that setLine gave when the row was queued. For the empty branch the keys written this run
 * are kept in present_, which lets find, updateInPlace, upsert and deletePlu settle a row's
 * absence without a query; the defaulted destructor doesn't flush.
 */
#include "import/PluImportStore.h"

#include <algorithm>

#include <QSqlDatabase>
#include <QSqlError>

#include "data/DbError.h"
#include "data/DbRefusal.h"
#include "data/LockWait.h"
#include "data/StopRequest.h"
#include "import/ImportError.h"
#include "import/ImportRules.h"

using importrules::decimalText;

namespace {

// A row another program holds is named with its table.
QString errorText(const QSqlQuery& q) {
    // The driver's own message is preferred; the generic Qt text is used only when the driver gave
    // none.
    const QSqlError e = q.lastError();
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    // A lock conflict is described from the query itself, not from the text.
    if (lockwait::isLockConflict(t)) return lockwait::describe(q);
    // A refusal a person can act on is told in Turkish.
    return dbrefusal::known(t) ? dbrefusal::describe(t, QStringLiteral("PLUTABLE"), {}) : t;
}

// A bound null keeps the column's type so the driver can pass it.
QVariant orNull(const QVariant& v, QMetaType type) {
    // For example, a null weightMode binds as a null of type int (kInt) and a null posBarkod as a
    // null qlonglong (kLong).
    return v.isNull() ? QVariant(type) : v;
}

// Turns PRICE, which kFind casts to text, into the scaled integer that Existing::price holds, so
// no digit passes through a double.
qint64 scaledFromText(const QString& t) {
    qint64 v = 0;
    importrules::price(t.trimmed(), 2, &v);  // "123.4500": '.' is the point
    return v;
}

// Decimals travel as text: the driver would pass them through a double and lose digits.
#define D4 "CAST(? AS VARCHAR(24))"

// Its seven columns are read by index in find(), so this order and find's value(0) to value(6)
// must change together.
const char* kFind =
    "SELECT WEIGHT_MODE, SALESMES1, SALESMES2, POSBARKOD, ITEMKOD, "
    "CAST(PRICE AS VARCHAR(32)), PLUISMI FROM PLUTABLE "
    "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";
// 26 placeholders (kInsertParams): the three key columns, then the 23 that bindFields binds in
// this order; TAREKODU is fixed at 0, and LABELFORMAT and RECCHANGED at 1.
const char* kInsert =
    "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, FIXWEIGHT, TAREKODU, TARE, "
    "SHELF_LIFE, PRICE, WEIGHT_MODE, ISHIDA_KIND, BERKEL_KIND, ARTICLETXT2, ARTICLETXT3, "
    "ARTICLEFNT1, ARTICLEFNT2, ARTICLEFNT3, SALESMES1, SALESMES2, LABELFORMAT, RECCHANGED, "
    "SELECTED, BARTYPE, POSCODE, POSFLAG, POSBARKOD, TARIHTIPI, FUTPLU_INT1) "
    "VALUES (?, ?, ?, ?, ?, " D4 ", 0, " D4 ", " D4 ", " D4
    ", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, "
    "?, ?, ?, ?, ?, ?, ?)";
// The same 23 columns as kInsert in the same order, so bindFields serves both; the key follows at
// parameters 23 to 25. TAREKODU is left as stored.
const char* kUpdate =
    "UPDATE PLUTABLE SET PLUISMI = ?, ITEMKOD = ?, FIXWEIGHT = " D4 ", TARE = " D4
    ", "
    "SHELF_LIFE = " D4 ", PRICE = " D4
    ", WEIGHT_MODE = ?, ISHIDA_KIND = ?, BERKEL_KIND = ?, ARTICLETXT2 = ?, "
    "ARTICLETXT3 = ?, ARTICLEFNT1 = ?, ARTICLEFNT2 = ?, ARTICLEFNT3 = ?, SALESMES1 = ?, "
    "SALESMES2 = ?, LABELFORMAT = 1, RECCHANGED = 1, SELECTED = ?, BARTYPE = ?, POSCODE = ?, "
    "POSFLAG = ?, POSBARKOD = ?, TARIHTIPI = ?, FUTPLU_INT1 = ? "
    "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";
// Columns on the right of SET hold the row's values from before the statement.
const char* kInPlace =
    "UPDATE PLUTABLE SET PLUISMI = ?, ITEMKOD = ?, FIXWEIGHT = " D4 ", TARE = " D4
    ", "
    "SHELF_LIFE = " D4 ", PRICE = " D4
    ", WEIGHT_MODE = CASE WHEN CAST(? AS SMALLINT) = 1 THEN 1 ELSE WEIGHT_MODE END, "
    "ISHIDA_KIND = ?, BERKEL_KIND = ?, ARTICLETXT2 = ?, ARTICLETXT3 = ?, ARTICLEFNT1 = ?, "
    "ARTICLEFNT2 = 3, ARTICLEFNT3 = 3, "
    "SALESMES1 = CASE WHEN CAST(? AS SMALLINT) > 0 THEN CAST(? AS SMALLINT) ELSE "
    "COALESCE(SALESMES1, 0) END, "
    "SALESMES2 = CASE WHEN CAST(? AS SMALLINT) > 0 THEN CAST(? AS SMALLINT) ELSE "
    "COALESCE(SALESMES2, 0) END, "
    "LABELFORMAT = 1, RECCHANGED = 1, SELECTED = ?, "
    "BARTYPE = CASE WHEN CAST(? AS SMALLINT) = 1 OR WEIGHT_MODE = 1 THEN CAST(? AS SMALLINT) ELSE "
    "1 END, "
    "POSCODE = CASE WHEN CAST(? AS SMALLINT) = 1 OR WEIGHT_MODE = 1 THEN CAST(? AS SMALLINT) ELSE "
    "CAST(? AS SMALLINT) END, "
    "POSFLAG = ?, "
    "POSBARKOD = CASE WHEN CAST(? AS SMALLINT) = 1 OR WEIGHT_MODE = 1 THEN CAST(? AS BIGINT) ELSE "
    "POSBARKOD END, "
    "TARIHTIPI = ?, "
    "FUTPLU_INT1 = CASE WHEN CAST(? AS SMALLINT) = 1 OR WEIGHT_MODE = 1 THEN CAST(? AS SMALLINT) "
    "ELSE CAST(? AS SMALLINT) END "
    "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ? RETURNING PLUKODU";
// Touches only ITEMKOD, PRICE, PLUISMI and SELECTED, and marks the row changed; parameters 0 to 6
// are bound by updateNameBarcodePrice.
const char* kShort = "UPDATE PLUTABLE SET ITEMKOD = ?, PRICE = " D4
                     ", PLUISMI = ?, RECCHANGED = 1, SELECTED = ? "
                     "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";
const char* kDelete = "DELETE FROM PLUTABLE WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";
// Only tests whether a row exists; deletedListed reads no column.
const char* kDelFind = "SELECT 1 FROM DELETEDPLU WHERE SUBENO = ? AND PLUNO = ?";
// DEPKOD is written as '1'; the bind order is PLUNO first, then SUBENO.
const char* kDelAdd = "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES (?, '1', ?)";

// Rows of one block statement. A far database server answers every statement after a round
// trip: 1,024 rows take 100,000 lines in about 100 of them (256 took 400, the larger share of a
// far import's time). The text (about 80 KB) is prepared once per run.
constexpr int kBlockRows = 1024;
// The number of values in one packed insert row, equal to kInsert's placeholders and to the length
// of the cols array in batchSql.
constexpr int kInsertParams = 26;
// The longest packed row: the texts (60 + 25 + 60 + 60 characters) and a few digits for every
// other value, each with its three-digit length.
constexpr int kPackedWidth = 1200;

// Each row of a block travels as one parameter: its values as text, each led by its length in
// three digits ("-01" for null). A procedure of the block takes them apart and writes the row,
// so the statement stays short however many rows it carries, and every value stays a bound one.
QString pack(const QVariantList& values) {
    // Example: {1, 2, "AB", null} packs to "0011" + "0012" + "002AB" + "-01", that is
    // "00110012002AB-01".
    QString out;
    for (const QVariant& v : values) {
        // A null text binds as NULL, as the statements of one row bind it.
        if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isNull())) {
            // PUT reads -1 as null and moves three characters on (I + 3 + MAXVALUE(-1, 0)).
            out += QStringLiteral("-01");
            continue;
        }
        // Numbers become their decimal text, which PUT's typed variables convert back on
        // assignment.
        const QString t = v.toString();
        // Lengths count characters as the server does (one WIN1254 byte each).
        out += QStringLiteral("%1").arg(t.toUcs4().size(), 3, 10, QLatin1Char('0'));
        out += t;
    }
    // The result must fit kPackedWidth, the declared width of each R parameter.
    return out;
}

// The block: kBlockRows packed rows R0, R1, ... (null for none) handed one by one to the
// procedure PUT, which reads the values named in `fields` (name and type) into variables of
// those names and runs `body` on them.
QByteArray blockSql(const std::vector<std::pair<const char*, QString>>& fields,
                    const QString& body) {
    // Every R parameter and PUT's argument use this type; WIN1254 is what makes a character one
    // byte for the length prefixes.
    const QString row = QStringLiteral("VARCHAR(%1) CHARACTER SET WIN1254").arg(kPackedWidth);
    QStringList params, calls, vars, reads;
    // A block always has kBlockRows parameters and calls, so one prepared text serves any row
    // count; unused slots are bound null and PUT returns at once for them.
    for (int r = 0; r < kBlockRows; ++r) {
        params << QStringLiteral("R%1 %2 = ?").arg(r).arg(row);
        calls << QStringLiteral("EXECUTE PROCEDURE PUT(:R%1);").arg(r);
    }
    for (const auto& [name, type] : fields) {
        vars << QStringLiteral("DECLARE %1 %2;").arg(QLatin1String(name), type);
        reads << QStringLiteral(
                     "L = CAST(SUBSTRING(R FROM I FOR 3) AS INTEGER); "
                     "IF (L < 0) THEN %1 = NULL; ELSE %1 = SUBSTRING(R FROM I + 3 FOR L); "
                     "I = I + 3 + MAXVALUE(L, 0);")
                     .arg(QLatin1String(name));
    }
    // The arguments fill %1 parameter list, %2 row type, %3 declarations, %4 reads, %5 body and %6
    // calls.
    return QStringLiteral(
               "EXECUTE BLOCK (%1) AS DECLARE PROCEDURE PUT (R %2) AS DECLARE I INTEGER = 1; "
               "DECLARE L INTEGER; %3 BEGIN IF (R IS NULL) THEN EXIT; %4 %5 END BEGIN %6 END")
        .arg(params.join(QStringLiteral(", ")), row, vars.join(QLatin1Char(' ')),
             reads.join(QLatin1Char(' ')), body, calls.join(QLatin1Char(' ')))
        .toLatin1();
}

QString columnType(const char* column) {
    // A variable of the column's own type converts the read text as the column would hold it.
    return QStringLiteral("TYPE OF COLUMN PLUTABLE.%1").arg(QLatin1String(column));
}
// Decimal variables stay text inside the block, as D4 keeps them in the single-row statements; the
// column converts them when written.
const QString kDecimalText = QStringLiteral("VARCHAR(24)");

// The inserts of a block, the values in kInsert's order.
const QByteArray& batchSql() {
    // Built once, on the first call, and kept in a function-local static.
    static const QByteArray sql = [] {
        const char* cols[kInsertParams] = {
            "SUBENO",      "DEPKODU",     "PLUKODU",     "PLUISMI",     "ITEMKOD",
            "FIXWEIGHT",   "TARE",        "SHELF_LIFE",  "PRICE",       "WEIGHT_MODE",
            "ISHIDA_KIND", "BERKEL_KIND", "ARTICLETXT2", "ARTICLETXT3", "ARTICLEFNT1",
            "ARTICLEFNT2", "ARTICLEFNT3", "SALESMES1",   "SALESMES2",   "SELECTED",
            "BARTYPE",     "POSCODE",     "POSFLAG",     "POSBARKOD",   "TARIHTIPI",
            "FUTPLU_INT1"};
        std::vector<std::pair<const char*, QString>> fields;
        QStringList names, values;
        for (int c = 0; c < kInsertParams; ++c) {
            // The four decimals are sent as decimalText strings and declared as text.
            const bool decimal = c >= 5 && c <= 8;  // FIXWEIGHT, TARE, SHELF_LIFE, PRICE
            fields.emplace_back(cols[c], decimal ? kDecimalText : columnType(cols[c]));
            names << QLatin1String(cols[c]);
            values << QLatin1Char(':') + QLatin1String(cols[c]);
        }
        // TAREKODU, LABELFORMAT and RECCHANGED get the same constants as in kInsert.
        return blockSql(
            fields, QStringLiteral("INSERT INTO PLUTABLE (%1, TAREKODU, LABELFORMAT, "
                                   "RECCHANGED) VALUES (%2, 0, 1, 1);")
                        .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))));
    }();
    return sql;
}

// A block of "update by key, insert when there is none"; each row carries the run's values
// (FONT1 to FUT2) after its own.
const QByteArray& upsertSql() {
    // The field order here is the order flushUpserts packs each row's values in; C is the counted
    // flag (1 or 0).
    static const QByteArray sql = [] {
        const std::vector<std::pair<const char*, QString>> fields = {
            {"SUBE", columnType("SUBENO")},
            {"DEP", columnType("DEPKODU")},
            {"PLU", columnType("PLUKODU")},
            {"NAME", columnType("PLUISMI")},
            {"ITEM", columnType("ITEMKOD")},
            {"FIX", kDecimalText},
            {"TARE", kDecimalText},
            {"SHELF", kDecimalText},
            {"PRICE", kDecimalText},
            {"C", QStringLiteral("SMALLINT")},
            {"ISH", columnType("ISHIDA_KIND")},
            {"BER", columnType("BERKEL_KIND")},
            {"T2", columnType("ARTICLETXT2")},
            {"T3", columnType("ARTICLETXT3")},
            {"PF", columnType("POSFLAG")},
            {"CODE", columnType("POSBARKOD")},
            {"TT", columnType("TARIHTIPI")},
            {"FONT1", columnType("ARTICLEFNT1")},
            {"MES1", QStringLiteral("SMALLINT")},
            {"MES2", QStringLiteral("SMALLINT")},
            {"SEL", columnType("SELECTED")},
            {"TARB", QStringLiteral("SMALLINT")},
            {"CNTP", QStringLiteral("SMALLINT")},
            {"WGTP", QStringLiteral("SMALLINT")},
            {"FUT1", QStringLiteral("SMALLINT")},
            {"FUT2", QStringLiteral("SMALLINT")},
        };
        // The UPDATE mirrors kInPlace, but each named variable serves all its uses, so C, MES1 and
        // MES2 travel once per row. When ROW_COUNT shows no row matched, the INSERT writes the row
        // as new: WEIGHT_MODE = C, and BARTYPE, POSCODE, POSBARKOD and FUTPLU_INT1 take their
        // counted or uncounted values from C alone.
        return blockSql(
            fields,
            QStringLiteral(
                "UPDATE PLUTABLE SET PLUISMI = :NAME, ITEMKOD = :ITEM, FIXWEIGHT = :FIX, "
                "TARE = :TARE, SHELF_LIFE = :SHELF, PRICE = :PRICE, "
                "WEIGHT_MODE = CASE WHEN :C = 1 THEN 1 ELSE WEIGHT_MODE END, "
                "ISHIDA_KIND = :ISH, BERKEL_KIND = :BER, ARTICLETXT2 = :T2, ARTICLETXT3 = :T3, "
                "ARTICLEFNT1 = :FONT1, ARTICLEFNT2 = 3, ARTICLEFNT3 = 3, "
                "SALESMES1 = CASE WHEN :MES1 > 0 THEN :MES1 ELSE COALESCE(SALESMES1, 0) END, "
                "SALESMES2 = CASE WHEN :MES2 > 0 THEN :MES2 ELSE COALESCE(SALESMES2, 0) END, "
                "LABELFORMAT = 1, RECCHANGED = 1, SELECTED = :SEL, "
                "BARTYPE = CASE WHEN :C = 1 OR WEIGHT_MODE = 1 THEN :TARB ELSE 1 END, "
                "POSCODE = CASE WHEN :C = 1 OR WEIGHT_MODE = 1 THEN :CNTP ELSE :WGTP END, "
                "POSFLAG = :PF, "
                "POSBARKOD = CASE WHEN :C = 1 OR WEIGHT_MODE = 1 THEN :CODE ELSE POSBARKOD END, "
                "TARIHTIPI = :TT, "
                "FUTPLU_INT1 = CASE WHEN :C = 1 OR WEIGHT_MODE = 1 THEN :FUT1 ELSE :FUT2 END "
                "WHERE SUBENO = :SUBE AND DEPKODU = :DEP AND PLUKODU = :PLU; "
                "IF (ROW_COUNT = 0) THEN INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, "
                "ITEMKOD, FIXWEIGHT, TAREKODU, TARE, SHELF_LIFE, PRICE, WEIGHT_MODE, ISHIDA_KIND, "
                "BERKEL_KIND, ARTICLETXT2, ARTICLETXT3, ARTICLEFNT1, ARTICLEFNT2, ARTICLEFNT3, "
                "SALESMES1, SALESMES2, LABELFORMAT, RECCHANGED, SELECTED, BARTYPE, POSCODE, "
                "POSFLAG, POSBARKOD, TARIHTIPI, FUTPLU_INT1) VALUES (:SUBE, :DEP, :PLU, "
                ":NAME, :ITEM, :FIX, 0, :TARE, :SHELF, :PRICE, :C, :ISH, :BER, :T2, "
                ":T3, :FONT1, 3, 3, IIF(:MES1 > 0, :MES1, 0), IIF(:MES2 > 0, :MES2, 0), 1, 1, "
                ":SEL, IIF(:C = 1, :TARB, 1), IIF(:C = 1, :CNTP, :WGTP), :PF, "
                "IIF(:C = 1, :CODE, NULL), :TT, IIF(:C = 1, :FUT1, :FUT2));"));
    }();
    return sql;
}

// A block a stop request cancelled ends the run: its rows one by one would wait again for a row
// another program holds.
void stopIfRequested(const QSqlQuery& q) {
    // Without a stop request it returns, and the caller goes on to redo the rows one by one.
    if (stoprequest::requested()) throw DbError(errorText(q));
}

// The types orNull gives to null int columns and to the bigint POSBARKOD.
const QMetaType kInt = QMetaType::fromType<int>();
const QMetaType kLong = QMetaType::fromType<qlonglong>();

}  // namespace

// Only the connection name is kept; each statement is prepared on first use.
PluImportStore::PluImportStore(const QString& connectionName) : connection_(connectionName) {}

PluImportStore::~PluImportStore() = default;

// Prepares `sql` into `q` on first use and then hands back the same query, so every statement is
// prepared once per store.
QSqlQuery& PluImportStore::prepared(std::unique_ptr<QSqlQuery>& q, const char* sql) {
    if (!q) {
        // The false argument asks for the connection without opening it, so the caller's open
        // connection and its transaction are used.
        q = std::make_unique<QSqlQuery>(QSqlDatabase::database(connection_, false));
        q->setForwardOnly(true);
        if (!q->prepare(QString::fromLatin1(sql))) {
            const QString e = errorText(*q);
            // A failed preparation is not kept, so the next call prepares again instead of
            // executing a broken query.
            q.reset();
            throw DbError(e);
        }
    }
    return *q;
}

void PluImportStore::exec(QSqlQuery& q) {
    // Every failed execution becomes a DbError with the text from errorText.
    if (!q.exec()) throw DbError(errorText(q));
}

void PluImportStore::deleteBranch(int sube) {
    // Queued rows are written first, so those of this branch are removed by the delete rather than
    // inserted after it.
    flush();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    if (!q.prepare(QStringLiteral("DELETE FROM PLUTABLE WHERE SUBENO = ?")))
        throw DbError(errorText(q));
    q.bindValue(0, sube);
    exec(q);
    // numRowsAffected can be -1 when the count is unknown; max counts that as 0.
    deleted_ += std::max(0, q.numRowsAffected());
}

void PluImportStore::deleteAll() {
    flush();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // Runs unprepared, as it is executed once per run at most.
    if (!q.exec(QStringLiteral("DELETE FROM PLUTABLE"))) throw DbError(errorText(q));
    deleted_ += std::max(0, q.numRowsAffected());
}

// Only one branch is tracked at a time: a second call replaces the first, and clearing present_
// forgets the keys recorded before.
void PluImportStore::assumeEmpty(int sube) {
    emptyKnown_ = true;
    emptySube_ = sube;
    present_.clear();
}

bool PluImportStore::find(const Key& k, Existing* out) {
    // In the empty branch a key not recorded in present_ means no row, and `out` is left
    // untouched; present_ holds the keys packed from dept's low 16 bits and plu's low 32 bits.
    if (known(k) && !present_.contains(packed(k))) return false;
    // Queued inserts and upserts must be in the table before the SELECT can see them.
    flush();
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
        // A null PRICE reads as 0.
        out->price = q.value(5).isNull() ? 0 : scaledFromText(q.value(5).toString());
        out->name = q.value(6).toString();
    }
    // Releases the result so the prepared query can run again.
    q.finish();
    return found;
}

bool PluImportStore::updateInPlace(const Key& k, const ImportArticle& a, const ImportSettings& s,
                                   int selected) {
    // A key known missing is answered with false before any statement or flush.
    if (knownMissing(k)) return false;
    flush();
    const bool done = updateInPlaceNow(k, a, s, selected);
    // written_ counts only a row that was actually met.
    if (done) ++written_;
    return done;
}

void PluImportStore::upsert(const Row& asNew, const ImportArticle& a, const ImportSettings& s) {
    // A key known missing goes to insert, which queues it without any update attempt.
    if (knownMissing(asNew.key)) {
        insert(asNew);
        return;
    }
    // Counted when queued, before the row is written.
    ++written_;
    if (!pending_.empty()) flush();  // rows held back for a known-empty table go first
    upserts_.push_back({asNew, a, line_});
    // flushUpserts applies the settings of the last upsert to every queued row, so `s` must stay
    // alive until the queue is flushed.
    settings_ = &s;
    // With batching off, each upsert is written at once; with it on, a full block of 1024 rows is
    // sent.
    if (!batching_ || int(upserts_.size()) == kBlockRows) flushUpserts();
}

void PluImportStore::flushUpserts() {
    if (upserts_.empty()) return;
    std::vector<Upsert> rows;
    // Swapping empties the queue first, so rows of a failed flush are not sent again by a later
    // one.
    rows.swap(upserts_);
    const ImportSettings& s = *settings_;
    if (batching_) {
        QSqlQuery& q = prepared(upsertBatch_, upsertSql().constData());
        for (int i = 0; i < kBlockRows; ++i) {
            if (i >= int(rows.size())) {
                // A null of type QString, so the driver can pass it to a VARCHAR parameter.
                q.bindValue(i, QVariant(QMetaType::fromType<QString>()));
                continue;
            }
            const Upsert& u = rows[i];
            const Row& r = u.row;
            q.bindValue(i, pack({r.key.sube,
                                 r.key.dept,
                                 r.key.plu,
                                 r.name,
                                 r.itemKod,
                                 decimalText(r.fixWeight),
                                 decimalText(r.tare),
                                 decimalText(r.shelfLife),
                                 decimalText(r.price),
                                 u.article.countedLine ? 1 : 0,
                                 r.ishidaKind,
                                 r.berkelKind,
                                 r.text2,
                                 r.text3,
                                 r.posFlag,
                                 u.article.posBarkod,
                                 r.tarihTipi,
                                 s.pluNameFont,
                                 s.mesaj1,
                                 s.mesaj2,
                                 r.selected,
                                 s.tarBarkTipi,
                                 s.cntPosCode,
                                 s.wgtPosCode,
                                 s.futInt1,
                                 s.futInt2}));
        }
        // One statement: when it fails, none of its rows stays, and they are done one by one.
        if (q.exec()) return;
        // A stop request ends the run here with the block's error; otherwise the block's rows are
        // redone below.
        stopIfRequested(q);
    }
    // Also the only path with batching off, where the queue holds one row.
    for (const Upsert& u : rows) {
        try {
            // Each row first tries the in-place update and is inserted only when no row matched.
            if (!updateInPlaceNow(u.row.key, u.article, s, u.row.selected)) insertNow(u.row);
        } catch (const DbError& e) {
            // The DbError becomes an import error tied to the row's own line; rows before it in
            // this loop stay written.
            ImportError ie(ImportError::Kind::Database, 0, e.message());
            ie.setLine(u.line);
            throw ie;
        }
    }
}

bool PluImportStore::updateInPlaceNow(const Key& k, const ImportArticle& a, const ImportSettings& s,
                                      int selected) {
    QSqlQuery& q = prepared(inPlace_, kInPlace);
    // The flag is bound at each of its five placeholders, since every ? in kInPlace takes its own
    // value.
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
    // SALESMES1 takes the setting twice, once for the test and once as the value; mesaj2 likewise.
    // For example, mesaj1 = 0 keeps the stored SALESMES1, or 0 when that is null.
    q.bindValue(i++, s.mesaj1);
    q.bindValue(i++, s.mesaj1);
    q.bindValue(i++, s.mesaj2);
    q.bindValue(i++, s.mesaj2);
    q.bindValue(i++, selected);
    // BARTYPE: with c = 1, or a stored WEIGHT_MODE of 1, it takes tarBarkTipi, otherwise 1.
    q.bindValue(i++, c);
    q.bindValue(i++, s.tarBarkTipi);
    // POSCODE: cntPosCode for a counted row, wgtPosCode for any other.
    q.bindValue(i++, c);
    q.bindValue(i++, s.cntPosCode);
    q.bindValue(i++, s.wgtPosCode);
    q.bindValue(i++, a.posFlag);
    // POSBARKOD is replaced only for a counted row and otherwise kept as stored.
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

// Binds 23 parameters from `i`: from 0 for kUpdate it returns 23, where the key goes; from 3 for
// kInsert it ends at 26.
int PluImportStore::bindFields(QSqlQuery& q, int i, const Row& r) {
    q.bindValue(i++, r.name);
    q.bindValue(i++, r.itemKod);
    q.bindValue(i++, decimalText(r.fixWeight));
    q.bindValue(i++, decimalText(r.tare));
    q.bindValue(i++, decimalText(r.shelfLife));
    q.bindValue(i++, decimalText(r.price));
    // The QVariant columns keep their nulls, but as typed nulls.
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
    return i;
}

void PluImportStore::bindInsert(QSqlQuery& q, int i, const Row& r) {
    q.bindValue(i++, r.key.sube);
    q.bindValue(i++, r.key.dept);
    q.bindValue(i++, r.key.plu);
    // Key first at `i`, then the 23 shared columns, filling kInsert's 26 placeholders.
    bindFields(q, i, r);
}

void PluImportStore::insertNow(const Row& r) {
    // Written immediately; callers that can hold rows queued must flush before calling it.
    QSqlQuery& q = prepared(insert_, kInsert);
    bindInsert(q, 0, r);
    exec(q);
}

void PluImportStore::insert(const Row& r) {
    ++written_;
    // Outside the empty branch nothing is queued; flush keeps earlier queued rows ahead of this
    // one.
    if (!known(r.key)) {
        flush();
        insertNow(r);
        return;
    }
    // Recorded before it is written, so find, knownMissing and deletePlu treat the key as present
    // from now on.
    present_.insert(packed(r.key));
    pending_.emplace_back(r, line_);
    // With batching off the row goes at once; with it on, a block is sent at 1024 rows.
    if (!batching_ || int(pending_.size()) == kBlockRows) flush();
}

void PluImportStore::flush() {
    // Upserts go first, then queued inserts.
    flushUpserts();
    if (pending_.empty()) return;
    std::vector<std::pair<Row, int>> rows;
    // Swapped out first, as in flushUpserts, so a failure leaves no rows queued.
    rows.swap(pending_);
    if (batching_) {
        QSqlQuery& q = prepared(batch_, batchSql().constData());
        for (int i = 0; i < kBlockRows; ++i) {
            if (i >= int(rows.size())) {
                // A typed null string makes PUT exit for the slot.
                q.bindValue(i, QVariant(QMetaType::fromType<QString>()));
                continue;
            }
            const Row& r = rows[i].first;
            q.bindValue(i, pack({r.key.sube,
                                 r.key.dept,
                                 r.key.plu,
                                 r.name,
                                 r.itemKod,
                                 decimalText(r.fixWeight),
                                 decimalText(r.tare),
                                 decimalText(r.shelfLife),
                                 decimalText(r.price),
                                 r.weightMode,
                                 r.ishidaKind,
                                 r.berkelKind,
                                 r.text2,
                                 r.text3,
                                 r.font1,
                                 r.font2,
                                 r.font3,
                                 r.salesMes1,
                                 r.salesMes2,
                                 r.selected,
                                 r.barType,
                                 r.posCode,
                                 r.posFlag,
                                 r.posBarkod,
                                 r.tarihTipi,
                                 r.futPlu}));
        }
        // The block is one statement: when it fails, none of its rows stays.
        if (q.exec()) return;
        // A stop request ends the run; any other failure redoes the rows one by one below.
        stopIfRequested(q);
    }
    for (const auto& [row, line] : rows) {
        try {
            // Row by row, each failure is tied to its own line and the rows before it stay
            // written.
            insertNow(row);
        } catch (const DbError& e) {
            ImportError ie(ImportError::Kind::Database, 0, e.message());
            ie.setLine(line);
            throw ie;
        }
    }
}

void PluImportStore::update(const Row& r) {
    ++written_;
    flush();
    QSqlQuery& q = prepared(update_, kUpdate);
    // bindFields returns 23, where the three key parameters start.
    int i = bindFields(q, 0, r);
    q.bindValue(i++, r.key.sube);
    q.bindValue(i++, r.key.dept);
    q.bindValue(i++, r.key.plu);
    exec(q);
}

void PluImportStore::updateNameBarcodePrice(const Key& k, const QString& itemKod, qint64 price,
                                            const QString& name, int selected) {
    // Counted even when no row matches the key.
    ++written_;
    flush();
    QSqlQuery& q = prepared(short_, kShort);
    q.bindValue(0, itemKod);
    // The price travels as decimal text, like every decimal here.
    q.bindValue(1, decimalText(price));
    q.bindValue(2, name);
    q.bindValue(3, selected);
    q.bindValue(4, k.sube);
    q.bindValue(5, k.dept);
    q.bindValue(6, k.plu);
    exec(q);
}

void PluImportStore::deletePlu(const Key& k) {
    // In the empty branch a key not in present_ needs no statement; remove() also forgets a
    // recorded key, so a later find sees it missing.
    if (known(k) && !present_.remove(packed(k))) return;  // no such row
    // A queued insert of the same key is written first, so the delete removes it.
    flush();
    QSqlQuery& q = prepared(delete_, kDelete);
    q.bindValue(0, k.sube);
    q.bindValue(1, k.dept);
    q.bindValue(2, k.plu);
    exec(q);
    // Only rows the database reports removed are counted; an unknown count adds nothing.
    deleted_ += std::max(0, q.numRowsAffected());
}

bool PluImportStore::deletedListed(int sube, const QString& pluNo) {
    // Flushed so queued writes precede the lookup, as with every other statement.
    flush();
    QSqlQuery& q = prepared(delFind_, kDelFind);
    q.bindValue(0, sube);
    q.bindValue(1, pluNo);
    exec(q);
    const bool found = q.next();
    q.finish();
    return found;
}

void PluImportStore::addDeleted(int sube, const QString& pluNo) {
    flush();
    QSqlQuery& q = prepared(delAdd_, kDelAdd);
    // PLUNO comes first, matching kDelAdd's column list.
    q.bindValue(0, pluNo);
    q.bindValue(1, sube);
    exec(q);
}
