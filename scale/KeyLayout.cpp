/*
 * A static table describes the five key families. From it the code derives the keyboard rows, the
 * tile captions and the workbook cell of each key. KeyLayout keeps one key table of one scale in
 * slots_, indexed by key number. It loads and writes only the IBPreDefs rows that taken() accepts.
 * save() runs writeSlots inside dm_.saveWork, so the updates and inserts of one table commit
 * together.
 */
#include "scale/KeyLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "data/DbError.h"
#include "data/LockWait.h"
#include "data/TKoraDM.h"
#include "workbook/TemplateFiller.h"
#include "workbook/WorkbookWriter.h"

namespace keys {
namespace {

// Fields follow FamilyInfo: family, editor class, caption, keyCount, tables, numberField,
// askDeleteAll, template name, result name.
const FamilyInfo kFamilies[] = {
    {Family::AcBc3000, "TFormAcBcTus", QStringLiteral("Ac/Bc 3000 Serisi"), 176, true, false, false,
     QStringLiteral("Olvado"), QStringLiteral("OlvadoTus")},
    {Family::Ac4000, "TFormAc4000Tus", QStringLiteral("Ac 3000-4000 Serisi"), 176, false, true,
     true, QStringLiteral("Olvado"), QStringLiteral("OlvadoTus")},
    {Family::Bc4000, "TFormBc4000Tus", QStringLiteral("Bc 4000 Serisi"), 176, false, true, true,
     QStringLiteral("Bc4000"), QStringLiteral("Bc4000Tus")},
    {Family::Astra, "TFormAstraTus", QStringLiteral("Ishida Astra"), 64, false, true, false,
     QStringLiteral("Astra"), QStringLiteral("AstraTus")},
    {Family::AClas, "TFormAClasTus", QStringLiteral("AClas Serisi"), 112, false, true, true,
     QStringLiteral("AClas"), QStringLiteral("AClasTus")},
};

// First key of each Astra keyboard row and the keys of the row shown as tiles.
const int kAstraRowStart[] = {1, 14, 27, 40, 53};
// Each row's range is inclusive. For example, the second row shows keys 14 to 21.
const int kAstraTileEnd[] = {8, 21, 35, 48, 61};
// The workbook holds three more keys on the first row than the keyboard shows.
const int kAstraCellEnd[] = {11, 21, 35, 48, 61};

// Keys are numbered row by row from 1. With 8 rows of 11 columns, the first row holds 1 to 11 and
// the last holds 78 to 88.
QVector<QVector<int>> grid(int rows, int cols) {
    QVector<QVector<int>> out;
    for (int r = 0; r < rows; ++r) {
        QVector<int> row;
        for (int c = 0; c < cols; ++c) row.append(r * cols + c + 1);
        out.append(row);
    }
    return out;
}

}  // namespace

const FamilyInfo& info(Family f) {
    for (const FamilyInfo& i : kFamilies)
        if (i.family == f) return i;
    // A family missing from the table falls back to the first entry instead of failing.
    return kFamilies[0];
}

bool familyForType(int makTipi, Family* f) {
    const machinetypes::MachineType* t = machinetypes::find(makTipi);
    // For an unknown type, *f is left unchanged.
    if (!t) return false;
    *f = t->keys;
    return true;
}

QVector<QVector<int>> tileRows(Family f) {
    switch (f) {
        case Family::AcBc3000:
        case Family::Ac4000:
            return grid(8, 11);
        case Family::Bc4000:
            return grid(8, 10);
        case Family::AClas:
            return grid(8, 14);
        case Family::Astra: {
            QVector<QVector<int>> out;
            for (int r = 0; r < 5; ++r) {
                QVector<int> row;
                for (int k = kAstraRowStart[r]; k <= kAstraTileEnd[r]; ++k) row.append(k);
                out.append(row);
            }
            return out;
        }
    }
    return {};
}

QString tableWord(int table) {
    static const char* const words[] = {"Sıfır", "Bir",    "İki",    "Üç",    "Dört",
                                        "Beş",   "Altı",   "Yedi",   "Sekiz", "Dokuz",
                                        "On",    "On bir", "On iki", "On üç", "On dört"};
    // The bounds check keeps the index inside the 15 words.
    if (table < 0 || table > 14) return {};
    return QString::fromUtf8(words[table]);
}

Plu lookupPlu(TKoraDM& dm, int plu) {
    QSqlQuery q(QSqlDatabase::database(dm.transParamConnection()));
    q.prepare(
        QStringLiteral("SELECT PLUISMI FROM PLUTABLE WHERE PLUKODU = ? "
                       "ORDER BY SUBENO, DEPKODU, PLUKODU ROWS 1"));
    q.addBindValue(plu);
    // A failed query throws DbError with the lockwait description; a missing PLU does not throw
    // and returns found false.
    if (!q.exec()) throw DbError(lockwait::describe(q));
    Plu p;
    if (q.next()) {
        p.found = true;
        p.name = q.value(0).toString();
    }
    return p;
}

QString emptyCaption(Family f, int key) {
    // The Astra family gets one more leading blank. For example, key 7 becomes four blanks and "7"
    // in other families, and five blanks and "7" for Astra.
    const QString blanks = f == Family::Astra ? QStringLiteral("     ") : QStringLiteral("    ");
    return blanks + QString::number(key);
}

QString tileCaption(Family f, int key, int plu, const Plu& p) {
    // A PLU of 0 or less marks an empty key, which shows only its number.
    if (plu <= 0) return emptyCaption(f, key);
    const QString gap = f == Family::Astra ? QStringLiteral("      ") : QStringLiteral("     ");
    // For example, key 7 of Bc4000 holding PLU 25 gives "    7", five blanks, "25", two blanks,
    // then the name, or "Bulunamadı" when the PLU has no row.
    return emptyCaption(f, key) + gap + QString::number(plu) + QStringLiteral("  ") +
           (p.found ? p.name : QStringLiteral("Bulunamadı"));
}

QString workbookText(int plu, const Plu& p) {
    QString t = QString::number(plu) + QStringLiteral("  ");
    // The padding aligns the names: PLU 5 gets ten blanks before the name, PLU 42 gets six, and
    // 100 or more gets three.
    if (plu < 10)
        t += QStringLiteral("       ");
    else if (plu < 100)
        t += QStringLiteral("   ");
    t += QLatin1Char(' ');
    t += p.found ? p.name : QStringLiteral(" bulunamadı ");
    return t;
}

QVector<workbook::Cell> workbookCells(Family f, const QVector<int>& keySlots,
                                      const std::function<Plu(int)>& lookup) {
    QVector<workbook::Cell> cells;
    // put turns the 1-based sheet position into a 0-based cell. It skips keys past the end of
    // keySlots and keys holding 0 or less, and calls lookup only for placed keys.
    auto put = [&](int key, int row, int col) {  // row, col as the sheet numbers them, from 1
        const int p = key < keySlots.size() ? keySlots[key] : 0;
        if (p > 0) cells.append({row - 1, col - 1, workbookText(p, lookup(p)), {}, false});
    };
    const int n = info(f).keyCount;
    switch (f) {
        case Family::AcBc3000:
        case Family::Ac4000:
            // Keys take every other row and column, starting at sheet cell (3,3). For example, key
            // 12 lands on row 5, column 3, which is cell (4,2).
            for (int k = 1; k <= n; ++k) put(k, 3 + 2 * ((k - 1) / 11), 3 + 2 * ((k - 1) % 11));
            break;
        case Family::Bc4000:
            for (int k = 1; k <= n; ++k) put(k, 3 + 2 * ((k - 1) / 10), 3 + 2 * ((k - 1) % 10));
            break;
        case Family::AClas:
            // AClas keys fill a dense grid of 14 columns from sheet cell (2,2); key 15 lands on
            // row 3, column 2.
            for (int k = 1; k <= n; ++k) put(k, 2 + (k - 1) / 14, 2 + (k - 1) % 14);
            break;
        case Family::Astra:
            for (int r = 0; r < 5; ++r)
                for (int k = kAstraRowStart[r]; k <= kAstraCellEnd[r]; ++k)
                    put(k, 4 + 2 * r, 5 + 2 * (k - kAstraRowStart[r]));
            break;
    }
    return cells;
}

bool writeWorkbook(Family f, const QVector<int>& keySlots, const std::function<Plu(int)>& lookup,
                   const QString& commsFolder, QString* written, QString* error) {
    const QDir dir(commsFolder);
    const QString result = dir.filePath(info(f).resultName + QStringLiteral(".xlsx"));
    const QString tpl = dir.filePath(info(f).templateName + QStringLiteral(".xlsx"));
    const QVector<workbook::Cell> cells = workbookCells(f, keySlots, lookup);
    *written = result;
    // When the template exists, the cells fill it; otherwise a new sheet holds only the cells.
    if (QFileInfo::exists(tpl)) return workbook::fillTemplate(tpl, result, cells, error);
    workbook::Sheet sheet;
    sheet.cells = cells;
    return workbook::writeNew(result, sheet, error);
}

KeyLayout::KeyLayout(TKoraDM& dm, Family f, int group, int machine, int makTipi)
    : dm_(dm),
      family_(f),
      group_(group),
      machine_(machine),
      makTipi_(makTipi),
      slots_(info(f).keyCount + 1, 0) {}

void KeyLayout::setSlot(int key, int plu) {
    // Keys outside 1..keyCount are ignored.
    if (key >= 1 && key < slots_.size()) slots_[key] = plu;
}

bool KeyLayout::taken(const DataSet& ds) const {
    if (ds.asInt("GRUPKODU") != group_ || ds.asInt("MAKKODU") != machine_) return false;
    const int k = ds.asInt("KEYNUM");
    // The key range check also protects the slots_[k] indexing in load and writeSlots.
    if (k < 1 || k > slotCount()) return false;
    // Astra rows carry no table, so KEYDEPSUBE is not compared for them.
    if (family_ == Family::Astra) return true;
    // A row with a null KEYDEPSUBE never matches, not even for table 0.
    return !ds.isNull("KEYDEPSUBE") && ds.asInt("KEYDEPSUBE") == table_;
}

void KeyLayout::load(int table) {
    // A family without tables always works on table 0, whatever it is asked for.
    table_ = info(family_).tables ? table : 0;
    slots_.fill(0);
    loaded_.clear();
    DataSet& ds = dm_.IBPreDefs;
    if (!ds.active()) ds.open();
    for (ds.first(); !ds.eof(); ds.next()) {
        if (!taken(ds)) continue;
        const int k = ds.asInt("KEYNUM");
        slots_[k] = ds.asInt("KEYCONT");
        // loaded_ follows the dataset's order, so lastLoadedKey is the last key met, not the
        // highest.
        if (slots_[k] > 0) loaded_.append(k);
    }
}

void KeyLayout::save() {
    // The layout is one unit, committed at once from a fresh snapshot; a failure keeps nothing
    // of it (the slots stay as the user set them, for another try).
    dm_.saveWork(nullptr, [this] { writeSlots(); });
}

void KeyLayout::writeSlots() {
    // stored marks keys that already have a row, so the second loop inserts only the missing ones.
    QVector<bool> stored(slots_.size(), false);
    DataSet& ds = dm_.IBPreDefs;
    if (!ds.active()) ds.open();
    for (ds.first(); !ds.eof(); ds.next()) {
        if (!taken(ds)) continue;
        const int k = ds.asInt("KEYNUM");
        // A null KEYCONT is rewritten even when the slot holds the value asInt reads back from the
        // null.
        if (ds.asInt("KEYCONT") != slots_[k] || ds.isNull("KEYCONT")) {
            ds.edit();
            ds.setValue("KEYCONT", slots_[k]);
            ds.post();
        }
        stored[k] = true;
    }
    for (int k = 1; k < slots_.size(); ++k) {
        // An emptied key that already had a row was set to 0 above. An empty key with no row gets
        // no new row.
        if (slots_[k] <= 0 || stored[k]) continue;
        ds.append();
        ds.setValue("GRUPKODU", group_);
        ds.setValue("MAKKODU", machine_);
        ds.setValue("KEYNUM", k);
        ds.setValue("KEYCONT", slots_[k]);
        // Astra rows are written without KEYDEPSUBE, which is why taken() skips that column for
        // them.
        if (family_ != Family::Astra) ds.setValue("KEYDEPSUBE", table_);
        ds.setValue("MAKTIPI", makTipi_);
        ds.setValue("KEYFUNC", 300);
        ds.post();
    }
}

}  // namespace keys
