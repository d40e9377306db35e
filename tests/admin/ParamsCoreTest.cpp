// The rules behind the parameter and maintenance windows, without a window.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "admin/ImportLayout.h"
#include "admin/ParamRow.h"
#include "admin/ReportRange.h"
#include "admin/SisParRules.h"
#include "admin/TableCleaner.h"
#include "data/DataSet.h"
#include "data/TKoraDM.h"
#include "tests/support/TempDatabase.h"

// Start is 1-based and 0 counts as 1. The result is clipped at the end of the line. A zero or
// negative length, a start past the end or an empty line gives an empty string, and spaces are
// kept.
TEST(ImportLayout, FieldTextCutsTheLine) {
    struct Case {
        const char* line;
        int start, length;
        const char* want;
    } cases[] = {
        {"AB123XYZ", 3, 3, "123"}, {"AB123XYZ", 0, 3, "AB1"},
        {"AB123XYZ", 1, 0, ""},    {"AB123XYZ", 7, 5, "YZ"},
        {"AB123XYZ", 9, 2, ""},    {"AB 12 ", 3, 4, " 12 "},
        {"AB123XYZ", 2, -1, ""},   {"", 1, 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importlayout::fieldText(c.line, c.start, c.length), QString(c.want))
            << c.line << " " << c.start << "/" << c.length;
}

// Each position shows its ones digit, except every tenth, which shows its tens digit modulo 10:
// position 10 shows 1, 20 shows 2 and 100 shows 0.
TEST(ImportLayout, RulerMarksEveryTenthPositionWithItsTensDigit) {
    EXPECT_EQ(importlayout::ruler(),
              "1234567891123456789212345678931234567894123456789512345678961234567897123456789812"
              "345678991234567890123456789112345678921234567893");
}

TEST(ImportLayout, ReadoutCountsLineEndsAsTwoCharacters) {
    const QStringList lines(5, QString(40, 'x'));
    // Line index 2 is the third line. Two earlier lines of 40 characters plus two line-end
    // characters each make 84, and column 10 brings it to 94.
    const int caret = importlayout::caretInFile(lines, 2, 10);
    EXPECT_EQ(caret, 94);
    // Going back from caret 94, the readout gives the 1-based start 11; the selection length is
    // passed through.
    const auto r = importlayout::readout(lines, caret, 5);
    EXPECT_EQ(r.start, 11);
    EXPECT_EQ(r.length, 5);
    // With no lines the test expects start 235 for caret 1234, that is 1234 minus 1000 plus one.
    EXPECT_EQ(importlayout::readout({}, 1234, 0).start, 235);  // empty preview: width 1000
}

TEST(ImportLayout, LinesAreReadInWindows1254) {
    QTemporaryDir dir;
    const QString path = dir.filePath("h.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Bytes above 0x7F are followed by CRLF. The expected first line shows how the loader decodes
    // them, and CRLF is stripped from both lines.
    f.write("\xDD\xFE\xF0\xFD\r\nikinci\r\n");
    f.close();
    QStringList lines;
    QString error;
    ASSERT_TRUE(importlayout::loadLines(path, &lines, &error));
    EXPECT_EQ(lines, (QStringList{"İşğı", "ikinci"}));
    // A missing file fails, and the error text names its path.
    EXPECT_FALSE(importlayout::loadLines(dir.filePath("yok.txt"), &lines, &error));
    EXPECT_TRUE(error.contains(dir.filePath("yok.txt"))) << error.toStdString();
}

TEST(ImportLayout, ALayoutThatWouldReadNothingOrOneStretchTwiceIsRefusedNamingTheField) {
    using importlayout::LayoutField;
    // The longest line has 60 characters, which bounds where a field may start.
    const QStringList lines = {QString(40, 'x'), QString(60, 'y')};
    // A field is its number, its label, a 1-based start and a length. The label, without the colon
    // and padding, is what the messages name.
    const LayoutField plu{1, "Plu numarası   :", 1, 6};
    const LayoutField price{3, "Birim fiatı   :", 20, 8};
    const LayoutField name{9, "Ürün ismi   :", 30, 20};
    const struct {
        QList<LayoutField> fields;
        bool pluFromFile;
        QString problem;  // empty: saved
    } cases[] = {
        {{plu, price, name}, true, ""},
        {{{1, "Plu numarası   :", 1, 0}, price},
         true,
         "Plu numarası alanının uzunluğu 0 olamaz: PLU numaraları dosyadan alınıyor !\r"
         "Kayıt edilmedi."},
        // Line numbers as PLU numbers need no PLU field.
        {{{1, "Plu numarası   :", 1, 0}, price}, false, ""},
        {{plu, {3, "Birim fiatı   :", 61, 8}},
         true,
         "Birim fiatı alanı 61. karakterden başlıyor, dosyanın en uzun satırı 60 karakter !\r"
         "Kayıt edilmedi."},
        {{plu, price, {9, "Ürün ismi   :", 27, 10}},
         true,
         "Birim fiatı alanı (20-27) ile Ürün ismi alanı (27-36) üst üste biniyor !\r"
         "Kayıt edilmedi."},
        // A field of length 0, or one whose value is fixed, reads nothing and meets nothing.
        {{plu, price, {12, "Ürün ömrü   :", 21, 0}}, true, ""},
        {{plu, price, {13, "Dara   :", 21, 4, false}}, true, ""},
        // A start of 0 counts as 1.
        {{plu, {2, "Ürün barkodu   :", 0, 3}},
         true,
         "Plu numarası alanı (1-6) ile Ürün barkodu alanı (1-3) üst üste biniyor !\r"
         "Kayıt edilmedi."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.problem.toStdString());
        // Each refusal ends with a carriage return and Kayıt edilmedi; an empty result means the
        // layout is accepted.
        EXPECT_EQ(importlayout::layoutProblem(c.fields, c.pluFromFile, lines), c.problem);
    }
    // Without a file loaded no start is beyond its lines.
    EXPECT_EQ(importlayout::layoutProblem({plu, {3, "Birim fiatı", 500, 8}}, true, {}), "");
}

// The order is always PLUTABLE, SALES, MESAJLAR whatever order the names come in, and each
// statement has a leading space. No names give no statements.
TEST(TableCleaner, StatementsFollowTheFixedOrderWhateverTheTickOrder) {
    EXPECT_EQ(
        TableCleaner::statements({"MESAJLAR", "SALES", "PLUTABLE"}),
        (QStringList{" DELETE FROM PLUTABLE", " DELETE FROM SALES", " DELETE FROM MESAJLAR"}));
    EXPECT_TRUE(TableCleaner::statements({}).isEmpty());
}

// 32767 is the largest 16-bit signed value. It passes, and so does a null value; 40000 is refused
// with a message naming the field and the value.
TEST(ReportRange, SixteenBitLimit) {
    EXPECT_TRUE(reportrange::refusal("İlk PLU", 32767).isEmpty());
    EXPECT_TRUE(reportrange::refusal("İlk PLU", QVariant()).isEmpty());
    EXPECT_EQ(reportrange::refusal("Son PLU", 40000),
              "Son PLU 40000 kaydedilemez: rapor aralığı en çok 32767 numaralı PLU'ya kadar "
              "tutulabilir.");
}

TEST(SisParRules, NullFormatsTakeTheirDefaultsAndTheFirstSaveCreatesTheRow) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    auto dm = db.openModule();
    ASSERT_TRUE(dm);
    // On a fresh database the four format combos read 15, 7, 9 and 7 from null columns.
    SisParCombos c = SisParCombos::fromRow(dm->IBTblParam);
    EXPECT_EQ(QVariantList({c.cntPosCode, c.wgtPosCode, c.cntAclas, c.wgtAclas}),
              QVariantList({15, 7, 9, 7}));
    // Every column the rules write exists in the fresh schema.
    EXPECT_TRUE(paramrow::missing(dm->IBTblParam, sisParColumns()).isEmpty());
    paramrow::write(dm->IBTblParam, c.columns());
    dm->commit();
    // Before the save the table had no row; the write followed by commit creates exactly one.
    ASSERT_EQ(dm->IBTblParam.recordCount(), 1);
    EXPECT_EQ(dm->IBTblParam.asInt("XTCNTPOSCODE"), 15);
    // Columns outside the combo values stay null.
    EXPECT_TRUE(dm->IBTblParam.isNull("FIATCHANGE"));
    // A stored counted format makes the weighed one count as stored too, null or not.
    paramrow::write(dm->IBTblParam, {{"XTCNTPOSCODE", 4}, {"XTWGTPOSCODE", QVariant()}});
    c = SisParCombos::fromRow(dm->IBTblParam);
    EXPECT_EQ(c.cntPosCode, 4);
    // wgtPosCode reads 0, not its default 7, because XTCNTPOSCODE is stored.
    EXPECT_EQ(c.wgtPosCode, 0);
}
