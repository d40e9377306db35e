/*
 * Tests the sales report built from scale transactions: the text formatters, the date-range check,
 * the day-grouped query with per-day and grand sums, and the two outputs made from one query
 * result. The fixture fills a temporary database with five transactions over four days and then
 * opens a data module on it. The query tests read a date range through salesreport::query. The
 * larger test then hands the same result to workbookSheet, writes and rereads the workbook, and
 * builds a print document from it, so both outputs are checked against one set of sums.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "scale/SalesReport.h"
#include "tests/support/TempDatabase.h"
#include "workbook/WorkbookReader.h"
#include "workbook/WorkbookWriter.h"

namespace {

class SalesReportTest : public ::testing::Test {
protected:
    // A fatal assertion here skips the test body, so no test queries a database that failed to
    // open or to take the rows.
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // The 2026-12-13 row lies outside every queried range, so the totals show that the upper
        // date bounds the query. The two 2026-12-11 rows have PLU codes '9' and '10' to check
        // numeric rather than text ordering. The large '10' row exercises the thousands
        // separators.
        ASSERT_TRUE(db.exec({
            "INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, DEPKODU, INFO, WEIGHT, QUANTITY, "
            "PRICE) "
            "VALUES ('2026-12-10 00:00:00', 1, '12', 1, 'Kuzu', 1.5, 0, 450.25)",
            "INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, DEPKODU, INFO, WEIGHT, QUANTITY, "
            "PRICE) "
            "VALUES ('2026-12-11 00:00:00', 1, '9', 1, 'Elma', 2.25, 3, 20)",
            "INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, DEPKODU, INFO, WEIGHT, QUANTITY, "
            "PRICE) "
            "VALUES ('2026-12-11 00:00:00', 2, '10', 1, 'Armut', 1000, 1200, 1234567.5)",
            "INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, DEPKODU, INFO, WEIGHT, QUANTITY, "
            "PRICE) "
            "VALUES ('2026-12-12 00:00:00', 1, '12', 1, 'Kuzu', 0.5, 0, 150)",
            "INSERT INTO TRANSTABLE (TRNDATE, MAKNUM, PLUKODU, DEPKODU, INFO, WEIGHT, QUANTITY, "
            "PRICE) "
            "VALUES ('2026-12-13 00:00:00', 1, '12', 1, 'Kuzu', 9, 0, 9)",
        }));
        // The module is opened only after the rows are in, and it is checked non-null because the
        // tests dereference it as *dm.
        dm = db.openModule();
        ASSERT_TRUE(dm);
    }
    // Declared before dm, so dm is destroyed first and never outlives the database it was opened
    // on.
    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
};

}  // namespace

TEST(SalesReportTexts, FormatsAndDateCheck) {
    // Weight takes three decimals, quantity none and price two plus " YTL", all with dot thousands
    // and comma decimals, and the sign is kept on negatives.
    EXPECT_EQ(salesreport::weightText(1234.5), "1.234,500");
    EXPECT_EQ(salesreport::weightText(-0.25), "-0,250");
    EXPECT_EQ(salesreport::quantityText(1200), "1.200");
    EXPECT_EQ(salesreport::priceText(1234567.5), "1.234.567,50 YTL");
    EXPECT_EQ(salesreport::priceText(-3), "-3,00 YTL");
    EXPECT_EQ(salesreport::dayCaption(QDate(2026, 12, 1)), "Tarih : 01.12.2026");
    // A start after the end yields the warning text, while a valid range yields an empty text.
    EXPECT_EQ(salesreport::checkDates(QDate(2026, 12, 2), QDate(2026, 12, 1)),
              "Başlangıç tarihi, bitiş tarihinden küçük olmalıdır ! ");
    // Compared as dates, not as "dd.MM.yyyy" texts (where 02.11 would sort after 01.12).
    EXPECT_EQ(salesreport::checkDates(QDate(2026, 11, 2), QDate(2026, 12, 1)), "");
    // Equal start and end dates count as a valid range.
    EXPECT_EQ(salesreport::checkDates(QDate(2026, 12, 1), QDate(2026, 12, 1)), "");
}

TEST_F(SalesReportTest, EqualDatesGiveOneDay) {
    // A one-day range returns just that day's single 150 row, so both bounds are inclusive.
    const auto r = salesreport::query(*dm, QDate(2026, 12, 12), QDate(2026, 12, 12));
    ASSERT_EQ(r.days.size(), 1);
    EXPECT_EQ(r.days[0].day, QDate(2026, 12, 12));
    ASSERT_EQ(r.days[0].lines.size(), 1);
    EXPECT_EQ(r.days[0].lines[0].info, "Kuzu");
    EXPECT_DOUBLE_EQ(r.total.price, 150);
}

TEST_F(SalesReportTest, ThreeDaysGiveThreeGroupsWithSums) {
    // Over 10 to 12 December, day 11 sums to 2.25 + 1000 = 1002.25 kg, 3 + 1200 = 1203 pieces and
    // 20 + 1234567.5 = 1234587.5. The grand price is 450.25 + 1234587.5 + 150 = 1235187.75, which
    // leaves out the 13 December row of 9.
    const auto r = salesreport::query(*dm, QDate(2026, 12, 10), QDate(2026, 12, 12));
    ASSERT_EQ(r.days.size(), 3);
    EXPECT_EQ(r.days[1].day, QDate(2026, 12, 11));
    // PLU codes ascending as numbers within the day.
    ASSERT_EQ(r.days[1].lines.size(), 2);
    EXPECT_EQ(r.days[1].lines[0].pluKodu, "9");
    EXPECT_EQ(r.days[1].lines[1].pluKodu, "10");
    EXPECT_DOUBLE_EQ(r.days[1].sums.weight, 1002.25);
    EXPECT_DOUBLE_EQ(r.days[1].sums.quantity, 1203);
    EXPECT_DOUBLE_EQ(r.days[1].sums.price, 1234587.5);
    EXPECT_DOUBLE_EQ(r.total.weight, 1004.25);
    EXPECT_DOUBLE_EQ(r.total.price, 1235187.75);

    // The workbook of the report, read back whole.
    QTemporaryDir dir;
    // The file lives inside the temporary directory and is removed with it when dir goes out of
    // scope.
    const QString path = dir.filePath("KoraRpr.xlsx");
    QString error;
    ASSERT_TRUE(workbook::writeNew(path, salesreport::workbookSheet(r), &error));
    workbook::CellTexts got;
    ASSERT_TRUE(workbook::readCells(path, &got, &error));
    // Row 0 is the header. Each day then gets a caption row, one row per line and a sum row filled
    // only in columns 4 to 6, and row 11 holds the grand total. Numbers are stored as plain
    // dot-decimal text rather than the formatted report text. The whole map is compared, so any
    // extra cell also fails.
    const workbook::CellTexts expected{{{0, 0}, "Dep.No"},
                                       {{0, 1}, "Mak.Kodu"},
                                       {{0, 2}, "PLU kodu"},
                                       {{0, 3}, "Tanımı"},
                                       {{0, 4}, "Ağırlık (Kg)"},
                                       {{0, 5}, "Miktar"},
                                       {{0, 6}, "Tutar"},
                                       {{1, 0}, "Tarih : 10.12.2026"},
                                       {{2, 0}, "1"},
                                       {{2, 1}, "1"},
                                       {{2, 2}, "12"},
                                       {{2, 3}, "Kuzu"},
                                       {{2, 4}, "1.5"},
                                       {{2, 5}, "0"},
                                       {{2, 6}, "450.25"},
                                       {{3, 4}, "1.5"},
                                       {{3, 5}, "0"},
                                       {{3, 6}, "450.25"},
                                       {{4, 0}, "Tarih : 11.12.2026"},
                                       {{5, 0}, "1"},
                                       {{5, 1}, "1"},
                                       {{5, 2}, "9"},
                                       {{5, 3}, "Elma"},
                                       {{5, 4}, "2.25"},
                                       {{5, 5}, "3"},
                                       {{5, 6}, "20"},
                                       {{6, 0}, "1"},
                                       {{6, 1}, "2"},
                                       {{6, 2}, "10"},
                                       {{6, 3}, "Armut"},
                                       {{6, 4}, "1000"},
                                       {{6, 5}, "1200"},
                                       {{6, 6}, "1234567.5"},
                                       {{7, 4}, "1002.25"},
                                       {{7, 5}, "1203"},
                                       {{7, 6}, "1234587.5"},
                                       {{8, 0}, "Tarih : 12.12.2026"},
                                       {{9, 0}, "1"},
                                       {{9, 1}, "1"},
                                       {{9, 2}, "12"},
                                       {{9, 3}, "Kuzu"},
                                       {{9, 4}, "0.5"},
                                       {{9, 5}, "0"},
                                       {{9, 6}, "150"},
                                       {{10, 4}, "0.5"},
                                       {{10, 5}, "0"},
                                       {{10, 6}, "150"},
                                       {{11, 4}, "1004.25"},
                                       {{11, 5}, "1203"},
                                       {{11, 6}, "1235187.75"}};
    EXPECT_EQ(got, expected);

    const report::Document doc = salesreport::printDocument(r, QDate(2026, 12, 13));
    // Eleven rows: each day gives a caption, its lines and a sum (3 + 4 + 3), plus one total row,
    // with no header row ahead of the first caption.
    ASSERT_EQ(doc.rows.size(), 11);
    EXPECT_EQ(doc.rows[0].cells, QStringList{"Tarih : 10.12.2026"});
    // Row 6 is day 11's sum row, with the first four cells left blank and the sums in formatted
    // text.
    EXPECT_EQ(doc.rows[6].cells,
              (QStringList{"", "", "", "", "1.002,250", "1.203", "1.234.587,50 YTL"}));
    EXPECT_EQ(doc.rows[10].kind, report::Row::Total);
    EXPECT_EQ(doc.rows[10].cells.last(), "1.235.187,75 YTL");
}
