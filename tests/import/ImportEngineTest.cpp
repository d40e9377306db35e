#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "data/Cp1254.h"
#include "import/ImportEngine.h"
#include "tests/import/ImportTestUtil.h"
#include "ui/Messages.h"

using namespace importtest;
using Status = ImportEngine::Result::Status;

namespace {

QStringList expectedRows(const QString& fixtureName) {
    const QString text = QString::fromUtf8(fixture(fixtureName));
    return text.split('\n', Qt::SkipEmptyParts);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Counted / weighed codes of the basic fixture's parameters.
const QMap<QString, QVariant> kCodes = {
    {"XTTARBARKTIPI", 3}, {"XTCNTPOSCODE", 15}, {"XTWGTPOSCODE", 7}, {"FUT_INT1", 9},
    {"FUT_INT2", 7},      {"MESAJ1", 4},        {"MESAJ2", 0},       {"PLUNAMEFONT", QVariant()},
};

// PLUs 1 to 20; the line of PLU `bad` carries a barcode too long for ITEMKOD (with the layout
// of the tests that use it, the barcode reaches into the name columns). Barcodes are digits.
QList<QByteArray> linesWithBadRow(int bad) {
    QList<QByteArray> lines;
    for (int i = 1; i <= 20; ++i)
        lines << hostLine({QString::number(i), "", "1", "1", "0", "", "", "",
                           i == bad ? QString(20, '1') : "7", i == bad ? QString(10, '2') : ""});
    return lines;
}

class ImportEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(env.ok()) << qPrintable(env.db().error()); }
    ImportEnv env;
};

}  // namespace

// Whole rows for a file written with CR LF, LF only, and with an end-of-file mark: the same rows.
TEST_F(ImportEngineTest, BasicFileGivesWholeRowsForEveryLineEnd) {
    env.setParams(kCodes);
    for (const char* name : {"basic.txt", "basic_unix.txt", "basic_eof.txt"}) {
        SCOPED_TRACE(name);
        const QString path = env.writeFile("PLU.TXT", fixture(name));
        const auto r = env.run(path);
        EXPECT_EQ(r.status, Status::Completed) << qPrintable(r.message);
        EXPECT_EQ(r.lines, 3);
        EXPECT_EQ(env.dump("PLUTABLE"), expectedRows("basic.expected"));
        EXPECT_EQ(readFile(env.folder() + "ImportOK.txt"), QByteArray("OK\r\n"));
        env.dm().rollback();
    }
}

TEST_F(ImportEngineTest, PriceByEachDiv100) {
    const struct {
        QVariant div;
        const char* field;
        const char* price;
    } cases[] = {
        {0, "12.50", "1250.0000"},    {1, "1250", "12.5000"},
        {2, "1,234.50", "1234.5000"}, {3, "1.234,50", "1234.5000"},
        {5, "1250", "1250.0000"},     {QVariant(), "1.250,7", "12507.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        env.setParams({{"DIV100", c.div}});
        const QString f = env.writeLines("p.txt", {hostLine({"1", "", c.field, "1", "0"})});
        const auto r = env.run(f);
        EXPECT_EQ(r.status, Status::Completed) << qPrintable(r.message);
        EXPECT_EQ(env.plu(1, "PRICE"), QString(c.price));
        env.dm().rollback();
    }
}

// 1.234 is 1234 and 12,5 is 125; 1.234.567 stops the run on line 3, naming field and text. The
// run that stopped changes nothing: its lines are rolled back and no marker is written.
TEST_F(ImportEngineTest, NumberRuleAndTheErrorThatStopsTheRun) {
    // The PLU number is read from the wide name columns here.
    env.setParams({{"START01", kStart[8]}, {"STOP01", kLen[8]}});
    const auto line = [](const char* plu) {
        return hostLine({"", "", "1", "1", "0", "", "", "", plu});
    };
    const QString f =
        env.writeLines("n.txt", {line("1.234"), line("12,5"), line("1.234.567"), line("9")});
    const auto r = env.run(f);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.message,
              QStringLiteral("Satır 3, alan 1 (PLU no): '1.234.567' geçerli bir tam sayı değil !"));
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(env.count("PLUTABLE"), 0);
    EXPECT_EQ(readFile(env.folder() + "ImportOK.txt"), QByteArray("<missing>"));
    const QString good = env.writeLines("n2.txt", {line("1.234"), line("12,5")});
    ASSERT_EQ(env.run(good).status, Status::Completed);
    EXPECT_EQ(env.plu(1234, "PLUKODU"), "1234");
    EXPECT_EQ(env.plu(125, "PLUKODU"), "125");
}

TEST_F(ImportEngineTest, PriceAndCodeErrorsNameTheirField) {
    const struct {
        QStringList fields;
        const char* message;
    } cases[] = {
        {{"1", "", "12x", "1", "0"}, "Satır 1, alan 3 (Fiat): '12x' geçerli bir sayı değil !"},
        {{"1", "", "1", "1", "1", "", "", "", "", "", "", "", "", "", "", "12AB"},
         "Satır 1, alan 16 (On haneli kod): '12AB' geçerli bir sayı değil !"},
        {{"1", "", "1", "1", "0", "", "", "", "", "", "", "1e3"},
         "Satır 1, alan 12 (Raf ömrü): '1e3' geçerli bir tam sayı değil !"},
    };
    for (const auto& c : cases) {
        const QString f = env.writeLines("e.txt", {hostLine(c.fields)});
        const auto r = env.run(f);
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(env.count("PLUTABLE"), 0);
        env.dm().rollback();
    }
    // A department read from the file may leave the column's range.
    env.setParams({{"START04", kStart[8]}, {"STOP04", kLen[8]}});
    auto r =
        env.run(env.writeLines("d.txt", {hostLine({"1", "", "1", "", "0", "", "", "", "99999"})}));
    EXPECT_EQ(r.message,
              QStringLiteral(
                  "Satır 1, alan 4 (Departman): '99999' değeri izin verilen aralığın dışında !"));
    env.dm().rollback();
    env.setParams({{"START04", kStart[3]}, {"STOP04", kLen[3]}});
    // A weighed line never needs field 16.
    const QString f = env.writeLines(
        "w.txt",
        {hostLine({"1", "", "1", "1", "0", "", "", "", "", "", "", "", "", "", "", "12AB"})});
    EXPECT_EQ(env.run(f).status, Status::Completed);
}

TEST_F(ImportEngineTest, NewLiraRule) {
    const struct {
        QVariant workYtl;
        const char* field;
        const char* price;
    } cases[] = {
        {1, "1234567", "1.2300"},
        {1, "10000", "10000.0000"},
        {1, "10000.01", "0.0100"},
        {0, "1234567", "1234567.0000"},
        {QVariant(), "1234567", "1234567.0000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        env.setParams({{"WORKYTL", c.workYtl}});
        const auto r = env.run(env.writeLines("y.txt", {hostLine({"1", "", c.field, "1", "0"})}));
        EXPECT_EQ(r.status, Status::Completed);
        EXPECT_EQ(env.plu(1, "PRICE"), QString(c.price));
        env.dm().rollback();
    }
}

TEST_F(ImportEngineTest, DepartmentByEachDepKullan) {
    // 5 -> 6 (the first of two rows for 5 wins), 6 -> 7 is not applied to a translated code.
    env.sql({"INSERT INTO DEPBAGLA (DEPKODU, TRNDEPKODU) VALUES (5, 6)",
             "INSERT INTO DEPBAGLA (DEPKODU, TRNDEPKODU) VALUES (5, 9)",
             "INSERT INTO DEPBAGLA (DEPKODU, TRNDEPKODU) VALUES (6, 7)"});
    const QString f = env.writeLines(
        "d.txt", {hostLine({"1", "", "1", "5", "0"}), hostLine({"2", "", "1", "8", "0"})});
    const struct {
        int depKullan;
        int dep1, dep2;
    } cases[] = {{0, 5, 8}, {1, 44, 44}, {2, 6, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depKullan);
        env.setParams({{"DEP_KULLAN", c.depKullan}, {"DEP_SABIT", 44}});
        EXPECT_EQ(env.run(f).status, Status::Completed);
        EXPECT_EQ(env.plu(1, "DEPKODU", c.dep1), QString::number(c.dep1));
        EXPECT_EQ(env.plu(2, "DEPKODU", c.dep2), QString::number(c.dep2));
        EXPECT_EQ(env.count("PLUTABLE"), 2);
        env.dm().rollback();
    }
}

TEST_F(ImportEngineTest, CodePageConversionOfTheTwelveLetters) {
    const QString f = env.writeFile("dos.txt", fixture("dos_letters.txt"));
    env.setParams({{"ASCII_CONV", 1}});
    EXPECT_EQ(env.run(f).status, Status::Completed);
    EXPECT_EQ(env.plu(5, "PLUISMI"), QStringLiteral("ÇüçıöİÖÜŞşĞğX"));
    EXPECT_EQ(env.plu(5, "ARTICLETXT3"), QStringLiteral("ÇüçıöİÖÜŞş"));
    env.dm().rollback();
    env.dm().rollback();
    // Without the conversion the bytes are Windows Turkish, where 81h has no letter: the run stops
    // on that line and field, saying so.
    env.setParams({{"ASCII_CONV", 0}});
    const auto r = env.run(f);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.message, QStringLiteral("Satır 1, alan 9 (Tanımı): metin Windows-1254 / MS-DOS "
                                        "Türkçe kod sayfasında değil (UTF-8 dosya mı?) !"));
    EXPECT_EQ(env.count("PLUTABLE"), 0);
    env.dm().rollback();
    // Bytes that are letters of both pages are kept as they are.
    const QByteArray kept = QByteArray::fromHex("80879498999a9fa6a7");
    EXPECT_EQ(env.run(env.writeLines("w.txt", {hostLine({"6", "", "1", "1", "0", "", "", "",
                                                         cp1254::decode(kept)})}))
                  .status,
              Status::Completed);
    EXPECT_EQ(env.plu(6, "PLUISMI"), cp1254::decode(kept));
}

// Which sale types are taken and which make the PLU counted.
TEST_F(ImportEngineTest, AcceptanceAndWeightMode) {
    const struct {
        const char* name;
        QVariant tarti, adet, adetStr;
        int stop05;
        const char* saleType;
        const char* weightMode;  // "" = skipped
    } cases[] = {
        {"weighed flag", 0, 1, QVariant(), 1, "0", "0"},
        {"counted flag", 0, 1, QVariant(), 1, "1", "1"},
        {"other code", 0, 1, QVariant(), 1, "2", ""},
        {"only in ADETFLAGSTR", 0, 1, "234", 1, "3", ""},
        {"weighed flag listed in ADETFLAGSTR", 0, 1, "034", 1, "0", "1"},
        {"STOP05 0, both flags", 0, 1, QVariant(), 0, "1", ""},
        {"STOP05 0, ADET_FLAG null", 0, QVariant(), QVariant(), 0, "1", "1"},
        {"STOP05 0, TARTI_FLAG null", QVariant(), 1, "15", 0, "1", "0"},
        {"ADET_FLAG null, sale type given", 0, QVariant(), QVariant(), 1, "1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.setParams({{"TARTI_FLAG", c.tarti},
                       {"ADET_FLAG", c.adet},
                       {"ADETFLAGSTR", c.adetStr},
                       {"STOP05", c.stop05},
                       {"XTTARBARKTIPI", 4},
                       {"XTCNTPOSCODE", 15},
                       {"XTWGTPOSCODE", 7}});
        const auto r =
            env.run(env.writeLines("a.txt", {hostLine({"1", "", "1", "1", c.saleType, "", "", "",
                                                       "", "", "", "", "", "", "", "42"})}));
        EXPECT_EQ(r.status, Status::Completed);
        EXPECT_EQ(r.lines, 1);
        EXPECT_EQ(env.plu(1, "WEIGHT_MODE"), QString(c.weightMode));
        if (QString(c.weightMode) == "1") {
            EXPECT_EQ(env.plu(1, "BARTYPE"), "4");
            EXPECT_EQ(env.plu(1, "POSCODE"), "15");
            EXPECT_EQ(env.plu(1, "POSBARKOD"), "42");
        } else if (QString(c.weightMode) == "0") {
            EXPECT_EQ(env.plu(1, "BARTYPE"), "1");
            EXPECT_EQ(env.plu(1, "POSCODE"), "7");
            EXPECT_EQ(env.plu(1, "POSBARKOD"), "null");
        }
        env.dm().rollback();
    }
}

// A counted PLU whose line now carries the weighed flag stays counted, with the counted codes.
TEST_F(ImportEngineTest, CountedPluStaysCounted) {
    env.setParams({{"XTTARBARKTIPI", 4},
                   {"XTCNTPOSCODE", 15},
                   {"XTWGTPOSCODE", 7},
                   {"FUT_INT1", 9},
                   {"FUT_INT2", 3}});
    EXPECT_EQ(env.run(env.writeLines("c1.txt", {hostLine({"1", "", "1", "1", "1", "", "", "", "",
                                                          "", "", "", "", "", "", "55"})}))
                  .status,
              Status::Completed);
    env.dm().commit();
    EXPECT_EQ(env.run(env.writeLines("c2.txt", {hostLine({"1", "", "2", "1", "0", "", "", "", "",
                                                          "", "", "", "", "", "", "66"})}))
                  .status,
              Status::Completed);
    EXPECT_EQ(env.plu(1, "WEIGHT_MODE"), "1");
    EXPECT_EQ(env.plu(1, "PRICE"), "2.0000");
    EXPECT_EQ(env.plu(1, "POSBARKOD"), "66");
    EXPECT_EQ(env.plu(1, "BARTYPE"), "4");
    EXPECT_EQ(env.plu(1, "FUTPLU_INT1"), "9");
}

// Running numbers: 1, 2, then a deletion of 40 sets the counter, so the next line is 41.
TEST_F(ImportEngineTest, PluAutoZeroWithDeletionLineInBetween) {
    env.setParams({{"PLU_AUTO", 0}, {"START14", 90}, {"STOP14", 1}});
    const QString f = env.writeLines(
        "auto.txt", {hostLine({"900", "", "1", "1", "0", "", "", "", "A", "", "", "", "", "1"}),
                     hostLine({"900", "", "1", "1", "0", "", "", "", "B", "", "", "", "", "1"}),
                     hostLine({"40", "", "", "1", "0", "", "", "", "", "", "", "", "", "0"}),
                     hostLine({"900", "", "1", "1", "2", "", "", "", "skip", "", "", "", "", "1"}),
                     hostLine({"900", "", "1", "1", "0", "", "", "", "D", "", "", "", "", "1"})});
    const auto r = env.run(f);
    EXPECT_EQ(r.status, Status::Completed) << qPrintable(r.message);
    EXPECT_EQ(r.lines, 5);
    EXPECT_EQ(env.plu(1, "PLUISMI"), "A");
    EXPECT_EQ(env.plu(2, "PLUISMI"), "B");
    EXPECT_EQ(env.plu(41, "PLUISMI"), "");  // the skipped line still counts
    EXPECT_EQ(env.plu(42, "PLUISMI"), "D");
    EXPECT_EQ(env.count("PLUTABLE"), 3);
    EXPECT_EQ(env.dump("DELETEDPLU"), QStringList{"PLUNO=40 | DEPKOD=1 | SUBENO=0"});
}

TEST_F(ImportEngineTest, DeletionLines) {
    env.setParams({{"START14", 90}, {"STOP14", 1}});
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 7, 'SEVEN')",
             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 2, 7, 'SEVEN/2')",
             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 8, 'EIGHT')",
             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (3, 1, 8, 'EIGHT/3')",
             "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('8', '1', 0)"});
    const QString f = env.writeLines(
        "del.txt", {hostLine({"7", "", "", "1", "", "", "", "", "", "", "", "", "", "0"}),
                    hostLine({"8", "", "", "1", "", "", "", "", "", "", "", "", "", "0"}),
                    hostLine({"0", "", "", "1", "", "", "", "", "", "", "", "", "", "0"}),
                    hostLine({"", "", "", "1", "", "", "", "", "", "", "", "", "", ""})});
    const auto r = env.run(f);
    EXPECT_EQ(r.status, Status::Completed) << qPrintable(r.message);
    EXPECT_EQ(r.lines, 4);
    // 7 of department 1 and 8 of branch 0 go; the other department and branch stay.
    EXPECT_EQ(env.count("PLUTABLE"), 2);
    EXPECT_EQ(env.plu(7, "PLUISMI", 2), "SEVEN/2");
    EXPECT_EQ(env.plu(8, "PLUISMI", 1, 3), "EIGHT/3");
    // 8 was listed already: no second row. Field 1 and 14 both 0 (and an empty line) add nothing.
    EXPECT_EQ(env.dump("DELETEDPLU"),
              (QStringList{"PLUNO=7 | DEPKOD=1 | SUBENO=0", "PLUNO=8 | DEPKOD=1 | SUBENO=0"}));
}

TEST_F(ImportEngineTest, RefreshModes) {
    env.sql(
        {"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, TARE, "
         "SELECTED, RECCHANGED) VALUES (0, 1, 1, 'OLD', '111', 5, 9, 3, 0)",
         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, SELECTED) VALUES (0, 1, 50, "
         "'KEEP', 3)",
         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, SELECTED) VALUES (4, 1, 1, "
         "'BRANCH 4', 3)"});
    const QString f = env.writeLines(
        "r.txt", {hostLine({"1", "222", "6", "1", "0", "", "", "", "NEW", "", "", "", "7"}),
                  hostLine({"2", "333", "1", "1", "0", "", "", "", "TWO"})});
    // 0: the whole table is emptied first (branch 0 run).
    env.setParams({{"PLU_REFRESH", 0}});
    EXPECT_EQ(env.run(f).status, Status::Completed);
    EXPECT_EQ(env.count("PLUTABLE"), 2);
    EXPECT_EQ(env.plu(1, "TARE"), "7.0000");
    env.dm().rollback();
    // 1: overwritten and added; others stay.
    env.setParams({{"PLU_REFRESH", 1}});
    EXPECT_EQ(env.run(f).status, Status::Completed);
    EXPECT_EQ(env.count("PLUTABLE"), 4);
    EXPECT_EQ(env.plu(1, "PLUISMI"), "NEW");
    EXPECT_EQ(env.plu(1, "TARE"), "7.0000");
    EXPECT_EQ(env.plu(1, "SELECTED"), "777");
    EXPECT_EQ(env.plu(50, "SELECTED"), "3");
    env.dm().rollback();
    // 2: only barcode, price and name, with the marks; new rows in full.
    env.setParams({{"PLU_REFRESH", 2}});
    EXPECT_EQ(env.run(f).status, Status::Completed);
    EXPECT_EQ(env.plu(1, "PLUISMI"), "NEW");
    EXPECT_EQ(env.plu(1, "ITEMKOD"), "222");
    EXPECT_EQ(env.plu(1, "PRICE"), "6.0000");
    EXPECT_EQ(env.plu(1, "TARE"), "9.0000");  // untouched
    EXPECT_EQ(env.plu(1, "RECCHANGED"), "1");
    EXPECT_EQ(env.plu(1, "SELECTED"), "777");
    EXPECT_EQ(env.plu(1, "TARIHTIPI"), "null");
    EXPECT_EQ(env.plu(2, "TARIHTIPI"), "2");  // shelf life 0
    env.dm().commit();
    // Same file again: nothing differs, nothing is marked.
    env.sql({"UPDATE PLUTABLE SET RECCHANGED = 0, SELECTED = 0"});
    EXPECT_EQ(env.run(f).status, Status::Completed);
    EXPECT_EQ(env.count("PLUTABLE", "RECCHANGED = 1 OR SELECTED <> 0"), 0);
}

// PLU_REFRESH 2 with WORKYTL: the stored price is converted, so the next run stores the file's
// price unconverted, and the runs after that leave the row alone.
TEST_F(ImportEngineTest, RefreshTwoPriceRoundTripWithNewLira) {
    env.setParams({{"PLU_REFRESH", 2}, {"WORKYTL", 1}});
    const QString f =
        env.writeLines("y.txt", {hostLine({"1", "8", "1234567", "1", "0", "", "", "", "N"})});
    const char* expected[] = {"1.2300", "1234567.0000", "1234567.0000"};
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        env.sql({"UPDATE PLUTABLE SET RECCHANGED = 0"});
        EXPECT_EQ(env.run(f).status, Status::Completed);
        EXPECT_EQ(env.plu(1, "PRICE"), QString(expected[run]));
        EXPECT_EQ(env.plu(1, "RECCHANGED"), run < 2 ? "1" : "0");
        env.dm().commit();
    }
}

TEST_F(ImportEngineTest, MultiFileModeRemovesTheBranchFirstAndNeedsABranch) {
    env.setParams({{"MULTIFILEMODE", 1}, {"PLU_REFRESH", 1}});
    env.sql(
        {"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (3, 1, 99, 'GONE')",
         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (3, 1, 1, 'OLD')",
         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (4, 1, 99, 'OTHER')"});
    const QString f =
        env.writeLines("m.txt", {hostLine({"1", "", "1", "1", "0", "", "", "", "NEW"})});
    auto r = env.run(f, 0);
    EXPECT_EQ(r.status, Status::Refused);
    EXPECT_EQ(r.message, QStringLiteral("Lütfen geçerli bir şube seçiniz !"));
    EXPECT_EQ(env.count("PLUTABLE"), 3);

    // A branch whose file is missing keeps its PLUs.
    for (const QString& missing : {QString(), env.folder() + "none.txt", QStringLiteral("@")}) {
        r = env.run(missing, 3);
        EXPECT_EQ(r.status, Status::Refused);
        EXPECT_EQ(r.message,
                  missing.isEmpty() ? QStringLiteral("Import dosya adı girilmemiş !")
                  : missing == "@"
                      ? QString()
                      : QStringLiteral("Import dosyası adı bulunamadı veya dosya açılamıyor !"));
        env.dm().commit();
        EXPECT_EQ(env.count("PLUTABLE", "SUBENO = 3"), 2);
    }

    r = env.run(f, 3);
    EXPECT_EQ(r.status, Status::Completed);
    EXPECT_EQ(env.plu(99, "PLUISMI", 1, 3), "");
    env.dm().rollback();
    // The removal belongs to the run's transaction: a rollback brings the branch back whole.
    EXPECT_EQ(env.count("PLUTABLE", "SUBENO = 3"), 2);
    EXPECT_EQ(env.plu(99, "PLUISMI", 1, 3), "GONE");
    EXPECT_EQ(env.plu(99, "PLUISMI", 1, 4), "OTHER");
    // So does a run that fails, and an empty file is refused, not taken as "no PLUs".
    const QString bad = env.writeLines(
        "mb.txt", {hostLine({"1", "", "1", "1", "0"}), hostLine({"X", "", "1", "1", "0"})});
    r = env.run(bad, 3);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(env.count("PLUTABLE", "SUBENO = 3"), 2);
    r = env.run(env.writeFile("me.txt", "\r\n"), 3);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_TRUE(r.message.endsWith(
        QStringLiteral("me.txt : import dosyası boş ! PLU'lar silinmedi, hiçbir şey değişmedi.")))
        << qPrintable(r.message);
    EXPECT_EQ(env.count("PLUTABLE", "SUBENO = 3"), 2);
    r = env.run(f, 3);
    env.dm().commit();
    EXPECT_EQ(env.dump("PLUTABLE", "SUBENO = 3").size(), 1);
    EXPECT_EQ(env.plu(1, "PLUISMI", 1, 3), "NEW");
    EXPECT_EQ(env.plu(1, "TARIHTIPI", 1, 3), "2");  // inserted anew, in full
}

TEST_F(ImportEngineTest, FileNameCases) {
    const QString okFile = env.folder() + "ImportOK.txt";
    env.writeFile("ImportOK.txt", "old");
    auto r = env.run("");
    EXPECT_EQ(r.message, QStringLiteral("Import dosya adı girilmemiş !"));
    EXPECT_EQ(r.status, Status::Stopped);
    r = env.run("@");
    EXPECT_EQ(r.message, QString());
    EXPECT_EQ(r.status, Status::Stopped);
    EXPECT_EQ(readFile(okFile), QByteArray("old"));  // neither deleted nor written
    r = env.run(env.folder() + "missing.txt");
    EXPECT_EQ(r.message, QStringLiteral("Import dosyası adı bulunamadı veya dosya açılamıyor !"));
    r = env.run(env.folder());
    EXPECT_EQ(r.message, QStringLiteral("Import dosyası adı bulunamadı veya dosya açılamıyor !"));
    // Names are matched without regard to case; an old marker of any case is replaced.
    env.writeFile("IMPORTOK.TXT", "old");
    env.writeLines("Plu.Txt", {hostLine({"1", "", "1", "1", "0"})});
    r = env.run(env.folder() + "PLU.TXT");
    EXPECT_EQ(r.status, Status::Completed);
    EXPECT_EQ(QDir(env.folder()).entryList({"*.txt", "*.TXT"}, QDir::Files, QDir::Name),
              (QStringList{"ImportOK.txt", "Plu.Txt"}));
    EXPECT_EQ(readFile(okFile), QByteArray("OK\r\n"));
}

// An empty file in a rebuild would empty the table: it is refused and changes nothing. Where
// nothing is removed first it is a run without PLUs.
TEST_F(ImportEngineTest, EmptyFileWritesTheMarkerAndCountsNothing) {
    env.setParams({{"PLU_REFRESH", 0}});
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU) VALUES (0, 1, 1)"});
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\r\n  \r\n"), QByteArray("\x1a")}) {
        auto r = env.run(env.writeFile("empty.txt", bytes));
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.message, env.folder() +
                                 "empty.txt : import dosyası boş ! PLU'lar silinmedi, "
                                 "hiçbir şey değişmedi.");
        EXPECT_TRUE(r.began);
        EXPECT_EQ(readFile(env.folder() + "ImportOK.txt"), QByteArray("<missing>"));
        EXPECT_EQ(env.count("PLUTABLE"), 1);
    }
    env.setParams({{"PLU_REFRESH", 1}});
    const auto r = env.run(env.writeFile("empty.txt", QByteArray()));
    EXPECT_EQ(r.status, Status::Completed);
    EXPECT_EQ(r.lines, 0);
    EXPECT_EQ(readFile(env.folder() + "ImportOK.txt"), QByteArray("OK\r\n"));
    EXPECT_EQ(env.count("PLUTABLE"), 1);
}

// Values set on every touched PLU, on a row that had other values before.
TEST_F(ImportEngineTest, ValuesSetOnAnOverwrittenRow) {
    env.setParams({{"PLUNAMEFONT", 6},
                   {"MESAJ1", 0},
                   {"MESAJ2", 8},
                   {"RAF_OMRU_SABIT", 1},
                   {"RAF_OMRU", 0},
                   {"DARA_SABIT", 1},
                   {"DARA", 0.015},
                   {"XTPOSFLAGSBT", 1},
                   {"XTPOSFLAG", 29},
                   {"FUT_INT2", 5}});
    env.sql(
        {"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, ARTICLEFNT1, ARTICLEFNT2, SALESMES1, "
         "SALESMES2, LABELFORMAT, BARTYPE, TAREKODU, WEIGHT_MODE, POSBARKOD, ARTICLETXT1) "
         "VALUES (0, 1, 1, 9, 9, 5, 5, 7, 3, 6, NULL, 77, 'T1')",
         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU) VALUES (0, 1, 2)"});
    const QString f = env.writeLines(
        "v.txt",
        {hostLine({"1", "", "1", "1", "0", "", "", "-4", "", "", "", "12", "13", "", "14"}),
         hostLine({"2", "", "1", "1", "0"})});
    EXPECT_EQ(env.run(f).status, Status::Completed);
    EXPECT_EQ(
        env.dump("PLUTABLE", "PLUKODU = 1"),
        QStringList{"SUBENO=0 | DEPKODU=1 | PLUKODU=1 | PLUISMI= | ITEMKOD= | "
                    "FIXWEIGHT=0.0000 | TAREKODU=6 | TARE=0.0150 | SHELF_LIFE=0.0000 | "
                    "PRICE=1.0000 | WEIGHT_MODE=null | ISHIDA_KIND=0 | BERKEL_KIND=1 | "
                    "ARTICLETXT1=T1 | ARTICLETXT2= | ARTICLETXT3= | ARTICLEFNT1=6 | "
                    "ARTICLEFNT2=3 | ARTICLEFNT3=3 | SALESMES1=5 | SALESMES2=8 | "
                    "LABELFORMAT=1 | RECCHANGED=1 | SELECTED=777 | BARTYPE=1 | POSCODE=0 | "
                    "POSFLAG=29 | POSBARKOD=77 | TARIHTIPI=4 | FUTPLU_INT1=5 | ALTLIMIT=null | "
                    "USTLIMIT=null | KASAMIKTAR=null | URUNMIKTAR=null | ARATOPLAMKODU=null"});
    // A null sales message becomes 0.
    EXPECT_EQ(env.plu(2, "SALESMES1"), "0");
    EXPECT_EQ(env.plu(2, "SALESMES2"), "8");
}

// Cancel: the whole run goes; the state after the commit that began it remains.
TEST_F(ImportEngineTest, RollbackDropsTheWholeRun) {
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'OLD')"});
    const QStringList before = env.dump("PLUTABLE");
    env.setParams({{"START14", 90}, {"STOP14", 1}});
    const QString f = env.writeLines(
        "c.txt", {hostLine({"1", "", "1", "1", "0", "", "", "", "NEW", "", "", "", "", "1"}),
                  hostLine({"2", "", "1", "1", "0", "", "", "", "", "", "", "", "", "1"}),
                  hostLine({"1", "", "", "1", "", "", "", "", "", "", "", "", "", "0"})});
    EXPECT_EQ(env.run(f).status, Status::Completed);
    EXPECT_EQ(env.count("DELETEDPLU"), 1);
    env.dm().rollback();
    EXPECT_EQ(env.dump("PLUTABLE"), before);
    EXPECT_EQ(env.count("DELETEDPLU"), 0);
}

// The commit that begins a run saves what the PLU editor posted only when the user agrees: No
// leaves the run unbegun and the edit pending; Yes saves it, and cancelling the run keeps it.
TEST_F(ImportEngineTest, TheEditorsPostedEditsAreSavedByTheRunOnlyWhenTheUserAgrees) {
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'OLD')"});
    const QString f =
        env.writeLines("c.txt", {hostLine({"2", "", "1", "1", "0", "", "", "", "NEW"})});
    for (const msg::Answer answer : {msg::Answer::No, msg::Answer::Yes}) {
        DataSet& p = env.dm().IBPLU;
        ASSERT_TRUE(p.locate({"PLUKODU"}, {1}));
        p.edit();
        p.setValue("PLUISMI", "EDITED");
        p.post();
        env.dm().noteUnsaved("PLU tablosu");
        QStringList asked;
        msg::setScript([&](const QString& text, msg::Buttons) {
            asked << text;
            return answer;
        });
        const auto r = env.run(f);
        msg::clearScript();
        EXPECT_EQ(asked, QStringList({"Kaydedilmemiş değişiklikler var: PLU tablosu.\n"
                                      "Bunlar da kaydedilsin mi?"}));
        if (answer == msg::Answer::No) {
            EXPECT_EQ(r.status, Status::Refused);
            EXPECT_FALSE(r.began);
            EXPECT_EQ(r.message, "");
            EXPECT_EQ(env.plu(2, "PLUISMI"), "");
            EXPECT_EQ(env.dm().unsavedEdits(), QStringList({"PLU tablosu"}));
            env.dm().rollback();  // the user's own choice: the edit goes with its transaction
            EXPECT_EQ(env.plu(1, "PLUISMI"), "OLD");
        } else {
            EXPECT_EQ(r.status, Status::Completed);
            env.dm().rollback();  // the run is cancelled
            EXPECT_EQ(env.plu(1, "PLUISMI"), "EDITED");
            EXPECT_EQ(env.plu(2, "PLUISMI"), "");
        }
    }
}

// Field 16 is read only for a counted PLU: a weighed line over a counted row needs it.
TEST_F(ImportEngineTest, UnreadableCodeMattersOnlyForCountedRows) {
    env.sql(
        {"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, WEIGHT_MODE, POSBARKOD) VALUES (0, 1, 1, "
         "1, 5)",
         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, WEIGHT_MODE, POSBARKOD) VALUES (0, 1, 2, "
         "0, 6)"});
    const auto line = [](const char* plu) {
        return hostLine({plu, "", "1", "1", "0", "", "", "", "N", "", "", "", "", "", "", "12AB"});
    };
    const auto r = env.run(env.writeLines("u.txt", {line("2"), line("3"), line("1")}));
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.message,
              QStringLiteral("Satır 3, alan 16 (On haneli kod): '12AB' geçerli bir sayı değil !"));
    // Lines 1 and 2 went through (a weighed line needs no field 16) and were rolled back with
    // the run.
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(env.plu(2, "POSBARKOD"), "6");
    EXPECT_EQ(env.plu(2, "PLUISMI"), "null");
    EXPECT_EQ(env.plu(3, "POSBARKOD"), "");
    EXPECT_EQ(env.plu(1, "PLUISMI"), "null");
    const auto ok = env.run(env.writeLines("u2.txt", {line("2"), line("3")}));
    EXPECT_EQ(ok.status, Status::Completed);
    EXPECT_EQ(env.plu(2, "PLUISMI"), "N");
    EXPECT_EQ(env.plu(3, "POSBARKOD"), "null");
}

// In a rebuild a PLU met twice is overwritten by its second line, and one deleted in between is
// inserted anew.
TEST_F(ImportEngineTest, RebuildWithRepeatedAndDeletedPlus) {
    env.setParams({{"PLU_REFRESH", 0}, {"START14", 90}, {"STOP14", 1}, {"XTCNTPOSCODE", 15}});
    const auto line = [](const char* plu, const char* sale, const char* name, const char* cancel) {
        return hostLine(
            {plu, "", "1", "1", sale, "", "", "", name, "", "", "", "", cancel, "", "9"});
    };
    const auto r =
        env.run(env.writeLines("rb.txt", {line("1", "1", "FIRST", "1"), line("2", "0", "TWO", "1"),
                                          line("1", "0", "SECOND", "1"), line("2", "0", "", "0"),
                                          line("2", "0", "AGAIN", "1")}));
    EXPECT_EQ(r.status, Status::Completed) << qPrintable(r.message);
    EXPECT_EQ(env.count("PLUTABLE"), 2);
    EXPECT_EQ(env.plu(1, "PLUISMI"), "SECOND");
    EXPECT_EQ(env.plu(1, "WEIGHT_MODE"), "1");  // counted by its first line, stays counted
    EXPECT_EQ(env.plu(1, "POSCODE"), "15");
    EXPECT_EQ(env.plu(2, "PLUISMI"), "AGAIN");
    EXPECT_EQ(env.plu(2, "SALESMES1"), "0");
}

// A row the database refuses stops the run on its own line, also when rows of a rebuild are
// written several at a time; the whole run is rolled back.
TEST_F(ImportEngineTest, DatabaseErrorNamesItsLineInARebuild) {
    // The barcode reaches into the name columns, so a long name makes it too long for ITEMKOD.
    env.setParams({{"PLU_REFRESH", 0}, {"START02", kStart[8]}, {"STOP02", 40}, {"STOP09", 3}});
    for (const int bad : {3, 11, 16, 17}) {
        SCOPED_TRACE(bad);
        const auto r = env.run(env.writeLines("bad.txt", linesWithBadRow(bad)));
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Satır %1: ").arg(bad)))
            << qPrintable(r.message);
        EXPECT_EQ(r.lines, bad - 1);
        EXPECT_EQ(env.count("PLUTABLE"), 0);
        env.dm().rollback();
    }
}

// Rows written several at a time come out exactly as rows written one by one, in every mode,
// over existing rows of every kind, with PLUs repeated and deleted within one file.
TEST_F(ImportEngineTest, BatchedWritesEqualSingleWrites) {
    env.setParams({{"START14", 90},
                   {"STOP14", 1},
                   {"XTTARBARKTIPI", 4},
                   {"XTCNTPOSCODE", 15},
                   {"XTWGTPOSCODE", 7},
                   {"FUT_INT1", 9},
                   {"FUT_INT2", 3},
                   {"MESAJ2", 6}});
    QStringList setup;
    for (int i = 1; i <= 40; i += 3)
        setup << QStringLiteral(
                     "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, WEIGHT_MODE, "
                     "SALESMES1, POSBARKOD, TAREKODU) VALUES (0, 1, %1, %2, %3, 5, 2)")
                     .arg(i)
                     .arg(i % 2 ? "1" : "NULL")
                     .arg(i % 4 ? "NULL" : "9");
    env.sql(setup);
    QList<QByteArray> lines;
    // A full block of the batched writes and a part of one.
    for (int i = 1; i <= 1100; ++i) {
        const int plu = i % 11 == 0 ? i - 5 : i;  // some PLUs twice
        const bool del = i % 13 == 0;
        lines << hostLine({QString::number(plu), QString::number(869000 + i),
                           QString::number(i) + ".5", "1", i % 3 ? "0" : "1", QString::number(i),
                           "1", QString::number(i % 4), QStringLiteral("Ürün %1").arg(i), "", "",
                           QString::number(i % 5), QString::number(i % 7), del ? "0" : "1", "21",
                           QString::number(i * 7)});
    }
    const QString f = env.writeLines("b.txt", lines);
    for (const int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        env.setParams({{"PLU_REFRESH", mode}});
        ASSERT_EQ(env.run(f, 0, false).status, Status::Completed);
        const QStringList single = env.dump("PLUTABLE") + env.dump("DELETEDPLU");
        env.dm().rollback();
        ASSERT_EQ(env.run(f, 0, true).status, Status::Completed);
        EXPECT_EQ(env.dump("PLUTABLE") + env.dump("DELETEDPLU"), single);
        EXPECT_GT(single.size(), 30);
        env.dm().rollback();
    }
}

// The same for a row the database refuses inside a batch of updates and inserts.
TEST_F(ImportEngineTest, DatabaseErrorNamesItsLineInAnUpdate) {
    env.setParams({{"PLU_REFRESH", 1}, {"START02", kStart[8]}, {"STOP02", 40}, {"STOP09", 3}});
    QStringList setup;
    for (int i = 1; i <= 20; i += 2)
        setup << QStringLiteral(
                     "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) "
                     "VALUES (0, 1, %1, 'OLD')")
                     .arg(i);
    env.sql(setup);
    for (const int bad : {4, 11, 16}) {
        SCOPED_TRACE(bad);
        const auto r = env.run(env.writeLines("bad.txt", linesWithBadRow(bad)));
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_TRUE(r.message.startsWith(QStringLiteral("Satır %1: ").arg(bad)))
            << qPrintable(r.message);
        EXPECT_EQ(r.lines, bad - 1);
        EXPECT_EQ(env.count("PLUTABLE", "SELECTED = 777"), 0);
        EXPECT_EQ(env.count("PLUTABLE"), 10);
        env.dm().rollback();
    }
}

// Prices keep every digit the column holds, by either way of writing.
TEST_F(ImportEngineTest, LargePricesAreExact) {
    env.setParams({{"START03", kStart[8]}, {"STOP03", kLen[8]}});
    QList<QByteArray> lines;
    for (int i = 1; i <= 9; ++i)
        lines << hostLine({QString::number(i), "", "", "1", "0", "", "", "", "12345678901234.56"});
    for (const bool batch : {false, true}) {
        ASSERT_EQ(env.run(env.writeLines("big.txt", lines), 0, batch).status, Status::Completed);
        EXPECT_EQ(env.plu(1, "PRICE"), "12345678901234.5600");
        EXPECT_EQ(env.plu(9, "PRICE"), "12345678901234.5600");
        env.dm().commit();
    }
}

// A negative price, fixed weight or tare stops the run with its line and field; nothing stays.
TEST_F(ImportEngineTest, NegativePriceWeightAndTareAreRefused) {
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'OLD')"});
    const QStringList before = env.dump("PLUTABLE");
    const struct {
        QStringList fields;
        const char* message;
    } cases[] = {
        {{"1", "", "-1250", "1", "0"}, "Satır 2, alan 3 (Fiat): '-1250' eksi bir değer olamaz !"},
        {{"1", "", "1", "1", "0", "-5"},
         "Satır 2, alan 6 (Sabit ağırlık): '-5' eksi bir değer olamaz !"},
        {{"1", "", "1", "1", "0", "", "", "", "", "", "", "", "-2"},
         "Satır 2, alan 13 (Dara): '-2' eksi bir değer olamaz !"},
    };
    for (const int refresh : {1, 2}) {
        env.setParams({{"PLU_REFRESH", refresh}});
        for (const auto& c : cases) {
            SCOPED_TRACE(c.message);
            // In refresh mode 2 an existing row takes only the price from the line.
            if (refresh == 2 && c.fields.value(2) != "-1250") continue;
            const QString f = env.writeLines(
                "neg.txt",
                {hostLine({"2", "", "1", "1", "0", "", "", "", "NEW"}), hostLine(c.fields)});
            const auto r = env.run(f);
            EXPECT_EQ(r.status, Status::Failed);
            EXPECT_EQ(r.message, QString::fromUtf8(c.message));
            EXPECT_EQ(env.dump("PLUTABLE"), before);
        }
    }
}

// What no scale carries as it is stops the run on its line, naming the field: a PLU number 0
// (an empty or misplaced number field), a barcode with letters, a price with a third decimal.
// Nothing of the run stays.
TEST_F(ImportEngineTest, PluZeroLettersInABarcodeAndAThirdDecimalAreRefused) {
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'OLD')"});
    const QStringList before = env.dump("PLUTABLE");
    env.setParams({{"PLU_AUTO", 1}, {"DIV100", 2}});
    const struct {
        QStringList fields;
        const char* message;
    } cases[] = {
        {{"0", "", "1", "1", "0"}, "Satır 2, alan 1 (PLU no): '0' PLU numarası 0 (sıfır) olamaz !"},
        {{"", "", "1", "1", "0"}, "Satır 2, alan 1 (PLU no): '' PLU numarası 0 (sıfır) olamaz !"},
        {{"3", "12AB34", "1", "1", "0"},
         "Satır 2, alan 2 (Barkod): '12AB34' yalnızca rakamlardan oluşmalıdır !"},
        {{"3", "", "12.345", "1", "0"},
         "Satır 2, alan 3 (Fiat): '12.345' en fazla 2 ondalık hane alabilir !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const QString f = env.writeLines(
            "bad.txt",
            {hostLine({"2", "869", "1.5", "1", "0", "", "", "", "NEW"}), hostLine(c.fields)});
        const auto r = env.run(f);
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.message, QString::fromUtf8(c.message));
        EXPECT_EQ(env.dump("PLUTABLE"), before);
    }
    // Two decimals and a barcode of digits are taken.
    const auto r = env.run(env.writeLines(
        "good.txt", {hostLine({"3", "0086912", "12.34", "1", "0", "", "", "", "NEW"})}));
    ASSERT_EQ(r.status, Status::Completed) << qPrintable(r.message);
    EXPECT_EQ(env.plu(3, "PRICE"), "12.3400");
    EXPECT_EQ(env.plu(3, "ITEMKOD"), "0086912");
}

// A UTF-8 file reads as Windows Turkish without an error of the code page, but garbled; its
// Turkish letters give it away and the run stops on the line, saying what is wrong.
TEST_F(ImportEngineTest, Utf8TextIsRefusedWithItsLine) {
    const QString f = env.writeLines(
        "utf8.txt", {hostLine({"1", "", "1", "1", "0", "", "", "", "Elma"}),
                     hostLine({"2", "", "1", "1", "0"})
                         .replace(41, 10, QString("Üzüm çekirdeksiz").toUtf8().left(10))});
    const auto r = env.run(f);
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.message, QStringLiteral("Satır 2, alan 9 (Tanımı): metin Windows-1254 / MS-DOS "
                                        "Türkçe kod sayfasında değil (UTF-8 dosya mı?) !"));
    EXPECT_EQ(env.count("PLUTABLE"), 0);
    // The same letters in Windows Turkish are taken.
    const QString w = env.writeLines(
        "w.txt", {hostLine({"2", "", "1", "1", "0", "", "", "", "Üzüm çekirdeksiz Ğ Ş"})});
    ASSERT_EQ(env.run(w).status, Status::Completed);
    EXPECT_EQ(env.plu(2, "PLUISMI"), QStringLiteral("Üzüm çekirdeksiz Ğ Ş"));
}

// Windows tools write UTF-8 with a byte-order mark: such a file is read as UTF-8, every line of
// it, its names converted to the database's Windows Turkish; the layout counts letters.
TEST_F(ImportEngineTest, Utf8FileWithAByteOrderMarkImportsEveryLine) {
    const auto utf8 = [](const QStringList& fields) {
        return cp1254::decode(hostLine(fields)).toUtf8();
    };
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray file = bom + utf8({"1", "", "1", "1", "0", "", "", "", "Şeftali çekirdekli"}) +
                            "\r\n" + utf8({"2", "", "1", "1", "0", "", "", "", "Üzüm ığdır"}) +
                            "\r\n" + utf8({"3", "", "1", "1", "0", "", "", "", "İncir Ğ"});
    const auto r = env.run(env.writeFile("bom.txt", file));
    ASSERT_EQ(r.status, Status::Completed) << qPrintable(r.message);
    EXPECT_EQ(r.lines, 3);
    EXPECT_EQ(env.count("PLUTABLE"), 3);
    EXPECT_EQ(env.plu(1, "PLUISMI"), QStringLiteral("Şeftali çekirdekli"));
    EXPECT_EQ(env.plu(2, "PLUISMI"), QStringLiteral("Üzüm ığdır"));
    EXPECT_EQ(env.plu(3, "PLUISMI"), QStringLiteral("İncir Ğ"));
    env.dm().rollback();
    // A letter the code page has no place for stops the run on its line; nothing is kept.
    const QByteArray greek = bom + utf8({"1", "", "1", "1", "0", "", "", "", "Elma"}) + "\n" +
                             cp1254::decode(hostLine({"2", "", "1", "1", "0", "", "", "", "Elia"}))
                                 .replace("Elia", "Ελιά")
                                 .toUtf8() +
                             "\n";
    const auto g = env.run(env.writeFile("greek.txt", greek));
    EXPECT_EQ(g.status, Status::Failed);
    EXPECT_EQ(g.message, QStringLiteral("Satır 2: 'Ε' (U+0395) harfi veri tabanının Windows-1254 "
                                        "kod sayfasında yok !"));
    EXPECT_EQ(env.count("PLUTABLE"), 0);
}

// A line whose sale type the settings take neither as weighed nor as counted is skipped, and
// said so in Status.log.
TEST_F(ImportEngineTest, LinesOfAnotherSaleTypeAreCountedInTheLog) {
    qputenv("TARVIK_HOME", env.folder().toLocal8Bit());
    const QByteArray good = hostLine({"1", "", "1", "1", "0", "", "", "", "A"});
    const QByteArray other = hostLine({"2", "", "1", "1", "9", "", "", "", "B"});
    const auto r = env.run(env.writeLines("t.txt", {good, other, other}));
    qunsetenv("TARVIK_HOME");
    ASSERT_EQ(r.status, Status::Completed) << qPrintable(r.message);
    EXPECT_EQ(env.count("PLUTABLE"), 1);
    EXPECT_EQ(r.skipped, 2);
    const QString log = cp1254::decode(readFile(env.folder() + "Status.log"));
    EXPECT_TRUE(log.endsWith(QStringLiteral("Import %1t.txt : 2 satırın satış tipi (alan 5) "
                                            "alınan tiplerden değil, atlandı (ilk: satır 2)\r\n")
                                 .arg(env.folder())))
        << qPrintable(log);
}

// Field 14 deletes only when it reads as the number 0: a blank field is an ordinary line.
TEST_F(ImportEngineTest, BlankCancelFieldKeepsThePlu) {
    env.setParams({{"START14", 90}, {"STOP14", 1}});
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'ONE')",
             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 2, 'TWO')",
             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 3, 'THREE')"});
    const auto line = [](const char* plu, const char* name, const char* cancel) {
        return hostLine({plu, "", "1", "1", "0", "", "", "", name, "", "", "", "", cancel});
    };
    const auto r = env.run(env.writeLines(
        "c.txt", {line("1", "ONE NEW", ""), line("2", "", "0"), line("3", "THREE NEW", "1"),
                  line("4", "FOUR", ""), line("5", "FIVE", "X")}));
    ASSERT_EQ(r.status, Status::Completed) << qPrintable(r.message);
    EXPECT_EQ(env.plu(1, "PLUISMI"), "ONE NEW");
    EXPECT_EQ(env.plu(2, "PLUISMI"), "");
    EXPECT_EQ(env.plu(3, "PLUISMI"), "THREE NEW");
    EXPECT_EQ(env.plu(4, "PLUISMI"), "FOUR");
    EXPECT_EQ(env.plu(5, "PLUISMI"), "FIVE");
    EXPECT_EQ(env.dump("DELETEDPLU"), QStringList{"PLUNO=2 | DEPKOD=1 | SUBENO=0"});
}

// Lines too short for the layout are skipped as before, and counted: the count and the first
// such line go into Status.log of the program folder.
TEST_F(ImportEngineTest, ShortLinesAreCountedInTheLog) {
    qputenv("TARVIK_HOME", env.folder().toLocal8Bit());
    const QByteArray good = hostLine({"1", "", "1", "1", "0", "", "", "", "A"});
    const auto r = env.run(env.writeLines(
        "s.txt", {good, "2     ", good, "", "3", hostLine({"4", "", "1", "1", "0"})}));
    qunsetenv("TARVIK_HOME");
    ASSERT_EQ(r.status, Status::Completed) << qPrintable(r.message);
    EXPECT_EQ(r.shortLines, 3);
    EXPECT_EQ(r.firstShortLine, 2);
    EXPECT_EQ(env.count("PLUTABLE"), 2);
    const QString log = cp1254::decode(readFile(env.folder() + "Status.log"));
    EXPECT_TRUE(log.endsWith(QStringLiteral("Import %1s.txt : 3 satır alan düzeninden kısa, "
                                            "atlandı (ilk: satır 2)\r\n")
                                 .arg(env.folder())))
        << qPrintable(log);
}

// A file that is not a host file: a NUL byte or a line longer than any layout stops the run on
// that line; a rebuild whose file has no line to take is refused instead of emptying the table.
TEST_F(ImportEngineTest, FilesThatAreNotHostFilesChangeNothing) {
    env.setParams({{"PLU_REFRESH", 0}});
    env.sql({"INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 1, 'OLD')"});
    const QStringList before = env.dump("PLUTABLE");
    const QByteArray good = hostLine({"2", "", "1", "1", "0"});
    const struct {
        QByteArray bytes;
        QString message;
    } cases[] = {
        {good + "\r\n" + QByteArray("ab\0cd", 5) + "\r\n",
         "Satır 2: satırda ikili veri (00h baytı) var; dosya bir metin dosyası değil !"},
        {good + "\r\n" + QByteArray(70000, 'X') + "\r\n",
         "Satır 2: satır 70000 bayt, bir import satırı için fazla uzun; dosya bozuk !"},
        {"zzz\r\nyyy\r\n", env.folder() + "x.txt : import dosyasında alınacak PLU satırı yok ! "
                                          "PLU'lar silinmedi, hiçbir şey değişmedi."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto r = env.run(env.writeFile("x.txt", c.bytes));
        EXPECT_EQ(r.status, Status::Failed);
        EXPECT_EQ(r.message, c.message);
        EXPECT_EQ(env.dump("PLUTABLE"), before);
    }
}
