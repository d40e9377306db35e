/*
 * PluEditorCore holds the PLU editor's logic on dm_.IBPLU. It reads the picked values of the
 * current row, writes them back while the row is edited, and checks a row before posting it: a
 * price must be present, the values must fit every working scale of the branch, and the key must
 * not be taken. Saving and deleting run inside dm_.saveWork, so each change commits as one unit.
 * readPicks records the key a browsed row had, so the duplicate check can skip a row whose key did
 * not change. The branch's scale list is cached by branch and by the connection's transaction
 * generation.
 */
#include "scale/PluEditorCore.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "data/DbError.h"
#include "data/FieldRules.h"
#include "data/TKoraDM.h"
#include "data/TxGeneration.h"
#include "data/VarParam.h"
#include "transfer/PluFit.h"

namespace {

// These are the key columns in PLU list order; keyOf, locateKey and compareKeys use them.
const QStringList kKey = {QStringLiteral("SUBENO"), QStringLiteral("DEPKODU"),
                          QStringLiteral("PLUKODU")};

QVariantList keyOf(const DataSet& p) {
    return {p.value(kKey[0]), p.value(kKey[1]), p.value(kKey[2])};
}

// Key order of the PLU list: -1, 0, 1.
int compareKeys(const QVariantList& a, const QVariantList& b) {
    for (int i = 0; i < 3; ++i) {
        // Values compare as 64-bit integers, so a null becomes 0. For example, (1,2,10) against
        // (1,3,1) gives -1 at the second column.
        const qint64 x = a[i].toLongLong(), y = b[i].toLongLong();
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

}  // namespace

PluEditorCore::PluEditorCore(TKoraDM& dm) : dm_(dm) {}

void PluEditorCore::addMessage(QStringList& mes1, QStringList& mes2, int tip, int kodu,
                               const QString& text) {
    QStringList* list = nullptr;
    // Type 2 with a code up to 199 goes to the first list and type 3 to the second; other types
    // and negative codes are dropped.
    if (tip == 2 && kodu <= 199)
        list = &mes1;
    else if (tip == 3)
        list = &mes2;
    if (!list || kodu < 0) return;
    while (list->size() <= kodu) list->append(QString::number(list->size()) + QStringLiteral(") "));
    (*list)[kodu] = QString::number(kodu) + QStringLiteral(") ") + text;
}

void PluEditorCore::rebuildMessageLists() {
    stale_ = false;
    // Entry 0 is "0) Yok " unless a message with code 0 replaces it.
    mes1_ = {QStringLiteral("0) Yok ")};
    mes2_ = {QStringLiteral("0) Yok ")};
    // Read in the editing transaction: a message saved a moment ago is there.
    QSqlQuery q(QSqlDatabase::database(dm_.transParamConnection(), false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT * FROM MESAJLAR ORDER BY MESAJTIP,KODU")))
        throw DbError(q.lastError().text());
    while (q.next())
        addMessage(mes1_, mes2_, q.value("MESAJTIP").toInt(), q.value("KODU").toInt(),
                   q.value("MESAJ").toString());
}

PluEditorCore::Picks PluEditorCore::load() {
    Picks r = readPicks();
    const DataSet& p = dm_.IBPLU;
    // Read now, while the clerk looks at the row, so that its save does not wait for it. A
    // failure here is left for the save, which reads again and reports it.
    if ((haveKey_ || p.state() == DataSet::State::Insert) && !p.value("SUBENO").isNull()) {
        try {
            // The call fills the scale cache; its result is not needed here.
            scalesOf(p.asInt("SUBENO"));
        } catch (const DbError&) {
        }
    }
    return r;
}

PluEditorCore::Picks PluEditorCore::readPicks() {
    DataSet& p = dm_.IBPLU;
    Picks r;
    r.mes1 = p.asInt("SALESMES1");
    r.mes2 = p.asInt("SALESMES2");
    r.xt = p.asInt("POSCODE");
    r.aclas = p.asInt("FUTPLU_INT1");
    r.barType = p.asInt("BARTYPE");
    r.tarih = p.asInt("TARIHTIPI");
    // haveKey_ is true only for a browsed, non-empty row. key_ is recorded in every state, but
    // keyProblem uses it only when haveKey_ is true.
    haveKey_ = p.state() == DataSet::State::Browse && !p.isEmpty();
    key_ = {p.value("SUBENO"), p.value("DEPKODU"), p.value("PLUKODU")};
    return r;
}

void PluEditorCore::ensureEditing() {
    DataSet& p = dm_.IBPLU;
    // Only Browse switches to Edit; a row already in Insert or Edit stays as it is.
    if (p.state() == DataSet::State::Browse) p.edit();
}

bool PluEditorCore::fillAclasDefault(Picks& r) {
    // The default fills only an unset AClas value (0) on an existing row, and returns whether it
    // did.
    if (r.aclas != 0 || dm_.IBPLU.isEmpty()) return false;
    ensureEditing();
    VarParam v(dm_.IBTblParam);
    // A non-zero weight mode takes FUT_INT1 and zero takes FUT_INT2, the same choice
    // saleTypeChanged makes.
    const int value =
        dm_.IBPLU.asInt("WEIGHT_MODE") != 0 ? v.asInt("FUT_INT1") : v.asInt("FUT_INT2");
    dm_.IBPLU.setValue("FUTPLU_INT1", value);
    r.aclas = value;
    return true;
}

QString PluEditorCore::keyProblem() const {
    const DataSet& p = dm_.IBPLU;
    if (p.state() != DataSet::State::Edit && p.state() != DataSet::State::Insert) return {};
    const QVariant plu = p.value("PLUKODU");
    if (plu.isNull()) return QStringLiteral("PLU numarası boş olamaz !\rKayıt edilmedi.");
    const QVariantList key = {p.value("SUBENO"), p.value("DEPKODU"), plu};
    // An edited row whose key is the one it was browsed with needs no query, because its own row
    // would be counted. The comparison is by toInt.
    if (p.state() == DataSet::State::Edit && haveKey_ && key[0].toInt() == key_[0].toInt() &&
        key[1].toInt() == key_[1].toInt() && key[2].toInt() == key_[2].toInt())
        return {};
    // The count runs in the editing transaction, so rows this transaction wrote are counted.
    QSqlQuery q(QSqlDatabase::database(dm_.transParamConnection(), false));
    q.prepare(QStringLiteral(
        "SELECT COUNT(*) FROM PLUTABLE WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?"));
    for (int i = 0; i < 3; ++i) q.addBindValue(key[i].toInt());
    // A failed query, or one without a result row, throws DbError.
    if (!q.exec() || !q.next()) throw DbError(q.lastError().text());
    // Any existing row with the key makes this a duplicate for a new row, and for an edited row
    // whose key changed.
    if (q.value(0).toInt() == 0) return {};
    return QStringLiteral(
               "%1 numaralı PLU bu şube (%2) ve departmanda (%3) zaten var !\r"
               "Kayıt edilmedi.")
        .arg(key[2].toInt())
        .arg(key[0].toInt())
        .arg(key[1].toInt());
}

fieldrules::Field PluEditorCore::ruleOf(const QString& column) {
    using F = fieldrules::Field;
    static const QHash<QString, F> rules = {
        {QStringLiteral("PLUKODU"), F::PluNo},       {QStringLiteral("ITEMKOD"), F::ItemCode},
        {QStringLiteral("PRICE"), F::Price},         {QStringLiteral("TARE"), F::Weight},
        {QStringLiteral("FIXWEIGHT"), F::Weight},    {QStringLiteral("SHELF_LIFE"), F::ShelfLife},
        {QStringLiteral("POSBARKOD"), F::PosBarkod}, {QStringLiteral("POSFLAG"), F::PosFlag},
        {QStringLiteral("ALTLIMIT"), F::Decimal},    {QStringLiteral("USTLIMIT"), F::Decimal},
        {QStringLiteral("KASAMIKTAR"), F::Whole},    {QStringLiteral("URUNMIKTAR"), F::Whole},
        {QStringLiteral("ARATOPLAMKODU"), F::Whole}, {QStringLiteral("LABELFORMAT"), F::Whole},
    };
    // Columns are matched in upper case, and any column not listed gets the Text rule.
    return rules.value(column.toUpper(), F::Text);
}

const QVector<PluEditorCore::Scale>& PluEditorCore::scalesOf(int subeno) const {
    const QString connection = dm_.transParamConnection();
    const quint64 generation = txgen::current(connection);
    // The cached list is reused only for the same branch and the same generation of the
    // connection, and only while dm_ holds no unsaved edits.
    if (scalesKept_ && scalesBranch_ == subeno && scalesGeneration_ == generation &&
        dm_.unsavedEdits().isEmpty())
        return scales_;
    // Dropping the cache first means a query that throws leaves nothing marked as kept.
    scalesKept_ = false;
    scales_.clear();
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT MAKTIPI, IP, DESCRIPTION FROM NETPARAM WHERE MAKKODU > 0 AND SUBENO = ? "
        "AND (NOTWORK IS NULL OR NOTWORK <> 1) ORDER BY GRUPKODU, MAKKODU"));
    q.addBindValue(subeno);
    if (!q.exec()) throw DbError(q.lastError().text());
    while (q.next())
        scales_.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
    // A list read while unsaved edits exist is returned but not kept, so the next call reads
    // again.
    scalesKept_ = dm_.unsavedEdits().isEmpty();
    scalesBranch_ = subeno;
    scalesGeneration_ = generation;
    return scales_;
}

QString PluEditorCore::scaleProblem(const PluFields& fields, int subeno) const {
    QStringList lines;
    for (const Scale& s : scalesOf(subeno)) {
        const plufit::Family family = plufit::familyOf(s.type);
        // Scales whose type maps to no family cannot refuse a value and are skipped.
        if (family == plufit::Family::None) continue;
        const QStringList refused = plufit::refused(family, fields);
        if (refused.isEmpty()) continue;
        QStringList names;
        for (const QString& c : refused) names << fieldrules::caption(c);
        // Each refusing scale adds one line: IP, description, family name in parentheses, then the
        // captions of the refused fields.
        lines << QStringLiteral("%1 %2 (%3): %4")
                     .arg(s.ip.trimmed(), s.description.trimmed(), plufit::familyName(family),
                          names.join(QStringLiteral(", ")));
    }
    if (lines.isEmpty()) return {};
    return QStringLiteral(
               "Bu PLU'nun değerleri şu terazilere olduğu gibi gönderilemez:\r%1\r"
               "Kayıt edilmedi.")
        .arg(lines.join(QStringLiteral("\r")));
}

QString PluEditorCore::rowProblem() const {
    const DataSet& p = dm_.IBPLU;
    if (p.state() != DataSet::State::Edit && p.state() != DataSet::State::Insert) return {};
    // A price is never stored empty: a scale would print it as 0,00.
    if (p.value("PRICE").isNull())
        return QStringLiteral("Fiyat boş bırakılamaz !\rKayıt edilmedi.");
    // The checks run in order (price, then scales, then key), and the first message found is
    // returned.
    const QString scales = scaleProblem(PluFields::fromDataSet(p), p.asInt("SUBENO"));
    if (!scales.isEmpty()) return scales;
    return keyProblem();
}

QString PluEditorCore::save(const Picks& r) {
    DataSet& p = dm_.IBPLU;
    // A browsed row has nothing to save and gives an empty result.
    if (p.state() != DataSet::State::Edit && p.state() != DataSet::State::Insert) return {};
    const QString problem = rowProblem();
    if (!problem.isEmpty()) return problem;
    // Written on the row as it is when the save runs: a mark another program cleared meanwhile
    // is set again, since this save changed the PLU.
    commitRow([&p, r] {
        p.setValue("RECCHANGED", 1);
        p.setValue("SALESMES1", r.mes1 > 0 ? r.mes1 : 0);
        p.setValue("SALESMES2", r.mes2 > 0 ? r.mes2 : 0);
        p.setValue("POSCODE", r.xt);
        p.setValue("FUTPLU_INT1", r.aclas);
        p.setValue("BARTYPE", r.barType);
        p.setValue("TARIHTIPI", r.tarih);
    });
    // The window stays on the row: the scales are read again when the next save needs them.
    readPicks();
    return {};
}

void PluEditorCore::commitRow(const std::function<void()>& beforePost) {
    DataSet& p = dm_.IBPLU;
    // The key is taken before posting so the row can still be found if placeOn fails.
    const QVariantList key = keyOf(p);
    // Saved is durable at once: the scheduled run and the other programs see it, and no row of
    // this window stays locked while the clerk is away.
    QVector<QVariant> saved;
    // beforePost runs inside the unit before the post, and saved copies the row as the post left
    // it.
    dm_.saveWork(&p, [&p, &beforePost, &saved] {
        if (beforePost) beforePost();
        p.post();
        saved = p.currentRow();
    });
    // The row is as this save left it: the cursor goes back onto it without reading it again.
    if (!p.placeOn(saved)) locateKey(key);
}

bool PluEditorCore::locateKey(const QVariantList& key) {
    return dm_.IBPLU.locate(kKey, key);
}

void PluEditorCore::locateAtOrAfter(const QVariantList& key) {
    DataSet& p = dm_.IBPLU;
    // The scan starts at the first row and stops at the first key at or after the given one. If
    // every key is smaller, it ends on the last row. For example, with keys 1, 3 and 5, deleting 3
    // lands on 5, and deleting 5 lands on the last row.
    for (p.first(); !p.eof(); p.next())
        if (compareKeys(keyOf(p), key) >= 0) return;
    p.last();
}

QString PluEditorCore::postPending() {
    DataSet& p = dm_.IBPLU;
    if (p.state() != DataSet::State::Edit && p.state() != DataSet::State::Insert) return {};
    const QString problem = rowProblem();
    if (!problem.isEmpty()) return problem;
    // No beforePost is given here, so RECCHANGED and the picks are not written by this path.
    commitRow();
    return {};
}

void PluEditorCore::picksChanged(const Picks& r) {
    // An empty dataset that is only browsed has no row to write the picks on.
    if (dm_.IBPLU.isEmpty() && dm_.IBPLU.state() == DataSet::State::Browse) return;
    ensureEditing();
    DataSet& p = dm_.IBPLU;
    p.setValue("SALESMES1", r.mes1);
    p.setValue("SALESMES2", r.mes2);
    p.setValue("POSCODE", r.xt);
    p.setValue("FUTPLU_INT1", r.aclas);
    p.setValue("BARTYPE", r.barType);
    p.setValue("TARIHTIPI", r.tarih);
}

void PluEditorCore::saleTypeChanged(int weightMode, Picks& r) {
    if (!dm_.IBTblParam.active()) return;
    if (dm_.IBPLU.isEmpty() && dm_.IBPLU.state() == DataSet::State::Browse) return;
    ensureEditing();
    VarParam v(dm_.IBTblParam);
    DataSet& p = dm_.IBPLU;
    // A non-zero weight mode takes XTCNTPOSCODE and FUT_INT1; zero takes XTWGTPOSCODE and
    // FUT_INT2. The picks are then read back from the row.
    if (weightMode != 0) {
        p.setValue("POSCODE", v.asInt("XTCNTPOSCODE"));
        p.setValue("FUTPLU_INT1", v.asInt("FUT_INT1"));
    } else {
        p.setValue("POSCODE", v.asInt("XTWGTPOSCODE"));
        p.setValue("FUTPLU_INT1", v.asInt("FUT_INT2"));
    }
    r.xt = p.asInt("POSCODE");
    r.aclas = p.asInt("FUTPLU_INT1");
}

bool PluEditorCore::deleteCurrent() {
    DataSet& p = dm_.IBPLU;
    // An unsaved new row is simply cancelled. The result tells whether any row remains to show.
    if (p.state() == DataSet::State::Insert) {
        p.cancel();
        return !p.isEmpty();
    }
    if (p.isEmpty()) return false;
    const QVariantList key = keyOf(p);
    // The row, its pending changes and its DELETEDPLU record go as one unit, committed at once.
    dm_.saveWork(&p, [&] {
        // Pending edits are posted inside the same unit. A browsed row is located again by its
        // key, and if it is gone, nothing further is written.
        if (p.state() != DataSet::State::Browse)
            p.post();
        else if (!locateKey(key))
            return;  // another program deleted it meanwhile
        const QString plu = QString::number(p.asInt("PLUKODU"));
        const int sube = p.asInt("SUBENO");
        DataSet& del = dm_.IBTblDel;
        // The filter looks for an existing DELETEDPLU record for this PLU and branch, so deleting
        // the same number twice leaves one record.
        del.setFilter(QStringLiteral("PLUNO = %1 AND SUBENO = %2").arg(plu).arg(sube));
        del.setFiltered(true);
        try {
            del.first();
            if (del.eof()) {
                del.insert();
                del.setValue("PLUNO", plu);
                del.setValue("SUBENO", sube);
                del.setValue("DEPKOD", QStringLiteral("1"));
                del.post();
            }
        } catch (...) {
            // The filter is cleared before rethrowing, so IBTblDel is not left filtered after a
            // failure.
            del.setFiltered(false);
            throw;
        }
        del.setFiltered(false);
        p.remove();
    });
    // The row that followed the deleted one is the current row.
    locateAtOrAfter(key);
    return true;
}

QString PluEditorCore::lengthError(Field f, const QString& text) {
    switch (f) {
        case Field::Price:
            // Lengths count the characters of the text as typed. For example, the 9-character
            // price "123456789" is refused. Fields not listed here have no length rule.
            return text.size() > 8 ? QStringLiteral("Fiyat 8 (Sekiz) haneden büyük olamaz !")
                                   : QString();
        case Field::ShelfLife:
            return text.size() > 4 ? QStringLiteral("Ürün ömrü 4 (Dört) haneden büyük olamaz !")
                                   : QString();
        case Field::PosBarkod:
            return text.size() > 10 ? QStringLiteral("Barkod 10 (On) haneden büyük olamaz !")
                                    : QString();
        case Field::PosFlag:
            return text.size() > 4 ? QStringLiteral("Pos Flag 4 (Dört) haneden büyük olamaz !")
                                   : QString();
    }
    return {};
}
