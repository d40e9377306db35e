/*
 * Tests the scale key layouts: how a machine type maps to a keyboard family with its editor form,
 * key count and tile rows; the caption and workbook texts built from a key and its PLU; how
 * KeyLayout loads and saves PRESETDEFS rows for one scale and table; the PLU name lookup; and
 * writing a key workbook with or without a template. The fixture seeds PLUs 7, 12 and 345 in
 * branch 0, so lookups find those names and 999 comes back not found. After a save, rows() reads
 * the table back so it can be compared with PresetRow values.
 */
#include <gtest/gtest.h>

#include <QSqlQuery>
#include <QTemporaryDir>

#include "scale/KeyLayout.h"
#include "tests/support/TempDatabase.h"
#include "workbook/WorkbookReader.h"
#include "workbook/WorkbookWriter.h"

using keys::Family;

namespace {

// One PRESETDEFS row as rows() reads it: table is KEYDEPSUBE, group GRUPKODU, machine MAKKODU, key
// KEYNUM, cont KEYCONT (the PLU on the key), func KEYFUNC. operator== lets whole vectors be
// compared with EXPECT_EQ.
struct PresetRow {
    int table, group, machine, key, cont, func;
    bool operator==(const PresetRow& o) const {
        return table == o.table && group == o.group && machine == o.machine && key == o.key &&
               cont == o.cont && func == o.func;
    }
};

// gtest finds PrintTo through argument-dependent lookup in this namespace, so a failed row
// comparison prints readable tuples instead of raw bytes.
void PrintTo(const PresetRow& r, std::ostream* os) {
    *os << "(" << r.table << "," << r.group << "," << r.machine << "," << r.key << "," << r.cont
        << "," << r.func << ")";
}

class KeyLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(db.exec({
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 0, 12, 'Kuzu "
            "incik')",
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 0, 7, 'Elma')",
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 0, 345, 'Peynir')",
        }));
        dm = db.openModule();
        ASSERT_TRUE(dm);
    }

    // Rows of one scale, ordered by table and key.
    std::vector<PresetRow> rows(int group, int machine) {
        QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
        // The ORDER BY gives a fixed order, so the expected vectors below must list rows by table,
        // then by key.
        q.prepare(
            "SELECT KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC FROM PRESETDEFS "
            "WHERE GRUPKODU = ? AND MAKKODU = ? ORDER BY KEYDEPSUBE, KEYNUM");
        q.addBindValue(group);
        q.addBindValue(machine);
        EXPECT_TRUE(q.exec());
        std::vector<PresetRow> out;
        while (q.next())
            out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(),
                           q.value(3).toInt(), q.value(4).toInt(), q.value(5).toInt()});
        return out;
    }

    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
};

}  // namespace

// Types 2/3, 4/5 and 6/7 share a family, and type 8 has none. Tiles are summed over tileRows. BC
// 4000 has 176 keys but only 80 tiles, so its keys 81 to 176 have no tile on screen.
TEST(KeyFamilies, MachineTypesAndKeyboards) {
    const struct {
        int type;
        Family family;
        const char* editor;
        int keyCount, tiles;
    } cases[] = {{0, Family::Ac4000, "TFormAc4000Tus", 176, 88},
                 {1, Family::Bc4000, "TFormBc4000Tus", 176, 80},
                 {2, Family::Astra, "TFormAstraTus", 64, 43},
                 {3, Family::Astra, "TFormAstraTus", 64, 43},
                 {4, Family::AcBc3000, "TFormAcBcTus", 176, 88},
                 {5, Family::AcBc3000, "TFormAcBcTus", 176, 88},
                 {6, Family::AClas, "TFormAClasTus", 112, 112},
                 {7, Family::AClas, "TFormAClasTus", 112, 112}};
    for (const auto& c : cases) {
        Family f;
        ASSERT_TRUE(keys::familyForType(c.type, &f)) << c.type;
        EXPECT_EQ(f, c.family) << c.type;
        EXPECT_STREQ(keys::info(f).editor, c.editor);
        EXPECT_EQ(keys::info(f).keyCount, c.keyCount);
        int tiles = 0;
        for (const auto& row : keys::tileRows(f)) tiles += row.size();
        EXPECT_EQ(tiles, c.tiles) << c.type;
    }
    Family f;
    EXPECT_FALSE(keys::familyForType(8, &f));
    // The Astra keyboard's third tile row holds keys 27 to 35.
    EXPECT_EQ(keys::tileRows(Family::Astra)[2], (QVector<int>{27, 28, 29, 30, 31, 32, 33, 34, 35}));
    EXPECT_EQ(keys::tableWord(0), "Sıfır");
    EXPECT_EQ(keys::tableWord(14), "On dört");
    // tableWord has words only for tables 0 to 14. Table 15 gives an empty string.
    EXPECT_EQ(keys::tableWord(15), "");
}

TEST(KeyFamilies, CaptionsAndWorkbookTexts) {
    const keys::Plu kuzu{true, "Kuzu"};
    const keys::Plu none{false, {}};
    // The padding depends on the family: Astra is one column wider than AC/BC 3000 in both the key
    // and the PLU field. A PLU that is not found reads "Bulunamadı", and PLU 0 leaves the key
    // number alone.
    EXPECT_EQ(keys::tileCaption(Family::AcBc3000, 5, 12, kuzu), "    5     12  Kuzu");
    EXPECT_EQ(keys::tileCaption(Family::Astra, 5, 12, kuzu), "     5      12  Kuzu");
    EXPECT_EQ(keys::tileCaption(Family::Ac4000, 5, 99, none), "    5     99  Bulunamadı");
    EXPECT_EQ(keys::tileCaption(Family::Ac4000, 5, 0, none), "    5");
    // The gap after the number shrinks as the number grows: 10 spaces after 7, 6 after 12, 3 after
    // 345. A missing PLU gives lowercase "bulunamadı" with a trailing space.
    EXPECT_EQ(keys::workbookText(7, kuzu), "7          Kuzu");
    EXPECT_EQ(keys::workbookText(12, kuzu), "12      Kuzu");
    EXPECT_EQ(keys::workbookText(345, kuzu), "345   Kuzu");
    EXPECT_EQ(keys::workbookText(99, none), "99       bulunamadı ");
}

TEST_F(KeyLayoutTest, KeyOfTableThreeIsStoredAndNotShownInTableZero) {
    // The scale is group 2, machine 4, and load(3) picks key table 3.
    keys::KeyLayout layout(*dm, Family::AcBc3000, 2, 4, 4);
    layout.load(3);
    layout.setSlot(5, 12);
    layout.save();
    // Key 5 saved in table 3 becomes a single row with KEYDEPSUBE 3 and KEYFUNC 300.
    EXPECT_EQ(rows(2, 4), (std::vector<PresetRow>{{3, 2, 4, 5, 12, 300}}));

    // Loading table 0 shows key 5 empty and lastLoadedKey 0, so load reads only the rows of the
    // table asked for. Reloading table 3 brings back both the PLU and lastLoadedKey 5.
    layout.load(0);
    EXPECT_EQ(layout.slot(5), 0);
    EXPECT_EQ(layout.lastLoadedKey(), 0);
    layout.load(3);
    EXPECT_EQ(layout.slot(5), 12);
    EXPECT_EQ(layout.lastLoadedKey(), 5);

    // Emptied and saved: the row stays with KEYCONT 0 and loads as an empty key.
    layout.setSlot(5, 0);
    layout.save();
    EXPECT_EQ(rows(2, 4), (std::vector<PresetRow>{{3, 2, 4, 5, 0, 300}}));
    keys::KeyLayout again(*dm, Family::AcBc3000, 2, 4, 4);
    again.load(3);
    EXPECT_EQ(again.slot(5), 0);
}

TEST_F(KeyLayoutTest, RowsOutsideTheEditorAreKept) {
    // Keys above the slot count, another scale, and the BC 4000 keys beyond its 80 tiles.
    ASSERT_TRUE(db.exec({
        "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
        "(0, 1, 1, 113, 7, 300)",
        "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
        "(0, 1, 1, 2, 345, 300)",
        "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
        "(0, 1, 2, 81, 12, 300)",
        "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
        "(0, 1, 2, 176, 7, 300)",
        "INSERT INTO PRESETDEFS (KEYDEPSUBE, GRUPKODU, MAKKODU, KEYNUM, KEYCONT, KEYFUNC) VALUES "
        "(0, 1, 2, 177, 345, 300)",
    }));
    dm->commit();
    keys::KeyLayout aclas(*dm, Family::AClas, 1, 1, 6);
    aclas.load(0);
    // The seeded key 2 loads as 345. After the save, key 2 stays as a row with KEYCONT 0, key 112
    // is added, and key 113 is kept untouched even though it lies past the AClas key count.
    EXPECT_EQ(aclas.slot(2), 345);
    aclas.setSlot(2, 0);
    aclas.setSlot(112, 7);
    aclas.save();
    EXPECT_EQ(rows(1, 1),
              (std::vector<PresetRow>{
                  {0, 1, 1, 2, 0, 300}, {0, 1, 1, 112, 7, 300}, {0, 1, 1, 113, 7, 300}}));

    keys::KeyLayout bc(*dm, Family::Bc4000, 1, 2, 1);
    bc.load(0);
    // BC 4000 loads keys 81 and 176 even though they have no tile. lastLoadedKey stops at 176, the
    // key count. Key 177 is not loaded, yet it survives the save.
    EXPECT_EQ(bc.slot(81), 12);
    EXPECT_EQ(bc.slot(176), 7);
    EXPECT_EQ(bc.lastLoadedKey(), 176);
    bc.setSlot(1, 7);
    bc.save();
    EXPECT_EQ(rows(1, 2), (std::vector<PresetRow>{{0, 1, 2, 1, 7, 300},
                                                  {0, 1, 2, 81, 12, 300},
                                                  {0, 1, 2, 176, 7, 300},
                                                  {0, 1, 2, 177, 345, 300}}));
}

TEST_F(KeyLayoutTest, LookupFindsTheNameOrNothing) {
    // lookupPlu gives the PLUISMI text and found=true for a seeded PLU. PLU 999 was never
    // inserted, so found is false.
    EXPECT_EQ(keys::lookupPlu(*dm, 12).name, "Kuzu incik");
    EXPECT_TRUE(keys::lookupPlu(*dm, 12).found);
    EXPECT_FALSE(keys::lookupPlu(*dm, 999).found);
}

TEST_F(KeyLayoutTest, WorkbookOfEveryFamilyWithAndWithoutTemplate) {
    // writeWorkbook calls this lookup for each key's PLU name.
    auto lookup = [this](int p) { return keys::lookupPlu(*dm, p); };
    // Per family: the keys set and the cells they land in.
    const struct {
        Family family;
        std::vector<std::pair<int, int>> keys;  // key, PLU
        workbook::CellTexts cells;              // 0-based row, column
        const char* tpl;
        const char* result;
    } cases[] = {
        {Family::AcBc3000,
         {{1, 12}, {12, 999}, {176, 7}},
         {{{2, 2}, "12      Kuzu incik"},
          {{4, 2}, "999    bulunamadı "},
          {{32, 22}, "7          Elma"}},
         "Olvado.xlsx",
         "OlvadoTus.xlsx"},
        {Family::Ac4000, {{11, 345}}, {{{2, 22}, "345   Peynir"}}, "Olvado.xlsx", "OlvadoTus.xlsx"},
        {Family::Bc4000,
         {{10, 7}, {11, 12}},
         {{{2, 20}, "7          Elma"}, {{4, 2}, "12      Kuzu incik"}},
         "Bc4000.xlsx",
         "Bc4000Tus.xlsx"},
        {Family::AClas,
         {{14, 7}, {15, 12}, {112, 345}},
         {{{1, 14}, "7          Elma"}, {{2, 1}, "12      Kuzu incik"}, {{8, 14}, "345   Peynir"}},
         "AClas.xlsx",
         "AClasTus.xlsx"},
        // Keys 9-11 are in the workbook though not on the keyboard; 12 and 62 are in neither.
        {Family::Astra,
         {{1, 7}, {11, 12}, {12, 345}, {14, 345}, {61, 12}, {62, 7}},
         {{{3, 4}, "7          Elma"},
          {{3, 24}, "12      Kuzu incik"},
          {{5, 4}, "345   Peynir"},
          {{11, 20}, "12      Kuzu incik"}},
         "Astra.xlsx",
         "AstraTus.xlsx"},
    };
    for (const auto& c : cases) {
        // keySlots is indexed by key number, so it holds keyCount + 1 entries and index 0 goes
        // unused. AC/BC 3000 has 176 keys, so 177 entries, and key 176 sits in the last one.
        QVector<int> keySlots(keys::info(c.family).keyCount + 1, 0);
        for (const auto& [k, p] : c.keys) keySlots[k] = p;
        for (bool withTemplate : {false, true}) {
            QTemporaryDir comms;
            workbook::CellTexts expected = c.cells;
            // The template holds a text title at (0,0) and the number 3 at (40,1). Both appear in
            // the result beside the key texts, so writeWorkbook keeps the template's cells. The
            // result is always written under c.result, never over the template.
            if (withTemplate) {
                workbook::Sheet t;
                t.cells = {{0, 0, QStringLiteral("Tuş düzeni"), {}, true}, {40, 1, 3, {}, false}};
                QString e;
                ASSERT_TRUE(workbook::writeNew(comms.filePath(c.tpl), t, &e));
                expected.insert({0, 0}, "Tuş düzeni");
                expected.insert({40, 1}, "3");
            }
            QString written, error;
            ASSERT_TRUE(
                keys::writeWorkbook(c.family, keySlots, lookup, comms.path(), &written, &error))
                << error.toStdString();
            EXPECT_EQ(written, comms.filePath(c.result));
            workbook::CellTexts got;
            ASSERT_TRUE(workbook::readCells(written, &got, &error));
            // Without a template the expected cells are the key texts alone, so writeWorkbook adds
            // nothing else in that case.
            EXPECT_EQ(got, expected) << c.result << " template " << withTemplate;
        }
    }
}

TEST_F(KeyLayoutTest, UnreadableTemplateIsReportedWithItsName) {
    QTemporaryDir comms;
    // A file that exists under the template name but is not a workbook makes writeWorkbook fail.
    // The error names that file, and no result workbook is left behind.
    QFile f(comms.filePath("Bc4000.xlsx"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    // 177 entries are BC 4000's 176 keys plus the unused index 0.
    QVector<int> keySlots(177, 0);
    keySlots[1] = 7;
    QString written, error;
    EXPECT_FALSE(keys::writeWorkbook(
        Family::Bc4000, keySlots, [](int) { return keys::Plu{}; }, comms.path(), &written, &error));
    EXPECT_TRUE(error.contains("Bc4000.xlsx")) << error.toStdString();
    EXPECT_FALSE(QFile::exists(comms.filePath("Bc4000Tus.xlsx")));
}
