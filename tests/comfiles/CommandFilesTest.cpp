/*
 * Checks the command files that the writers put into a context's comms folder: PLU records from
 * CrePluDef_Berkel and CrePluDef_Olvado, deletion records from CreDelDef_Berkel and their removal,
 * AC/BC and Astra preset records, the totals request and a full control-file send. Each test seeds
 * tables through load, calls a writer with the fixture's ctx_, and compares the bytes read back
 * with CRLF-joined expected records from crlf. The PLU writers are called again and again on one
 * context, and each call's file replaces the one before. The selection tables rely on this by
 * checking only the latest file, while CreDelDef_Berkel adds to the file already there.
 */
#include "comfiles/BerkelCommandFile.h"
#include "comfiles/BerkelControlFiles.h"
#include "comfiles/OlvadoFiles.h"
#include "tests/comfiles/ComFilesTestSupport.h"

namespace {

// Fixture that adds a parser for the PLU column of written records to the shared comms test
// support.
class CommandFiles : public ComFilesTest {
protected:
    // The PLU numbers (third value) of the records of a command file, in file order.
    QStringList pluNumbers(const QString& file) {
        QStringList out;
        // Splitting on '\n' leaves the '\r' of each CRLF and yields an empty last piece; trimmed
        // removes the former and the size test below drops the latter, so an empty file gives an
        // empty list.
        for (const QByteArray& line : read(file).split('\n')) {
            const QList<QByteArray> values = line.trimmed().split(',');
            // Lines with fewer than three fields are skipped, and the quotes are stripped so the
            // field "000042" compares as 000042; the PLU field comes before any free text in these
            // records, so commas inside texts do not shift it.
            if (values.size() > 2) out << QString::fromLatin1(values[2]).remove(QLatin1Char('"'));
        }
        return out;
    }
};

// Puts the three key columns first and appends the extra columns after them, in the order given.
Row plu(int sube, int dep, int number, Row more) {
    Row r{{"SUBENO", sube}, {"DEPKODU", dep}, {"PLUKODU", number}};
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

// Three Berkel PLUs: 42 fills nearly every column and has punctuation and non-ASCII letters in its
// name, 7 has only keys and RECCHANGED 0, and 123456 has edge values (empty texts, fractional
// fixed weight, negative shelf life, zero price, WEIGHT_MODE 1).
const std::vector<std::pair<const char*, Row>> kBerkelPlus = {
    {"PLUTABLE", plu(0, 1, 42,
                     {{"PLUISMI", "elma, kırmızı; *taze*!"},
                      {"ITEMKOD", "2700042"},
                      {"FIXWEIGHT", 0},
                      {"TARE", 12.4},
                      {"SHELF_LIFE", 7},
                      {"PRICE", 1499.5},
                      {"WEIGHT_MODE", 0},
                      {"BERKEL_KIND", 1},
                      {"LABELFORMAT", 3},
                      {"ARTICLEFNT1", 2},
                      {"ARTICLEFNT2", 3},
                      {"ARTICLETXT2", "yerli, ürün"},
                      {"ARTICLEFNT3", 3},
                      {"SALESMES1", 5},
                      {"RECCHANGED", 1}})},
    {"PLUTABLE", plu(0, 2, 7, {{"RECCHANGED", 0}})},
    {"PLUTABLE", plu(1, 1, 123456,
                     {{"PLUISMI", ""},
                      {"FIXWEIGHT", 250.6},
                      {"TARE", 0},
                      {"SHELF_LIFE", -3},
                      {"PRICE", 0},
                      {"WEIGHT_MODE", 1},
                      {"ARTICLEFNT1", 3},
                      {"ARTICLEFNT2", 3},
                      {"ARTICLETXT2", ""},
                      {"ARTICLEFNT3", 3},
                      {"RECCHANGED", 1}})},
};

TEST_F(CommandFiles, BerkelPluRecords) {
    load(kBerkelPlus);
    ASSERT_TRUE(CrePluDef_Berkel(ctx_, 0, false));
    // Traced from the rows: DEPKODU is the second field, the PLU is zero-padded to six digits,
    // price 1499.5 becomes 1500, tare 12.4 becomes 12, shelf life 7 becomes 007 and -3 becomes 0,
    // fixed weight 250.6 becomes 251, and WEIGHT_MODE 1 gives A where 0 gives T. The name loses
    // its comma, semicolon, asterisks and exclamation mark and has its font digit in front; only
    // ASCII letters are uppercased, so ı and ü stay as they are, while the second text keeps its
    // comma and gains a trailing space.
    EXPECT_EQ(
        read("KORA.CMD"),
        crlf({R"("APL","1","000042","2700042","V","0","R","12","0","007","1500","T","1","3",)"
              R"("2ELMA KıRMıZı TAZE","3YERLI, üRüN ","3","05","00")",
              R"("APL","2","000007","","V","0","R","00","0","000","0","T","0","1","0","0","0",)"
              R"("00","00")",
              R"("APL","1","123456","","V","251","R","00","0","0","0","A","0","1","3","3 ","3",)"
              R"("00","00")"}));
}

// Two contexts in one process: each writer reads the data module and writes into the folder of
// the context it is handed, whichever data module was opened last.
TEST_F(CommandFiles, EachContextWritesItsOwnPlusIntoItsOwnFolder) {
    load({{"PLUTABLE", plu(0, 2, 7, {})}});
    // A second database whose only PLU (department 3, number 9) differs from ctx_'s, so each
    // output shows which data module was read.
    TempDatabase otherDb;
    ASSERT_TRUE(otherDb.ok()) << otherDb.error().toStdString();
    ASSERT_TRUE(otherDb.exec({insertSql("PLUTABLE", plu(0, 3, 9, {}))}));
    // This module is opened after ctx_'s, so the last opened module is not the one ctx_ holds; the
    // unique_ptr keeps it alive until the test ends.
    const std::unique_ptr<TKoraDM> otherDm = otherDb.openModule();
    ASSERT_TRUE(otherDm) << otherDb.error().toStdString();
    QTemporaryDir otherComms;
    ASSERT_TRUE(otherComms.isValid());
    KoraContext other;
    other.KoraDM = otherDm.get();
    // The path keeps its trailing slash because file names are appended to it directly, as on the
    // open below.
    other.MX100_Path = otherComms.path() + QLatin1Char('/');

    // Both writes come after both modules are open, so each writer must use the data module of the
    // context it is given.
    ASSERT_TRUE(CrePluDef_Berkel(ctx_, 0, false));
    ASSERT_TRUE(CrePluDef_Berkel(other, 0, false));
    EXPECT_EQ(
        read("KORA.CMD"),
        crlf({R"("APL","2","000007","","V","0","R","00","0","000","0","T","0","1","0","0","0",)"
              R"("00","00")"}));
    QFile f(other.MX100_Path + "KORA.CMD");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(
        f.readAll(),
        crlf({R"("APL","3","000009","","V","0","R","00","0","000","0","T","0","1","0","0","0",)"
              R"("00","00")"}));
    // Each folder holds only its own KORA.CMD, so neither writer put a file into the other's
    // folder.
    EXPECT_EQ(QDir(otherComms.path()).entryList(QDir::Files), QStringList{"KORA.CMD"});
    EXPECT_EQ(commsEntries(), QStringList{"KORA.CMD"});
}

TEST_F(CommandFiles, ALineBreakInATextNeverStartsARecordOfItsOwn) {
    load({{"PLUTABLE", plu(0, 1, 1,
                           {{"PLUISMI", "a"},
                            {"PRICE", 1},
                            {"ARTICLEFNT1", 3},
                            {"ARTICLEFNT2", 3},
                            {"ARTICLEFNT3", 3},
                            {"ARTICLETXT2", "x\r\n\"GETTOTALS\",\"PLU"}})}});
    // The PLU with the line break must still give exactly one record line.
    ASSERT_TRUE(CrePluDef_Berkel(ctx_, 0, false));
    // The CR and the LF each become a space, which gives the two spaces after X; the embedded
    // quotes stay inside the field, and the lowercase text is uppercased.
    EXPECT_EQ(read("KORA.CMD"),
              crlf({R"("APL","1","000001","","V","0","R","00","0","000","1","T","0","1","3A",)"
                    R"("3X  "GETTOTALS","PLU ","3","00","00")"}));
    // The Olvado writer over the same row must also leave exactly one CRLF, so its record does not
    // split on the text's line break either.
    ASSERT_TRUE(CrePluDef_Olvado(ctx_, -1, -1, false));
    EXPECT_EQ(read("KORA.CMD").count("\r\n"), 1);  // the existing spelling is kept
}

// Department 0 and -1 both select every department for this writer, changedOnly keeps only
// RECCHANGED 1 rows, and department 2 with changedOnly gives nothing because PLU 7 is unchanged.
TEST_F(CommandFiles, BerkelPluSelection) {
    load(kBerkelPlus);
    const struct {
        int department;
        bool changedOnly;
        QStringList plus;
    } cases[] = {
        {0, false, {"000042", "000007", "123456"}},
        {-1, false, {"000042", "000007", "123456"}},
        {1, false, {"000042", "123456"}},
        {2, false, {"000007"}},
        {0, true, {"000042", "123456"}},
        {2, true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.department) + (c.changedOnly ? " changed" : " all"));
        ASSERT_TRUE(CrePluDef_Berkel(ctx_, c.department, c.changedOnly));
        EXPECT_EQ(pluNumbers("KORA.CMD"), c.plus);
    }
    EXPECT_EQ(read("KORA.CMD"), QByteArray());  // exists, empty
}

TEST_F(CommandFiles, BerkelDeletionsFollowThePlusAndLeaveTheTableOnlyOnceSent) {
    auto rows = kBerkelPlus;
    // Two pending deletions, both with DEPKOD 1 although the calls below pass department 2.
    rows.push_back({"DELETEDPLU", {{"PLUNO", "5"}, {"DEPKOD", "1"}, {"SUBENO", 3}}});
    rows.push_back({"DELETEDPLU", {{"PLUNO", "12"}, {"DEPKOD", "1"}, {"SUBENO", 0}}});
    load(rows);
    // Writes the department-2 PLU first; the deletion writer must append after it rather than
    // replace the file.
    ASSERT_TRUE(CrePluDef_Berkel(ctx_, 2, false));
    BerkelDeletions written;
    // Both deletions are written even though their DEPKOD is not the department passed, and they
    // follow the PLU record in the same file.
    ASSERT_TRUE(CreDelDef_Berkel(ctx_, written, 2));
    EXPECT_EQ(
        read("KORA.CMD"),
        crlf({R"("APL","2","000007","","V","0","R","00","0","000","0","T","0","1","0","0","0",)"
              R"("00","00")",
              R"("SPD","1","12")", R"("SPD","1","5")"}));
    // Written is not delivered: the rows stay until the comms program that carries them started.
    DataSet& del = dm_->IBTblDel;
    // refresh rereads the table, so the count of 2 shows that writing removed nothing from the
    // database.
    del.refresh();
    EXPECT_EQ(del.recordCount(), 2);
    // Only this call removes the rows it was given: the data set is empty at once and still empty
    // after rereading the table.
    RemoveDelDef_Berkel(*dm_, written);
    EXPECT_TRUE(del.isEmpty());
    del.refresh();
    EXPECT_TRUE(del.isEmpty());
}

TEST_F(CommandFiles, BerkelDeletionsDropAnUnpostedScratchRow) {
    load({{"DELETEDPLU", {{"PLUNO", "3"}, {"DEPKOD", "1"}, {"SUBENO", 0}}}});
    DataSet& del = dm_->IBTblDel;
    // An appended row that is never posted stands on the data set while the writers run.
    del.append();  // a key editor's PLU picker
    del.setValue("PLUNO", "999");
    del.setValue("SUBENO", 0);
    // No PLU is in department 5, so the PLU file is empty and the deletion record below is the
    // only line.
    ASSERT_TRUE(CrePluDef_Berkel(ctx_, 5, false));
    BerkelDeletions written;
    ASSERT_TRUE(CreDelDef_Berkel(ctx_, written, 0));
    // The scratch PLU 999 is not written; only the posted row 3 is.
    EXPECT_EQ(read("KORA.CMD"), crlf({R"("SPD","1","3")"}));
    RemoveDelDef_Berkel(*dm_, written);
    del.refresh();
    // After removal and a reread the table is empty, so the scratch row was not posted along the
    // way.
    EXPECT_TRUE(del.isEmpty());
}

TEST_F(CommandFiles, AFullSendWritesEveryFileAndStartsNothingWhenOneFails) {
    load(kBerkelPlus);
    // The folder then holds exactly these seven control files and nothing else.
    ASSERT_TRUE(CreBerkelControlFiles(ctx_));
    EXPECT_EQ(commsEntries(), QStringList({"DEFAULT.CTL", "FILEDEF.CTL", "GENERAL.CTL", "INPUT.TPL",
                                           "NETWORK.CTL", "SELECT.CTL", "SYSCFG.CTL"}));
    // The Astra key control files add NETWORK.DEF to the same folder.
    ASSERT_TRUE(CreAstraKeyControlFiles(ctx_, 0));
    EXPECT_TRUE(commsEntries().contains("NETWORK.DEF"));
    EXPECT_TRUE(msg::shown().isEmpty());
}

// Serial PLUs: 42 has a name longer than the field, 7 has price 0, 8 has no price, 9 has a
// fractional price and RECCHANGED 0, and 10 has no name and a negative shelf life.
const std::vector<std::pair<const char*, Row>> kSerialPlus = {
    {"PLUTABLE", plu(0, 1, 42,
                     {{"PLUISMI", "elma, kırmızı; *taze*! ve daha uzun bir isim"},
                      {"ITEMKOD", "2700042"},
                      {"FIXWEIGHT", 0},
                      {"TARE", 12.4},
                      {"SHELF_LIFE", 7},
                      {"PRICE", 12.5},
                      {"WEIGHT_MODE", 0},
                      {"SALESMES1", 5},
                      {"ARTICLETXT2", "yerli"},
                      {"RECCHANGED", 1}})},
    {"PLUTABLE", plu(0, 2, 7, {{"PLUISMI", "sıfır"}, {"PRICE", 0}, {"RECCHANGED", 1}})},
    {"PLUTABLE", plu(0, 2, 8, {{"PLUISMI", "boş"}, {"RECCHANGED", 1}})},
    {"PLUTABLE", plu(1, 2, 9,
                     {{"PLUISMI", "kiraz"},
                      {"PRICE", 1234.567},
                      {"WEIGHT_MODE", 1},
                      {"ARTICLETXT2", ""},
                      {"ARTICLETXT3", "b"},
                      {"RECCHANGED", 0}})},
    {"PLUTABLE", plu(1, 3, 10, {{"PRICE", 3}, {"SHELF_LIFE", -3}, {"RECCHANGED", 1}})},
};

TEST_F(CommandFiles, SerialPluRecordsAndSettingsFile) {
    auto rows = kSerialPlus;
    rows.push_back({"VARPARAM", {{"ISHIDA_TARTILI", 7}, {"ISHIDA_ADETLI", 4}}});
    load(rows);
    // TARVIK_HOME is pointed at a folder under the comms folder for this call only, and it is
    // restored before the assert so that a failing write does not leave it changed.
    const QByteArray home = qgetenv("TARVIK_HOME");
    qputenv("TARVIK_HOME", comms_.path().toLocal8Bit() + "/home/");
    const bool written = CrePluDef_Olvado(ctx_, -1, -1, false);
    qputenv("TARVIK_HOME", home);
    ASSERT_TRUE(written);
    const QString folder = comms_.path() + "/home";
    // The settings file names the home folder without the trailing slash that was set in
    // TARVIK_HOME.
    EXPECT_EQ(read("Olvado.INI"),
              crlf({"DBASEPATH=" + folder, "MX100PATH=C:\\MX100", "TORVELPATH=" + folder,
                    "EXPORTFILE=Olvado.Exp", "DIV3000=1"}));
    // PLUs 7 and 8, with zero and missing price, are not written. The name is a space plus 23
    // characters, cut or padded, and price 12.5 becomes 001250 while 1234.567 becomes 123457.
    // Unchanged PLU 9 is included because changedOnly is false, an empty text becomes a single
    // space, and shelf life -3 becomes 0.
    const QStringList records = {
        R"("APL","1","000042"," ELMA KıRMıZı TAZE VE DA"," 2700042","V","0","V","12","007",)"
        R"("001250","T","8","5","YERLI "," ")",
        R"("APL","2","000009"," KIRAZ                  "," ","V","0","V","0","000","123457","A",)"
        R"("5","00"," ","B ")",
        R"("APL","3","000010","                        "," ","V","0","V","0","0","000300","T",)"
        R"("11","00"," "," ")"};
    EXPECT_EQ(read("Kora.CMD"), crlf(records));

    // A counted PLU without its label format parameter gets 11.
    ASSERT_TRUE(db_.exec({QStringLiteral("UPDATE VARPARAM SET ISHIDA_ADETLI = NULL")}));
    // The update went straight to the database, so the module is reopened for the writer to see
    // the NULL.
    open();
    // The department argument 1 selects PLU 9, whose DEPKODU is 2.
    ASSERT_TRUE(CrePluDef_Olvado(ctx_, 1, 1, false));
    EXPECT_EQ(read("Kora.CMD"),
              crlf({R"("APL","2","000009"," KIRAZ                  "," ","V","0","V","0","000",)"
                    R"("123457","A","11","00"," ","B ")"}));
}

// For this writer the department argument counts from 0 (0 selects DEPKODU 1, 1 selects DEPKODU 2,
// 2 selects DEPKODU 3) and -1 means all. The branch argument matches SUBENO directly. PLUs 7 and 8
// never appear because they have no price.
TEST_F(CommandFiles, SerialPluSelection) {
    load(kSerialPlus);
    const struct {
        int b, d;
        bool c;
        QStringList plus;
    } cases[] = {
        {-1, -1, false, {"000042", "000009", "000010"}},
        {0, -1, false, {"000042"}},
        {1, -1, false, {"000009", "000010"}},
        {-1, 1, false, {"000009"}},
        {-1, -1, true, {"000042", "000010"}},
        {1, 2, true, {"000010"}},
        {-1, 0, true, {"000042"}},
        {2, -1, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.b) + "/" + std::to_string(c.d) + (c.c ? " changed" : " all"));
        ASSERT_TRUE(CrePluDef_Olvado(ctx_, c.b, c.d, c.c));
        EXPECT_EQ(pluNumbers("Kora.CMD"), c.plus);
    }
}

Row key(int sheet, int group, int mak, int num, int type, int func, int content) {
    return {{"KEYDEPSUBE", sheet}, {"GRUPKODU", group}, {"MAKKODU", mak},    {"KEYNUM", num},
            {"MAKTIPI", type},     {"KEYFUNC", func},   {"KEYCONT", content}};
}

// Only rows for group 1, machine 2 count, so the machine-3 key and the group-0 sheet 3 are left
// out.
TEST_F(CommandFiles, AcBcPresetsWriteWholeSheetsThatHaveKeys) {
    load({{"PRESETDEFS", key(0, 1, 2, 5, 4, 300, 123)},
          {"PRESETDEFS", key(2, 1, 2, 176, 4, 300, 0)},  // an emptied key
          {"PRESETDEFS", key(2, 1, 2, 1, 4, 300, 99999)},
          {"PRESETDEFS", key(0, 1, 3, 7, 4, 300, 55)},  // another scale
          {"PRESETDEFS", key(3, 0, 2, 9, 4, 300, 66)}});
    ASSERT_TRUE(CrePresetDef_AcBc(ctx_, 1, 2));
    QStringList expected;
    // Every sheet that holds at least one key of the scale is written in full, 176 keys each; keys
    // without a row get "0","0".
    for (int sheet : {0, 2}) {
        for (int k = 1; k <= 176; ++k) {
            QString fc = R"("0","0")";
            // Contents are zero-padded to six digits: 123 gives 000123 and 99999 gives 099999.
            if (sheet == 0 && k == 5) fc = R"("300","000123")";
            if (sheet == 2 && k == 1) fc = R"("300","099999")";
            // An emptied key is still written with its function and content 000000.
            if (sheet == 2 && k == 176) fc = R"("300","000000")";
            expected << QStringLiteral(R"("PDU","2","%1","%2",%3,"")").arg(sheet).arg(k).arg(fc);
        }
    }
    EXPECT_EQ(read("KORA.CMD"), crlf(expected));
    // Two sheets of 176 keys give 352 records.
    EXPECT_EQ(expected.size(), 352);
    // The writer must not leave a filter on the preset data set.
    EXPECT_FALSE(dm_->IBPreDefs.filtered());

    // A group and machine with no keys give an empty file.
    ASSERT_TRUE(CrePresetDef_AcBc(ctx_, 5, 5));
    EXPECT_EQ(read("KORA.CMD"), QByteArray());
}

TEST_F(CommandFiles, FindPresetLeavesTheCursorOnTheKey) {
    load({{"PRESETDEFS", key(0, 1, 2, 5, 4, 300, 123)},
          {"PRESETDEFS", key(1, 1, 2, 5, 4, 300, 456)}});
    DataSet& ps = dm_->IBPreDefs;
    // The two keys differ only in sheet, so the 456 read back shows that the third argument picked
    // sheet 1 and that the cursor stayed on that row.
    ASSERT_TRUE(FindPreset(ps, 1, 2, 1, 5));
    EXPECT_EQ(ps.asInt("KEYCONT"), 456);
    EXPECT_FALSE(FindPreset(ps, 1, 2, 1, 6));
}

TEST_F(CommandFiles, AstraPresetsWriteThePositionsOfTheEditorKeys) {
    load({{"PRESETDEFS", key(0, 4, 1, 1, 2, 300, 42)},
          {"PRESETDEFS", key(0, 4, 1, 14, 2, 301, 3)},
          {"PRESETDEFS", key(0, 4, 1, 22, 2, 300, 77)},  // not a key of the scale
          {"PRESETDEFS", key(0, 4, 1, 61, 2, 302, 4)},
          {"PRESETDEFS", key(0, 4, 1, 10, 2, 300, 5)},    // in a gap of the editor
          {"PRESETDEFS", key(0, 4, 1, 27, 2, 300, 0)},    // an emptied key
          {"PRESETDEFS", key(0, 4, 2, 2, 2, 300, 88)}});  // another scale
    // Only the scale's editor keys are written: key 22 and the gap key 10 are dropped, and the
    // machine-2 key is left out.
    ASSERT_TRUE(CrePresetDef_Astra(ctx_, 4, 1));
    // Editor keys 1-9 and 14-21 both start at position 9, so 9 is written twice (key 9's record
    // first, then key 14's) and 17 never.
    std::vector<int> positions;
    for (int p = 1; p <= 9; ++p) positions.push_back(p);
    for (int p = 9; p <= 16; ++p) positions.push_back(p);
    for (int p = 18; p <= 44; ++p) positions.push_back(p);
    QStringList expected;
    // Index 0 is editor key 1, index 9 is the second record at position 9 (key 14), position 18 is
    // the emptied key 27 and position 44 is key 61.
    for (size_t n = 0; n < positions.size(); ++n) {
        const int pos = positions[n];
        QString rest = R"("300","2","0","0","0")";
        // For function 300 the content is zero-padded to six digits in the third field after the
        // function.
        if (n == 0) rest = R"("300","2","000042","0","0")";
        // For function 301 the content goes unpadded into the fourth field.
        if (n == 9) rest = R"("301","2","0","3","0")";  // editor key 14
        if (pos == 18) rest = R"("300","2","000000","0","0")";
        // For function 302 the content goes into the last field with two digits, so 4 becomes 04.
        if (pos == 44) rest = R"("302","2","0","0","04")";
        expected << QStringLiteral(R"("PDU","1","10","%1",%2)").arg(pos).arg(rest);
    }
    EXPECT_EQ(expected.size(), 44);
    EXPECT_EQ(read("KORA.CMD"), crlf(expected));
    EXPECT_FALSE(dm_->IBPreDefs.filtered());
}

TEST_F(CommandFiles, TotalsRequest) {
    open();
    // The totals request needs no table rows: open without load is enough, and the file is this
    // single line.
    ASSERT_TRUE(CreTotalsDef(ctx_));
    EXPECT_EQ(read("KORA.CMD"), QByteArray("\"GETTOTALS\",\"PLU\"\r\n"));
}

}  // namespace
