/*
 * Tests the workbook library end to end by writing real .xlsx files into a temporary folder and
 * reading them back. Each test writes with writeNew or fillTemplate, then checks the result
 * through readCells, which maps (row, column) to the cell's stored text, and through sheetNames.
 * One test also opens the zip and checks the order of the raw sheet XML. The fill tests start from
 * makeTemplate, so they also depend on writeNew working. The failure test checks that each error
 * names the offending path in native separators and that no output is left behind.
 */
#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "workbook/Cell.h"
#include "workbook/TemplateFiller.h"
#include "workbook/WorkbookReader.h"
#include "workbook/WorkbookWriter.h"

using workbook::Cell;
using workbook::CellTexts;

namespace {

// Reads one sheet by zero-based index. A failed read is recorded as a test failure carrying the
// library's message, but the possibly empty map is still returned so the caller's comparison runs.
CellTexts read(const QString& path, int sheet = 0) {
    CellTexts cells;
    QString error;
    EXPECT_TRUE(workbook::readCells(path, &cells, &error, sheet)) << error.toStdString();
    return cells;
}

// Returns the raw bytes of one zip member, or an empty array if the archive, the member or its
// stream can't be opened.
QByteArray entry(const QString& zipPath, const QString& name) {
    QuaZip zip(zipPath);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name)) return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Creates or truncates the file, so a test can leave non-workbook content where a workbook is
// expected.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(bytes);
    return true;
}

// A template as a spreadsheet program leaves it: a heading, a cell that the fill replaces, a
// number below the filled area, and a second sheet.
QString makeTemplate(const QString& dir) {
    const QString path = dir + QStringLiteral("/Olvado.xlsx");
    workbook::Sheet first, second;
    first.name = QStringLiteral("Tuslar");
    first.columnWidths.insert(2, 20);
    // The number 5 at (20,1) has a two-decimal format yet reads back as "5", because the reader
    // returns stored values rather than formatted text. (2,2) is the cell the fill tests
    // overwrite.
    first.cells = {{0, 0, QStringLiteral("Terazi tuş düzeni"), {}, true},
                   {2, 2, QStringLiteral("eski"), {}, false},
                   {20, 1, 5, QStringLiteral("0.00"), false},
                   {4, 6, QStringLiteral("sağdaki"), {}, false}};
    second.name = QStringLiteral("Notlar");
    second.cells = {{1, 1, QStringLiteral("kalır"), {}, false}};
    QString error;
    // Writing both sheets in one call fixes their order, which the fill test checks is kept.
    EXPECT_TRUE(workbook::writeNew(path, QVector<workbook::Sheet>{first, second}, &error))
        << error.toStdString();
    return path;
}

}  // namespace

TEST(Workbook, CellReferences) {
    // Columns are bijective base 26: one letter covers 0–25 and two letters the next 676. So 701
    // is the last two-letter column (ZZ) and 702 starts AAA.
    const struct {
        int row, col;
        const char* ref;
    } cases[] = {{0, 0, "A1"},   {2, 2, "C3"},       {9, 25, "Z10"},
                 {0, 26, "AA1"}, {99, 701, "ZZ100"}, {0, 702, "AAA1"}};
    // Each case runs both ways, so formatting and parsing must agree.
    for (const auto& c : cases) {
        EXPECT_EQ(workbook::cellRef(c.row, c.col), QString::fromLatin1(c.ref));
        int r = -1, col = -1;
        ASSERT_TRUE(workbook::parseCellRef(QString::fromLatin1(c.ref), &r, &col)) << c.ref;
        EXPECT_EQ(r, c.row);
        EXPECT_EQ(col, c.col);
    }
    int r, c;
    // Rejected in turn: empty, no row, no column letters, row zero (rows are one-based), digits
    // before letters, and a non-ASCII letter.
    for (const char* bad : {"", "A", "12", "A0", "1A", "Ä1"})
        EXPECT_FALSE(workbook::parseCellRef(QString::fromUtf8(bad), &r, &c)) << bad;
}

TEST(Workbook, NewWorkbookHoldsTheCells) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("KoraRpr.xlsx"));
    // A stale file sits at the target, so the test shows that writeNew replaces it.
    ASSERT_TRUE(writeFile(path, "an older file"));

    workbook::Sheet sheet;
    sheet.name = QStringLiteral("Rapor");
    sheet.columnWidths.insert(1, 30);
    sheet.cells = {{0, 0, QStringLiteral("Tanımı"), {}, true},
                   {1, 0, 12, {}, false},
                   {1, 1, QStringLiteral("12    Kuzu İncik ğüşiöç"), {}, false},
                   {1, 2, 1.25, QStringLiteral("#,##0.000"), false},
                   {2, 3, QDate(2026, 12, 13), {}, false},
                   {40, 30, QStringLiteral("  boşluklu  "), {}, false}};
    QString error;
    ASSERT_TRUE(workbook::writeNew(path, sheet, &error)) << error.toStdString();

    // Stored values come back unformatted: the integer as "12", the formatted decimal as "1.25",
    // and the date as its spreadsheet serial day number.
    const CellTexts expected{{{0, 0}, QStringLiteral("Tanımı")},
                             {{1, 0}, QStringLiteral("12")},
                             {{1, 1}, QStringLiteral("12    Kuzu İncik ğüşiöç")},
                             {{1, 2}, QStringLiteral("1.25")},
                             {{2, 3}, QStringLiteral("46369")},
                             {{40, 30}, QStringLiteral("  boşluklu  ")}};
    EXPECT_EQ(read(path), expected);
    QStringList names;
    ASSERT_TRUE(workbook::sheetNames(path, &names, &error));
    EXPECT_EQ(names, QStringList{QStringLiteral("Rapor")});
    // No .part file may remain beside the result after a successful write.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".part")));
}

TEST(Workbook, TemplateFilledKeepsEverythingElse) {
    QTemporaryDir dir;
    const QString tpl = makeTemplate(dir.path());
    const QString out = dir.filePath(QStringLiteral("OlvadoTus.xlsx"));
    // (2,2) overwrites a template cell, and (4,4) and (4,8) land on either side of the existing
    // (4,6) in the same row. Row 12 falls between template rows 4 and 20.
    const QVector<Cell> cells{{2, 2, QStringLiteral("12         Kuzu"), {}, false},
                              {4, 4, QStringLiteral("7          Elma"), {}, false},
                              {4, 8, 3.5, {}, false},
                              {12, 2, QStringLiteral("yeni satır"), {}, false}};
    QString error;
    ASSERT_TRUE(workbook::fillTemplate(tpl, out, cells, &error)) << error.toStdString();

    const CellTexts expected{{{0, 0}, QStringLiteral("Terazi tuş düzeni")},
                             {{2, 2}, QStringLiteral("12         Kuzu")},
                             {{4, 4}, QStringLiteral("7          Elma")},
                             {{4, 6}, QStringLiteral("sağdaki")},
                             {{4, 8}, QStringLiteral("3.5")},
                             {{12, 2}, QStringLiteral("yeni satır")},
                             {{20, 1}, QStringLiteral("5")}};
    EXPECT_EQ(read(out), expected);
    EXPECT_EQ(read(out, 1), (CellTexts{{{1, 1}, QStringLiteral("kalır")}}));
    QStringList names;
    ASSERT_TRUE(workbook::sheetNames(out, &names, &error));
    EXPECT_EQ(names, (QStringList{QStringLiteral("Tuslar"), QStringLiteral("Notlar")}));

    // Rows and cells stay in sheet order, as spreadsheet programs require.
    const QString xml = QString::fromUtf8(entry(out, QStringLiteral("xl/worksheets/sheet1.xml")));
    // XML row numbers are one-based, so rows 2, 4, 12 and 20 appear as r="3", r="5", r="13" and
    // r="21". The new row must sit between the template rows.
    const int r3 = xml.indexOf(QStringLiteral("r=\"3\"")),
              r5 = xml.indexOf(QStringLiteral("r=\"5\""));
    const int r13 = xml.indexOf(QStringLiteral("r=\"13\"")),
              r21 = xml.indexOf(QStringLiteral("r=\"21\""));
    EXPECT_TRUE(r3 < r5 && r5 < r13 && r13 < r21) << xml.toStdString();
    // E5, G5 and I5 are row 4's filled, template and filled cells, and they must appear left to
    // right.
    const int e5 = xml.indexOf(QStringLiteral("r=\"E5\"")),
              g5 = xml.indexOf(QStringLiteral("r=\"G5\""));
    const int i5 = xml.indexOf(QStringLiteral("r=\"I5\""));
    EXPECT_TRUE(e5 < g5 && g5 < i5) << xml.toStdString();
    // The template itself is untouched.
    EXPECT_EQ(read(tpl).value({2, 2}), QStringLiteral("eski"));
}

TEST(Workbook, FailuresNameTheFileAndLeaveNoResult) {
    QTemporaryDir dir;
    // A text file named .xlsx can't be opened as a zip, so the fill must fail before creating out.
    const QString notZip = dir.filePath(QStringLiteral("Astra.xlsx"));
    ASSERT_TRUE(writeFile(notZip, "this is no workbook"));
    const QString out = dir.filePath(QStringLiteral("AstraTus.xlsx"));
    const QVector<Cell> cells{{3, 4, QStringLiteral("x"), {}, false}};
    QString error;
    EXPECT_FALSE(workbook::fillTemplate(notZip, out, cells, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(notZip))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(out));

    const QString tpl = makeTemplate(dir.path());
    // The template reads fine here, but the output's parent folder doesn't exist.
    const QString noFolder = dir.filePath(QStringLiteral("missing/OlvadoTus.xlsx"));
    error.clear();
    EXPECT_FALSE(workbook::fillTemplate(tpl, noFolder, cells, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(noFolder))) << error.toStdString();

    error.clear();
    workbook::Sheet sheet;
    sheet.cells = cells;
    EXPECT_FALSE(workbook::writeNew(noFolder, sheet, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(noFolder))) << error.toStdString();

    CellTexts read;
    error.clear();
    EXPECT_FALSE(workbook::readCells(notZip, &read, &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(notZip)));
}
