/*
 * Checks the control files the comms writers produce: fixed files against golden fixtures,
 * FILEDEF.CTL built from the comms path, INPUT.TPL blocks switched by VARPARAM flags, NETWORK.CTL
 * for Berkel groups, and NETWORK.DEF for serial scales filtered by branch, department and port.
 * Tests seed NETPARAM or VARPARAM through load or db_.exec, call a writer with ctx_, and compare
 * the bytes read back with fixture files or CRLF-joined lines. The serial helpers SerialLinkPorts,
 * SerialLinkScales and SerialLinkBranches are checked against the same NETPARAM rows the
 * NETWORK.DEF writer reads.
 */
#include "comfiles/BerkelControlFiles.h"
#include "comfiles/OlvadoFiles.h"
#include "tests/comfiles/ComFilesTestSupport.h"

namespace {

class ControlFiles : public ComFilesTest {};

TEST_F(ControlFiles, FixedFilesMatchTheirGoldenBytes) {
    open();
    // Each fixed writer takes only the context and reads no table rows, so one table covers them
    // all.
    const struct {
        bool (*writer)(const KoraContext&);
        const char* file;
    } cases[] = {{CreSysCfg, "SYSCFG.CTL"},
                 {CreSelectDef, "SELECT.CTL"},
                 {CreGeneralDef, "GENERAL.CTL"},
                 {CreDefault, "DEFAULT.CTL"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_TRUE(c.writer(ctx_));
        // A byte comparison, so any change of spacing or line ending fails.
        EXPECT_EQ(read(c.file), fixture(c.file));
    }
    EXPECT_TRUE(msg::shown().isEmpty());
}

TEST_F(ControlFiles, FileDefNamesTheCommandFileInTheCommsFolder) {
    open();
    ASSERT_TRUE(CreFileDef(ctx_));
    EXPECT_EQ(
        read("FILEDEF.CTL"),
        crlf({ctx_.MX100_Path + "KORA.CMD " + ctx_.MX100_Path + "KORA.OUT CLEAR", "CSV NO 1", "//",
              "// CSV (Comma Seperated Values) Format, NO File Header, Host Commnad is 1.CSV "
              "Value in Command File",
              "//"}));
}

TEST_F(ControlFiles, InputTemplateBlocksFollowTheFlags) {
    const char* flags[] = {"URN_SABIT", "URN_DARA", "URN_OMRU", "PLU_AD2",
                           "PLU_AD3",   "SATMES1",  "SATMES2"};
    // Each case gives the expected line count as well as the fixture: all flags on adds 19 lines
    // to 113, URN_OMRU alone adds 7, and PLU_AD3 with SATMES2 adds 2.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, int>> on;  // flags with a value; the rest 0
        const char* fixture;
        int lines;
    } cases[] = {
        {"all 0", {}, "INPUT_all0.TPL", 113},
        {"all 1",
         {{"URN_SABIT", 1},
          {"URN_DARA", 1},
          {"URN_OMRU", 1},
          {"PLU_AD2", 1},
          {"PLU_AD3", 1},
          {"SATMES1", 1},
          {"SATMES2", 1}},
         "INPUT_all1.TPL",
         132},
        {"shelf life only", {{"URN_OMRU", 1}}, "INPUT_omru.TPL", 120},
        {"name line 3 and message 2",
         {{"PLU_AD3", 1}, {"SATMES2", 1}},
         "INPUT_ad3_satmes2.TPL",
         115},
        {"2 is not on",
         {{"URN_SABIT", 2}, {"URN_DARA", -1}, {"SATMES1", 2}},
         "INPUT_all0.TPL",
         113},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row row;
        // Every flag gets a column, 0 unless the case lists a value, so a flag left over from the
        // previous case cannot stay on.
        for (const char* f : flags) {
            int v = 0;
            for (const auto& [name, value] : c.on)
                if (qstrcmp(name, f) == 0) v = value;
            row.push_back({f, v});
        }
        // The delete and the insert leave exactly one VARPARAM row, and the module is reloaded
        // before the writer runs so that it sees the new row.
        ASSERT_TRUE(db_.exec({QStringLiteral("DELETE FROM VARPARAM"), insertSql("VARPARAM", row)}));
        load({});
        ASSERT_TRUE(CreInputDef(ctx_));
        const QByteArray got = read("INPUT.TPL");
        // Checking the line count first gives a readable failure before the byte comparison.
        EXPECT_EQ(got.count("\r\n"), c.lines);
        EXPECT_EQ(got, fixture(c.fixture));
    }
}

TEST_F(ControlFiles, InputTemplateWithoutParameterRowOrWithNullFlagsHasNoFlagBlocks) {
    load({});
    ASSERT_TRUE(CreInputDef(ctx_));
    EXPECT_EQ(read("INPUT.TPL"), fixture("INPUT_all0.TPL"));
    // NULL flags count as off, the same as having no parameter row at all.
    load({{"VARPARAM", {{"URN_SABIT", QVariant()}, {"PLU_AD2", QVariant()}}}});
    ASSERT_TRUE(CreInputDef(ctx_));
    EXPECT_EQ(read("INPUT.TPL"), fixture("INPUT_all0.TPL"));
}

// The type is a QVariant so that a test can pass a null machine type.
Row scale(int sube, int dep, int group, int mak, QVariant type, Row more = {}) {
    Row r{{"SUBENO", sube},
          {"DEPKODU", dep},
          {"GRUPKODU", group},
          {"MAKKODU", mak},
          {"MAKTIPI", type}};
    r.insert(r.end(), more.begin(), more.end());
    return r;
}

TEST_F(ControlFiles, BerkelNetworkListsTheAveryBerkelGroupsAndScales) {
    // Group 0 holds its group row and two machines of type 7, group 1 is type 4, group 2 is type
    // 6, and group 5's machine has every optional column null.
    load({{"NETPARAM", scale(0, 2, 0, 0, 7)},
          {"NETPARAM", scale(0, 2, 0, 1, 7,
                             {{"ISNO", 0},
                              {"HOSTNO", 0},
                              {"SLAVENO", 0},
                              {"PROTOKOL", "1"},
                              {"IP", "192.168.1.20"},
                              {"PORT", 5001},
                              {"TRANSNO", 1},
                              {"DATASEC", 1}})},
          {"NETPARAM", scale(0, 2, 0, 2, 7,
                             {{"ISNO", 1},
                              {"HOSTNO", 3},
                              {"SLAVENO", 12},
                              {"PROTOKOL", "0"},
                              {"IP", "192.168.1.21"},
                              {"PORT", 5002},
                              {"TRANSNO", 0},
                              {"DATASEC", 0}})},
          {"NETPARAM", scale(1, 0, 1, 0, 4)},  // an AC 3000 group and scale
          {"NETPARAM", scale(1, 0, 1, 1, 4, {{"IP", "9600,N,8,1"}, {"PORT", 1}})},
          {"NETPARAM", scale(0, 0, 2, 1, 6, {{"IP", "10.0.0.5"}, {"PORT", 5001}})},  // ACLAS
          {"NETPARAM", scale(3, 0, 5, 0, 7)},
          {"NETPARAM", scale(3, 0, 5, 1, 7)}});  // every column null
    // A window stands on the ACLAS row: writing the lists does not move it.
    DataSet& defs = dm_->IBTblDefs;
    // Puts the cursor on group 2, machine 1 so that the check after the writers shows whether they
    // moved it.
    ASSERT_TRUE(defs.locate({"GRUPKODU", "MAKKODU"}, {2, 1}));
    ASSERT_TRUE(CreNetworkDef_Olvado(ctx_, -1, -1));
    // Only branch 1 has a serial scale among these rows.
    EXPECT_EQ(SerialLinkBranches(*dm_, -1), QVector<int>({1}));
    ASSERT_TRUE(CreNetworkDef_Berkel(ctx_, false));
    EXPECT_EQ(defs.asString("IP"), "10.0.0.5");
    // Only type-7 groups are listed, and machine lines are numbered across groups (1, 2, 3).
    // PROTOKOL "1" gives TCP and anything else UDP, ISNO 1 gives SLAVE with HOSTNO and SLAVENO,
    // and TRANSNO and DATASEC 1 give YES and ON. The all-null machine gives HOST, an empty IP and
    // port 0.
    EXPECT_EQ(read("NETWORK.CTL"),
              crlf({"#0 GM  2 1", "  1 HOST  0 0 TCP 192.168.1.20 5001 YES ON ",
                    "  2 SLAVE 3 12 UDP 192.168.1.21 5002 NO OFF ", "#5 GM  0 1",
                    "  3 HOST  0 0 UDP  0 NO OFF "}));
    // Passing true leaves out the group header lines and keeps the machine lines as they were.
    ASSERT_TRUE(CreNetworkDef_Berkel(ctx_, true));
    EXPECT_EQ(read("NETWORK.CTL"), crlf({"  1 HOST  0 0 TCP 192.168.1.20 5001 YES ON ",
                                         "  2 SLAVE 3 12 UDP 192.168.1.21 5002 NO OFF ",
                                         "  3 HOST  0 0 UDP  0 NO OFF "}));
}

TEST_F(ControlFiles, EmptyMachineTableGivesEmptyNetworkFiles) {
    load({});
    ASSERT_TRUE(CreNetworkDef_Berkel(ctx_, false));
    ASSERT_TRUE(CreNetworkDef_Olvado(ctx_, -1, -1));
    // With no machines, both network files are written but empty.
    EXPECT_EQ(read("NETWORK.CTL"), QByteArray());
    EXPECT_EQ(read("NETWORK.DEF"), QByteArray());
}

QString defRecord(int k, const char* type, const char* port, const char* settings, int machine,
                  const QString& desc) {
    // Builds one expected NETWORK.DEF record. The settings get four spaces inside their brackets,
    // and the description is padded to 30 characters; a shorter one is never cut.
    return QStringLiteral(
               "#%1 Type:[%2] AsynPort:[%3] Settings:[%4    ] AttachedDep:[1] Machine:[%5] "
               "Desc:[%6] Div:[0000] DSwitch:[H]")
        .arg(k)
        .arg(QLatin1String(type), QLatin1String(port), QLatin1String(settings))
        .arg(machine)
        .arg(desc.leftJustified(30));
}

TEST_F(ControlFiles, SerialNetworkListsTheSerialScalesInTableOrder) {
    // Only machine rows of types 2, 4 and 5 become records: the group row, the network types 0 and
    // 3, and type 7 are skipped. AsynPort is PORT plus one in two digits, so 1 gives 02 and 16
    // gives 17, and the null PORT counts as 0 and gives 01. Type 2 is written as Astra, 4 and 5 as
    // AC/BC.
    load({{"NETPARAM", scale(0, 0, 0, 0, 2)},
          {"NETPARAM", scale(0, 0, 0, 3, 2, {{"IP", "9600,N,8,1"}, {"PORT", 1}})},
          {"NETPARAM",
           scale(1, 0, 1, 1, 4,
                 {{"IP", "2400,E,7,2"}, {"PORT", 9}, {"DESCRIPTION", "Şarküteri reyonu kasa 1"}})},
          {"NETPARAM", scale(0, 0, 2, 1, 0, {{"IP", "10.0.0.7"}, {"PORT", 4031}})},  // network
          {"NETPARAM", scale(0, 0, 3, 1, 3, {{"IP", "10.0.0.8"}, {"PORT", 50021}})},
          {"NETPARAM", scale(1, 2, 4, 2, 5,
                             {{"IP", "19200,O,8,1"},
                              {"PORT", 16},
                              {"DESCRIPTION", "1234567890123456789012345"}})},
          {"NETPARAM", scale(0, 0, 5, 1, 7)},
          {"NETPARAM", scale(0, 0, 6, 1, 2, {{"IP", "9600,N,8,1"}})}});  // PORT null
    // Machine is MAKKODU, and a scale without a description is written as Terazi.
    const QString astra = defRecord(1, "Astra", "02", "9600,N,8,1", 3, "Terazi");
    const QString ac = defRecord(2, "AC/BC", "10", "2400,E,7,2", 1, "Şarküteri reyonu kasa 1");
    const struct {
        int branch, department;
        QStringList records;
        int port = -1;
    } cases[] = {
        {-1,
         -1,
         {astra, ac, defRecord(3, "AC/BC", "17", "19200,O,8,1", 2, "1234567890123456789012345"),
          defRecord(4, "Astra", "01", "9600,N,8,1", 1, "Terazi")}},
        {1,
         -1,
         {defRecord(1, "AC/BC", "10", "2400,E,7,2", 1, "Şarküteri reyonu kasa 1"),
          defRecord(2, "AC/BC", "17", "19200,O,8,1", 2, "1234567890123456789012345")}},
        {-1, 2, {defRecord(1, "AC/BC", "17", "19200,O,8,1", 2, "1234567890123456789012345")}},
        {1, 0, {defRecord(1, "AC/BC", "10", "2400,E,7,2", 1, "Şarküteri reyonu kasa 1")}},
        {7, -1, {}},
        // One serial line's file (PORT column value), numbered from 1 as a file of its own.
        {-1, -1, {astra}, 1},
        {-1, -1, {defRecord(1, "AC/BC", "10", "2400,E,7,2", 1, "Şarküteri reyonu kasa 1")}, 9},
        {0, -1, {defRecord(1, "Astra", "01", "9600,N,8,1", 1, "Terazi")}, 0},
        {1, -1, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.branch) + "/" + std::to_string(c.department) + "/" +
                     std::to_string(c.port));
        ASSERT_TRUE(CreNetworkDef_Olvado(ctx_, c.branch, c.department, c.port));
        QStringList lines;
        // Each record is written between two lines that hold a single space.
        for (const QString& r : c.records) lines << " " << r << " ";
        EXPECT_EQ(read("NETWORK.DEF"), crlf(lines));
    }
    // The lines a sending runs apart, and the scales each run's results stand for.
    EXPECT_EQ(SerialLinkPorts(*ctx_.KoraDM, -1, -1), QVector<int>({0, 1, 9, 16}));
    EXPECT_EQ(SerialLinkPorts(*ctx_.KoraDM, 1, -1), QVector<int>({9, 16}));
    // Branch 1 on port 16 is served by group 4, machine 2 alone.
    const QVector<SerialLinkScale> onLine = SerialLinkScales(*ctx_.KoraDM, 1, -1, 16);
    ASSERT_EQ(onLine.size(), 1);
    EXPECT_EQ(onLine[0].group, 4);
    EXPECT_EQ(onLine[0].machine, 2);
    // The worked example, spelled out.
    ASSERT_TRUE(CreNetworkDef_Olvado(ctx_, 0, 0));
    EXPECT_EQ(
        read("NETWORK.DEF"),
        QByteArray(
            " \r\n#1 Type:[Astra] AsynPort:[02] Settings:[9600,N,8,1    ] AttachedDep:[1] "
            "Machine:[3] Desc:[Terazi                        ] Div:[0000] DSwitch:[H]\r\n \r\n"
            " \r\n#2 Type:[Astra] AsynPort:[01] Settings:[9600,N,8,1    ] AttachedDep:[1] "
            "Machine:[1] Desc:[Terazi                        ] Div:[0000] DSwitch:[H]\r\n \r\n"));
}

}  // namespace

TEST_F(ControlFiles, SerialNetworkRefusesAScaleTheSerialLinkCannotServe) {
    // PORT 34 is COM35, the last port served; PORT 35 (COM36) and a network port are refused
    // before anything is written, so no scale is silently left out of a run.
    load({{"NETPARAM", scale(0, 0, 0, 1, 4, {{"IP", "9600,N,8,1"}, {"PORT", 34}})},
          {"NETPARAM",
           scale(1, 0, 1, 2, 5, {{"IP", "9600,N,8,1"}, {"PORT", 35}, {"DESCRIPTION", "Kasa"}})},
          {"NETPARAM",
           scale(2, 0, 2, 3, 4, {{"IP", "9600,N,8,1"}, {"PORT", 4031}, {"DESCRIPTION", "Ağ"}})}});
    // Branch 0's only scale, on PORT 34, is accepted and written as AsynPort 35.
    EXPECT_TRUE(CreNetworkDef_Olvado(ctx_, 0, -1));
    EXPECT_TRUE(read("NETWORK.DEF").contains("AsynPort:[35]"));
    const struct {
        int branch;
        const char* message;
    } refused[] = {{1, "1.şube Kasa terazisi: COM36 seri portu kullanılamaz (COM1 - COM35) !"},
                   {2, "2.şube Ağ terazisi: COM4032 seri portu kullanılamaz (COM1 - COM35) !"}};
    for (const auto& c : refused) {
        msg::clearShown();
        // The file is removed first, so the check below shows that the refusing call wrote
        // nothing.
        QFile::remove(commsFile("NETWORK.DEF"));
        EXPECT_FALSE(CreNetworkDef_Olvado(ctx_, c.branch, -1));
        // Exactly one message is shown for each refused scale.
        EXPECT_EQ(msg::shown(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(QFile::exists(commsFile("NETWORK.DEF")));
    }
}
