// The files written for the serial link, read back by the serial link program's own readers.
#include "comfiles/OlvadoFiles.h"
#include "comfiles/ProgramRun.h"
#include "seriallink/CommandTable.h"
#include "seriallink/NetworkDef.h"
#include "tests/comfiles/ComFilesTestSupport.h"

namespace {

// load() fills the named tables with the given rows, and ctx_.MX100_Path is the folder the files
// are written to; each test writes a file through a Cre* function and reads it back with the
// serial link's readers.
class SerialLinkContract : public ComFilesTest {};

// The first NETPARAM row, with machine 0 and no IP or port, does not appear, so table[0] is the
// second row. MAKTIPI 2 reads back as Astra and 5 as AcBc3000; the port reads back one higher (1
// gives 2, 9 gives 10); a row without a description reads as TERAZI.
TEST_F(SerialLinkContract, OlvadoReadsTheScaleListAsWritten) {
    load({{"NETPARAM",
           {{"SUBENO", 0}, {"DEPKODU", 0}, {"GRUPKODU", 0}, {"MAKKODU", 0}, {"MAKTIPI", 2}}},
          {"NETPARAM",
           {{"SUBENO", 0},
            {"DEPKODU", 0},
            {"GRUPKODU", 0},
            {"MAKKODU", 3},
            {"MAKTIPI", 2},
            {"IP", "9600,N,8,1"},
            {"PORT", 1}}},
          {"NETPARAM",
           {{"SUBENO", 0},
            {"DEPKODU", 0},
            {"GRUPKODU", 1},
            {"MAKKODU", 12},
            {"MAKTIPI", 5},
            {"IP", "19200,E,7,2"},
            {"PORT", 9},
            {"DESCRIPTION", "1234567890123456789012345"}}}});
    ASSERT_TRUE(CreNetworkDef_Olvado(ctx_, -1, -1));
    ScaleTable table;
    ASSERT_TRUE(NetworkDef::ReadNetworkDef(ctx_.MX100_Path, table));
    const ScaleEntry& astra = table[0];
    EXPECT_EQ(astra.kind, ScaleEntry::Astra);
    EXPECT_EQ(astra.port, 2);
    EXPECT_EQ(astra.settings, "9600,N,8,1");
    EXPECT_EQ(astra.department, 1);
    EXPECT_EQ(astra.machine, 3);
    EXPECT_EQ(astra.description.trimmed(), "TERAZI");  // the reader raises each line
    const ScaleEntry& ac = table[1];
    EXPECT_EQ(ac.kind, ScaleEntry::AcBc3000);
    EXPECT_EQ(ac.port, 10);
    EXPECT_EQ(ac.settings, "19200,E,7,2");
    EXPECT_EQ(ac.machine, 12);
    EXPECT_EQ(ac.description.trimmed(), "1234567890123456789012345");
    // Every slot after the two written scales reads back as Empty.
    for (size_t i = 2; i < table.size(); ++i) EXPECT_EQ(table[i].kind, ScaleEntry::Empty);
}

// The one PLU row becomes one APL record with padded fields: the code as six digits (000042), the
// name raised and padded, and the price 12.5 as 001250.
TEST_F(SerialLinkContract, OlvadoReadsTheCommandRecordsAsWritten) {
    load({{"PLUTABLE",
           {{"SUBENO", 0},
            {"DEPKODU", 3},
            {"PLUKODU", 42},
            {"PLUISMI", "elma"},
            {"PRICE", 12.5},
            {"ITEMKOD", "27,00"}}},
          {"PRESETDEFS",
           {{"KEYDEPSUBE", 4},
            {"GRUPKODU", 1},
            {"MAKKODU", 2},
            {"KEYNUM", 90},
            {"KEYFUNC", 300},
            {"KEYCONT", 42}}}});
    ASSERT_TRUE(CrePluDef_Olvado(ctx_, -1, -1, false));
    CommandTable commands;
    ASSERT_TRUE(CommandTable::LoadCommandFile(ctx_.MX100_Path, commands));
    ASSERT_EQ(commands.rowCount(), 1);
    const QStringList apl = commands.row(0);
    EXPECT_EQ(apl.mid(0, 15),
              QStringList({"APL", "3", "000042", " ELMA                   ", " 27,00", "V", "0",
                           "V", "0", "000", "001250", "T", "11", "00", " "}));
    EXPECT_EQ(apl.at(15), QString());  // the last value is never stored

    // Preset keys for group 1, machine 2 give 176 records; key 90 is record 89 counting from zero,
    // and its content 42 is padded to 000042.
    ASSERT_TRUE(CrePresetDef_AcBc(ctx_, 1, 2));
    ASSERT_TRUE(CommandTable::LoadCommandFile(ctx_.MX100_Path, commands));
    ASSERT_EQ(commands.rowCount(), 176);
    EXPECT_EQ(commands.row(89).mid(0, 6), QStringList({"PDU", "2", "4", "90", "300", "000042"}));

    // Each Cre* call replaces the command file, so after the totals request only one record is
    // left.
    ASSERT_TRUE(CreTotalsDef(ctx_));
    ASSERT_TRUE(CommandTable::LoadCommandFile(ctx_.MX100_Path, commands));
    ASSERT_EQ(commands.rowCount(), 1);
    EXPECT_EQ(commands.row(0).at(0), "GETTOTALS");
}

// Needs the built program in TARVIK_BIN and skips otherwise. An empty network and an empty PLU
// list end normally, a totals request no scale can take fails, and a missing NETWORK.DEF fails
// too.
TEST_F(SerialLinkContract, TheRealSerialLinkProgramRunsInTheCommsFolder) {
    const QString built = QString::fromLocal8Bit(qgetenv("TARVIK_BIN")) + "/Olvado";
    if (!QFileInfo(built).isExecutable()) GTEST_SKIP() << "Olvado is not built";
    // Copied into the comms folder, which OlvadoProgram searches first.
    ASSERT_TRUE(QFile::copy(built, ctx_.MX100_Path + "Olvado"));
    load({});
    ASSERT_TRUE(CreNetworkDef_Olvado(ctx_, -1, -1));     // no scales
    ASSERT_TRUE(CrePluDef_Olvado(ctx_, -1, -1, false));  // and no PLU: nothing to do, a normal end
    EXPECT_TRUE(CallOlvado(ctx_.MX100_Path));
    EXPECT_TRUE(msg::shown().isEmpty());

    // Work in the command file that no scale can take is work not done.
    ASSERT_TRUE(CreTotalsDef(ctx_));
    EXPECT_FALSE(CallOlvado(ctx_.MX100_Path));
    EXPECT_EQ(msg::shown(), QStringList({" Ishida ile iletişim kurulamadı !"}));
    // Cleared so the last check again expects exactly one message.
    msg::clearShown();

    ASSERT_TRUE(QFile::remove(ctx_.MX100_Path + "NETWORK.DEF"));  // the program ends in error
    EXPECT_FALSE(CallOlvado(ctx_.MX100_Path));
    EXPECT_EQ(msg::shown(), QStringList({" Ishida ile iletişim kurulamadı !"}));
}

}  // namespace
