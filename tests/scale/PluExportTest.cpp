/*
 * Tests the PLU list exports of the scale main window: delimited text, HTML, XML, workbook and
 * printed PDF. Each is reached through the menu actions, with the format dialog, save dialog and
 * message boxes scripted. The fixture's two PLUs carry separators, quotes, a tab and markup, so
 * quoting, escaping and formula guarding show in the output, and the C locale fixes the number
 * format. The helpers read a whole file or one part of a workbook's zip and return a marker text
 * when it cannot be read.
 */
#include <gtest/gtest.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QFont>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "data/TKoraDM.h"
#include "scale/PluListExport.h"
#include "scale/PluListModel.h"
#include "scale/windows/TFrmDosyaExport.h"
#include "scale/windows/TFrmScaleMain.h"
#include "scale/windows/TPluListView.h"
#include "tests/support/TempDatabase.h"
#include "ui/Messages.h"
#include "ui/windows/DesktopOpen.h"
#include "ui/windows/FileDialogs.h"
#include "ui/windows/Printing.h"
#include "workbook/WorkbookReader.h"

namespace {

// One part of a workbook (a zip), as stored.
QByteArray workbookPart(const QString& path, const QString& part) {
    // Returns "<no part>" when the zip or the entry cannot be opened and "<unreadable>" when the
    // entry cannot be read, so the comparison output shows which.
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(part)) return "<no part>";
    QuaZipFile f(&zip);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Two PLUs whose names hold Turkish letters, the separators, a quote and markup characters.
class PluExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        // VARPARAM gets one row with WORKYTL 0. PLU 7 (WEIGHT_MODE 1) lists as Adetli and has a
        // barcode, price 1234.5 and the changed mark. PLU 8 (WEIGHT_MODE 0) lists as Tartılı, with
        // no barcode and no mark.
        ASSERT_TRUE(db.exec({
            "INSERT INTO VARPARAM (WORKYTL) VALUES (0)",
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, WEIGHT_MODE, ITEMKOD, PRICE, "
            "RECCHANGED) VALUES (0, 1, 7, 'Şeker; \"Küp\" <1kg> & tuz', 1, '8690001', 1234.5, 1)",
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, WEIGHT_MODE, ITEMKOD, PRICE, "
            "RECCHANGED) VALUES (0, 1, 8, 'Çay\tİnce', 0, '', 2, 0)",
        }));
        // With the C locale, 1234.5 prints as "1,234.50", which the expected texts spell out.
        QLocale::setDefault(QLocale::c());
        msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
        desk::clearOpened();
    }
    // The scripts are static, so clearing them keeps one test's answers out of the next.
    void TearDown() override {
        msg::clearScript();
        filedlg::clearScript();
        TFrmDosyaExport::script = nullptr;
        QLocale::setDefault(QLocale::system());
        qunsetenv("TARVIK_HOME");
    }
    // Runs "Dosyaya export" with the format, the name answered in the save dialog and ChkGoster.
    void exportAs(TFrmScaleMain& w, pluexport::Format f, const QString& answer, bool show,
                  QString* proposed = nullptr) {
        // The format dialog script picks the format, sets ChkGoster and accepts. The save dialog
        // script records the proposed start path and answers with the given name; an empty name
        // stands for a cancelled dialog.
        TFrmDosyaExport::script = [=](TFrmDosyaExport& d) {
            d.setFormat(f);
            d.ChkGoster->setChecked(show);
            return true;
        };
        filedlg::setScript([=](const QString& kind, const QString&, const QString& start) {
            EXPECT_EQ(kind, "save");
            if (proposed) *proposed = start;
            return answer;
        });
        w.action("ADosyayaAktar")->trigger();
    }
    TempDatabase db;
    QTemporaryDir out;
};

// The header of the delimited exports; TSV swaps each ';' for a tab.
const QByteArray kHeader = "Sube;Dept.;PLU kodu;Tanimi;Birimi;Barkod;Fiyat;Degisti?\r\n";

}  // namespace

// A field holding the separator or a quote is wrapped in quotes, with inner quotes doubled. The
// tab in PLU 8's name needs no quoting with ';' but does in TSV. Files start with a UTF-8 byte
// order mark and lines end in CR LF, and an unchanged PLU leaves its last field empty.
TEST_F(PluExportTest, DelimitedTextQuotesWhatNeedsIt) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    exportAs(w, pluexport::Format::Csv, out.filePath("liste.csv"), false);
    EXPECT_EQ(
        readAll(out.filePath("liste.csv")),
        QByteArray("\xEF\xBB\xBF") + kHeader +
            QString("0;1;7;\"Şeker; \"\"Küp\"\" <1kg> & tuz\";Adetli;8690001;1,234.50 TL;Evet\r\n"
                    "0;1;8;Çay\tİnce;Tartılı;;2.00 TL;\r\n")
                .toUtf8());
    // A name without extension gets the format's.
    QString proposed;
    // "liste" has no extension, so ".tsv" is added; the start path proposed is PLU_List.tsv in the
    // program folder.
    exportAs(w, pluexport::Format::Tsv, out.filePath("liste"), false, &proposed);
    EXPECT_EQ(proposed, db.dir() + "PLU_List.tsv");
    EXPECT_EQ(readAll(out.filePath("liste.tsv")),
              QByteArray("\xEF\xBB\xBF") + QByteArray(kHeader).replace(';', '\t') +
                  QString("0\t1\t7\t\"Şeker; \"\"Küp\"\" <1kg> & tuz\"\tAdetli\t8690001\t1,234.50 "
                          "TL\tEvet\r\n"
                          "0\t1\t8\t\"Çay\tİnce\"\tTartılı\t\t2.00 TL\t\r\n")
                      .toUtf8());
    EXPECT_TRUE(desk::opened().isEmpty());
}

// Names starting with '=', '@', '-' or '+' get a leading apostrophe, so a spreadsheet shows them
// as text.
TEST_F(PluExportTest, CellsASpreadsheetWouldRunAsAFormulaAreWrittenAsText) {
    ASSERT_TRUE(db.exec({"UPDATE PLUTABLE SET PLUISMI = '=1+2' WHERE PLUKODU = 7",
                         "UPDATE PLUTABLE SET PLUISMI = '@SUM(A1)' WHERE PLUKODU = 8",
                         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, PRICE) "
                         "VALUES (0, 1, 9, '-2+3', 1)",
                         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, PRICE) "
                         "VALUES (0, 1, 10, '+5', 1)"}));
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    exportAs(w, pluexport::Format::Csv, out.filePath("liste.csv"), false);
    const QList<QByteArray> lines = readAll(out.filePath("liste.csv")).split('\n');
    ASSERT_GE(lines.size(), 5);
    QStringList names;
    for (int i = 1; i <= 4; ++i) names << QString::fromUtf8(lines[i].split(';').value(3));
    EXPECT_EQ(names, (QStringList{"'=1+2", "'@SUM(A1)", "'-2+3", "'+5"}));
    exportAs(w, pluexport::Format::Tsv, out.filePath("liste.tsv"), false);
    EXPECT_TRUE(readAll(out.filePath("liste.tsv")).contains("\t'=1+2\t"));
    // A tab or a carriage return at the start is a formula start too.
    pluexport::Table t;
    t.headers = QStringList{"a"};
    t.rows = {QStringList{"\tx"}, QStringList{"\ry"}, QStringList{"z=1"}};
    // "\ry" is both guarded and quoted because it holds a carriage return; "z=1" starts with a
    // letter and stays as it is.
    EXPECT_EQ(pluexport::delimited(t, QLatin1Char(';')),
              QByteArray("\xEF\xBB\xBF") + "a\r\n'\tx\r\n\"'\ry\"\r\nz=1\r\n");
}

// The widths from report::columnWidths must each fit the bold header and together fill the usable
// width of 180 mm. At a 1200 dpi writer that is 180 / 25.4 × 1200 ≈ 8504 units.
TEST_F(PluExportTest, PrintedHeadingsAreNeverCut) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    const auto table = pluexport::fromModel(*w.pluList()->model());
    const report::Document doc = pluexport::document(table, "PLU listesi", "x");
    QPdfWriter probe(out.filePath("probe.pdf"));
    probe.setPageSize(QPageSize(QPageSize::A4));
    QFont bold(QStringLiteral("Sans Serif"));
    bold.setPointSizeF(9);
    bold.setBold(true);
    const QFontMetricsF fm(bold, &probe);
    const double width = 180.0 / 25.4 * probe.logicalDpiX();  // A4 less the margins
    const QVector<double> w2 = report::columnWidths(doc, width, fm);
    ASSERT_EQ(w2.size(), doc.columns.size());
    double total = 0;
    for (int c = 0; c < w2.size(); ++c) {
        total += w2[c];
        EXPECT_GE(w2[c], fm.horizontalAdvance(doc.columns[c].header)) << c;
    }
    EXPECT_NEAR(total, width, 1.0);
}

TEST_F(PluExportTest, HtmlAndXmlEscapeMarkup) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    // The grid's order: sorted by number, highest first.
    w.pluList()->model()->sort(PluListModel::PluKodu, Qt::DescendingOrder);
    exportAs(w, pluexport::Format::Html, out.filePath("liste.htm"), true);
    EXPECT_EQ(
        QString::fromUtf8(readAll(out.filePath("liste.htm"))),
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>PLU listesi</title>\n"
        "</head>\n<body>\n<table border=\"1\">\n"
        "<tr><th>Sube</th><th>Dept.</th><th>PLU kodu</th><th>Tanimi</th><th>Birimi</th>"
        "<th>Barkod</th><th>Fiyat</th><th>Degisti?</th></tr>\n"
        "<tr><td>0</td><td>1</td><td>8</td><td>Çay\tİnce</td><td>Tartılı</td><td></td>"
        "<td>2.00 TL</td><td></td></tr>\n"
        "<tr><td>0</td><td>1</td><td>7</td><td>Şeker; &quot;Küp&quot; &lt;1kg&gt; &amp; tuz</td>"
        "<td>Adetli</td><td>8690001</td><td>1,234.50 TL</td><td>Evet</td></tr>\n"
        "</table>\n</body>\n</html>\n");
    EXPECT_EQ(desk::opened(), QStringList{out.filePath("liste.htm")});

    w.pluList()->model()->sort(PluListModel::PluKodu, Qt::AscendingOrder);
    // Only the shown columns.
    w.pluList()->grid()->setColumnHidden(PluListModel::Sube, true);
    w.pluList()->grid()->setColumnHidden(PluListModel::Dept, true);
    w.pluList()->grid()->setColumnHidden(PluListModel::Birimi, true);
    w.pluList()->grid()->setColumnHidden(PluListModel::Barkod, true);
    w.pluList()->grid()->setColumnHidden(PluListModel::Fiyat, true);
    exportAs(w, pluexport::Format::Xml, out.filePath("liste.xml"), false);
    EXPECT_EQ(QString::fromUtf8(readAll(out.filePath("liste.xml"))),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PLUList>\n"
              "  <PLU>\n"
              "    <Field name=\"PLU kodu\">7</Field>\n"
              "    <Field name=\"Tanimi\">Şeker; &quot;Küp&quot; &lt;1kg&gt; &amp; tuz</Field>\n"
              "    <Field name=\"Degisti?\">Evet</Field>\n"
              "  </PLU>\n"
              "  <PLU>\n"
              "    <Field name=\"PLU kodu\">8</Field>\n"
              "    <Field name=\"Tanimi\">Çay\tİnce</Field>\n"
              "    <Field name=\"Degisti?\"></Field>\n"
              "  </PLU>\n"
              "</PLUList>\n");
}

TEST_F(PluExportTest, WorkbooksReadBack) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    exportAs(w, pluexport::Format::Workbook, out.filePath("liste"), false);
    workbook::CellTexts cells;
    QString error;
    ASSERT_TRUE(workbook::readCells(out.filePath("liste.xlsx"), &cells, &error))
        << error.toStdString();
    // Three rows of eight columns, less the two empty cells of PLU 8 (barcode and changed mark):
    // 24 − 2 = 22.
    EXPECT_EQ(cells.size(), 3 * 8 - 2);  // empty cells are not written
    EXPECT_EQ(cells.value({0, 3}), "Tanimi");
    EXPECT_EQ(cells.value({1, 3}), "Şeker; \"Küp\" <1kg> & tuz");
    // Prices and the numbers of branch, department and PLU are number cells (their stored text
    // is the number), so that a spreadsheet sums them: the sum is the database's.
    EXPECT_EQ(cells.value({1, 6}), "1234.5");
    EXPECT_EQ(cells.value({2, 6}), "2");
    EXPECT_EQ(cells.value({1, 2}), "7");
    QSqlQuery sum(QSqlDatabase::database(w.context().KoraDM->transParamConnection()));
    ASSERT_TRUE(sum.exec("SELECT SUM(PRICE) FROM PLUTABLE") && sum.next());
    EXPECT_DOUBLE_EQ(cells.value({1, 6}).toDouble() + cells.value({2, 6}).toDouble(),
                     sum.value(0).toDouble());
    const QByteArray sheet = workbookPart(out.filePath("liste.xlsx"), "xl/worksheets/sheet1.xml");
    // A styled cell with no t attribute is a number cell, whereas a t attribute would mark it as
    // text; the #,##0.00 format shows its decimals.
    EXPECT_TRUE(sheet.contains("<c r=\"G2\" s=\"")) << sheet.toStdString();
    EXPECT_FALSE(sheet.contains("<c r=\"G2\" t=\"")) << sheet.toStdString();
    EXPECT_TRUE(workbookPart(out.filePath("liste.xlsx"), "xl/styles.xml").contains("#,##0.00"));
    EXPECT_EQ(cells.value({2, 3}), "Çay\tİnce");
    EXPECT_EQ(cells.value({2, 4}), "Tartılı");

    // "PLU'lari excel'e aktar": KoraPLU.xlsx in the program folder, then opened.
    w.action("APLUExcel")->trigger();
    workbook::CellTexts kora;
    ASSERT_TRUE(workbook::readCells(db.dir() + "KoraPLU.xlsx", &kora, &error))
        << error.toStdString();
    // APLUExcel writes the same cells as the workbook export.
    EXPECT_EQ(kora, cells);
    EXPECT_EQ(desk::opened(), QStringList{db.dir() + "KoraPLU.xlsx"});
}

TEST_F(PluExportTest, CancelledSaveDialogStillOpensTheProposedName) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    // An empty save answer with ChkGoster on still opens the proposed PLU_List.tsv, though no file
    // is written there.
    exportAs(w, pluexport::Format::Tsv, QString(), true);
    EXPECT_EQ(desk::opened(), QStringList{db.dir() + "PLU_List.tsv"});
    EXPECT_FALSE(QFile::exists(db.dir() + "PLU_List.tsv"));
    // "Vazgeç": nothing at all.
    desk::clearOpened();
    // A format dialog returning false stops before the save dialog and opens nothing.
    TFrmDosyaExport::script = [](TFrmDosyaExport& d) {
        d.ChkGoster->setChecked(true);
        return false;
    };
    bool asked = false;
    filedlg::setScript([&](const QString&, const QString&, const QString&) {
        asked = true;
        return QString();
    });
    w.action("ADosyayaAktar")->trigger();
    EXPECT_FALSE(asked);
    EXPECT_TRUE(desk::opened().isEmpty());
}

TEST_F(PluExportTest, PrintedListHasAPageForEveryScreenfulOfRows) {
    // Adds PLUs 100 to 3099, 3000 rows, beside the fixture's two: 3002 in all.
    ASSERT_TRUE(
        db.exec({"EXECUTE BLOCK AS DECLARE i INTEGER = 100; BEGIN WHILE (i < 3100) DO BEGIN "
                 "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, PRICE) VALUES (1, 2, "
                 ":i, 'Ürün ' || :i, 3); i = i + 1; END END"}));
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    printing::setPdfPath(out.filePath("liste.pdf"));
    w.action("APrintPLU")->trigger();
    ASSERT_EQ(printing::lastPdf(), out.filePath("liste.pdf"));
    const QString pdf = QString::fromLatin1(readAll(out.filePath("liste.pdf")));
    // Counts page objects; the lookahead skips the /Pages tree node.
    const int pages = pdf.count(QRegularExpression("/Type\\s*/Page(?!s)"));

    // The same rows laid out on their own: as many pages, each row on one.
    PluListModel* m = w.pluList()->model();
    const auto table = pluexport::fromModel(*m);
    ASSERT_EQ(table.rows.size(), 3002u);
    QPdfWriter probe(out.filePath("probe.pdf"));
    const int expected = report::paint(pluexport::document(table, "PLU listesi", "x"), &probe);
    EXPECT_EQ(pages, expected);
    // A4 with a line per row: between 30 and 80 rows a page.
    EXPECT_GE(pages, 3002 / 80);
    EXPECT_LE(pages, 3002 / 30 + 1);

    // The preview in a headless run writes the same document.
    QFile::remove(out.filePath("liste.pdf"));
    w.action("APrintPre")->trigger();
    EXPECT_EQ(QString::fromLatin1(readAll(out.filePath("liste.pdf")))
                  .count(QRegularExpression("/Type\\s*/Page(?!s)")),
              pages);
}
