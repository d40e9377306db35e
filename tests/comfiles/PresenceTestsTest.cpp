/*
 * Checks the machine presence tests over NETPARAM and the comms-folder choice built on them. Each
 * presence test has a data-module overload that leaves IBTblDefs' cursor where it was, and a
 * DataSet overload that leaves the cursor on the matching machine row, or past the last row when
 * nothing matches. Ac4000Urt_var differs: its cursor ends on the first row whether or not a
 * machine is found. The CommsFolder fixture points TARVIK_HOME at a temporary folder whose
 * Tarvik.ini names an MX100 folder, then checks which of the two folders ScaleCommsFolder and
 * AdminCommsFolder pick for each mix of machine types.
 */
#include "comfiles/CommsFolder.h"
#include "comfiles/PresenceTests.h"
#include "tests/comfiles/ComFilesTestSupport.h"

namespace {

// Always branch 0, department 0; MAKKODU 0 makes a group row, and PROD_EPROM is 0 unless given.
Row machine(int group, int mak, QVariant type, int prodEprom = 0) {
    return {{"SUBENO", 0},    {"DEPKODU", 0},    {"GRUPKODU", group},
            {"MAKKODU", mak}, {"MAKTIPI", type}, {"PROD_EPROM", prodEprom}};
}

struct PresenceCase {
    const char* name;
    bool (*test)(const TKoraDM&);
    bool (*onSet)(DataSet&);
    bool found;
    int group, mak;  // where the cursor stays when found (Ac4000Urt_var: the first row)
};

class PresenceTests : public ComFilesTest {};

TEST_F(PresenceTests, StopOnTheMatchingMachineRowOrPastTheLast) {
    // Traced by the cases below: a type-0 machine is found at 0/1, the type-0 machine with
    // PROD_EPROM 1 at 3/2, type 5 at 4/1, type 3 at 1/1 and type 7 at 2/1, while type 6 has only a
    // group row and is not found.
    load({{"NETPARAM", machine(0, 0, 0)},
          {"NETPARAM", machine(0, 1, 0)},
          {"NETPARAM", machine(1, 0, 3)},
          {"NETPARAM", machine(1, 1, 3)},
          {"NETPARAM", machine(2, 1, 7)},  // Avery Berkel without a group row
          {"NETPARAM", machine(3, 2, 0, 1)},
          {"NETPARAM", machine(4, 1, 5)},
          {"NETPARAM", machine(6, 0, 6)}});  // an ACLAS group without machines
    using OnSet = bool (*)(DataSet&);
    using OnModule = bool (*)(const TKoraDM&);
    // OnSet(...) picks the DataSet overload from each overload set, while the plain name picks the
    // TKoraDM overload through the field's type.
    const PresenceCase cases[] = {
        {"AcBc4000_var", AcBc4000_var, OnSet(AcBc4000_var), true, 0, 1},
        {"Ac4000Urt_var", Ac4000Urt_var, OnSet(Ac4000Urt_var), true, 0, 0},
        {"ACBCAstra_var", ACBCAstra_var, OnSet(ACBCAstra_var), true, 4, 1},
        {"AstraXT_var", AstraXT_var, OnSet(AstraXT_var), true, 1, 1},
        {"AClas_var", AClas_var, OnSet(AClas_var), false, 0, 0},
        {"Avery_var", Avery_var, OnSet(Avery_var), true, 2, 1},
    };
    DataSet& defs = dm_->IBTblDefs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The data module's test answers the same and leaves its cursor where it was.
        defs.last();
        EXPECT_EQ(OnModule(c.test)(*dm_), c.found);
        ASSERT_FALSE(defs.eof());
        EXPECT_EQ(defs.asInt("GRUPKODU"), 6);
        // The test on a given data set stops where it found the machine.
        EXPECT_EQ(c.onSet(defs), c.found);
        if (c.found || c.onSet == OnSet(Ac4000Urt_var)) {
            ASSERT_FALSE(defs.eof());
            EXPECT_EQ(defs.asInt("GRUPKODU"), c.group);
            EXPECT_EQ(defs.asInt("MAKKODU"), c.mak);
        } else {
            EXPECT_TRUE(defs.eof());
        }
    }
}

TEST_F(PresenceTests, GroupRowsAloneMakeNothingSucceed) {
    std::vector<std::pair<const char*, Row>> rows;
    // Every type 0 to 7 appears only as a group row with PROD_EPROM 1, and the one machine row has
    // no type.
    for (int type = 0; type <= 7; ++type) rows.push_back({"NETPARAM", machine(type, 0, type, 1)});
    rows.push_back({"NETPARAM", machine(9, 1, QVariant())});  // a machine without a type
    load(rows);
    DataSet& defs = dm_->IBTblDefs;
    using Test = bool (*)(DataSet&);
    for (Test test : {Test(AcBc4000_var), Test(AstraXT_var), Test(ACBCAstra_var), Test(AClas_var),
                      Test(Avery_var)}) {
        EXPECT_FALSE(test(defs));
        EXPECT_TRUE(defs.eof());
    }
    using OnModule = bool (*)(const TKoraDM&);
    for (OnModule test : {OnModule(AcBc4000_var), OnModule(AstraXT_var), OnModule(ACBCAstra_var),
                          OnModule(AClas_var), OnModule(Avery_var)})
        EXPECT_FALSE(test(*dm_));
    // Not found, yet the cursor is on the first row, not past the last.
    EXPECT_FALSE(Ac4000Urt_var(defs));
    EXPECT_FALSE(defs.eof());
    EXPECT_EQ(defs.asInt("GRUPKODU"), 0);
}

TEST_F(PresenceTests, ProducerAc4000NeedsBothTypeAndFlag) {
    load({{"NETPARAM", machine(0, 1, 1, 1)},    // BC 4000 with the flag
          {"NETPARAM", machine(1, 1, 0, 0)},    // AC 4000 without it
          {"NETPARAM", machine(2, 0, 0, 1)}});  // a group row with it
    // Neither the type-1 machine with the flag, the type-0 machine without it, nor the group row
    // with the flag is enough.
    EXPECT_FALSE(Ac4000Urt_var(*dm_));
    load({{"NETPARAM", machine(3, 4, 0, 1)}});
    EXPECT_TRUE(Ac4000Urt_var(*dm_));
    EXPECT_TRUE(Ac4000Urt_var(dm_->IBTblDefs));
    EXPECT_EQ(dm_->IBTblDefs.asInt("GRUPKODU"), 0);  // back at the first row
}

}  // namespace

namespace {

class CommsFolder : public ComFilesTest {
protected:
    // Points TARVIK_HOME at a fresh folder whose Tarvik.ini names /srv/mx100 under [Comms]; the
    // old value is saved for TearDown.
    void SetUp() override {
        ComFilesTest::SetUp();
        ASSERT_TRUE(home_.isValid());
        saved_ = qgetenv("TARVIK_HOME");
        qputenv("TARVIK_HOME", home_.path().toLocal8Bit());
        QFile ini(home_.path() + "/Tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Comms]\nMX100=/srv/mx100\n");
    }
    void TearDown() override {
        // Restores the saved TARVIK_HOME before the base teardown, so later tests see the original
        // value.
        qputenv("TARVIK_HOME", saved_);
        ComFilesTest::TearDown();
    }
    QTemporaryDir home_;
    QByteArray saved_;
};

TEST_F(CommsFolder, EachProgramChoosesByTheScalesItServes) {
    const QString mx = QStringLiteral("/srv/mx100/");
    const QString own = home_.path() + "/";
    const struct {
        const char* name;
        std::vector<int> machineTypes;  // one machine of each, in group 0
        QString scale, admin;
    } cases[] = {
        {"no scales", {}, own, mx},           {"Avery Berkel", {7}, mx, mx},
        {"serial link", {4}, own, own},       {"both", {2, 7}, mx, own},
        {"network only", {0, 3, 6}, own, mx},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<const char*, Row>> rows;
        // The table is cleared before each case, so only that case's machines are present.
        ASSERT_TRUE(db_.exec({QStringLiteral("DELETE FROM NETPARAM")}));
        // Machine codes start at 1, so no row of a case is a group row.
        int mak = 1;
        for (int t : c.machineTypes)
            rows.push_back({"NETPARAM",
                            {{"SUBENO", 0},
                             {"DEPKODU", 0},
                             {"GRUPKODU", 0},
                             {"MAKKODU", mak++},
                             {"MAKTIPI", t}}});
        load(rows);
        EXPECT_EQ(ScaleCommsFolder(*dm_), c.scale);
        EXPECT_EQ(AdminCommsFolder(*dm_), c.admin);
    }
}

}  // namespace
