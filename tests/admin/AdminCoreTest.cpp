// The rules of the administration program that need no window.
#include <gtest/gtest.h>

#include "admin/AdminTree.h"
#include "admin/NetAddress.h"
#include "admin/NetParamRules.h"
#include "admin/SerialSettings.h"
#include "data/DataSet.h"
#include "tests/support/TempDatabase.h"

// padded writes each octet as three digits, and plain drops leading zeros. Spaces around or inside
// the octets are dropped. For text that isn't an address, both return the input unchanged.
TEST(NetAddress, PaddedPlainAndRefused) {
    struct Case {
        const char* text;
        const char* padded;  // nullptr: not an address
        const char* plain;
    };
    const Case cases[] = {
        {"192.168.1.10", "192.168.001.010", "192.168.1.10"},
        {"192.168.001.010", "192.168.001.010", "192.168.1.10"},
        {"000.000.000.000", "000.000.000.000", "0.0.0.0"},
        {"10.0.16.255", "010.000.016.255", "10.0.16.255"},
        {" 10. 0.1 .2", "010.000.001.002", "10.0.1.2"},
        {"192.168.1", nullptr, nullptr},
        {"192.168.1.256", nullptr, nullptr},
        {"1..2.3", nullptr, nullptr},
        {"1.2.3.4.5", nullptr, nullptr},
        {"0001.2.3.4", nullptr, nullptr},
        {"a.b.c.d", nullptr, nullptr},
        {"-1.2.3.4", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The padded column doubles as the validity flag: nullptr means isValid must be false.
        EXPECT_EQ(netaddr::isValid(c.text), c.padded != nullptr);
        EXPECT_EQ(netaddr::padded(c.text), c.padded ? c.padded : c.text);
        EXPECT_EQ(netaddr::plain(c.text), c.plain ? c.plain : c.text);
    }
}

TEST(SerialSettings, TextAndReading) {
    SerialSettings s;
    // The baud text is padded to five characters, so 2400 prints as "2400 ".
    EXPECT_EQ(s.text(), "2400 ,E,7,1");
    s.baudIndex = SerialSettings::baudTexts().indexOf("19200");
    s.parity = 1;
    s.dataBits = 8;
    s.stopBits = 2;
    EXPECT_EQ(s.text(), "19200,O,8,2");
    SerialSettings astra;
    astra.applyAstraPreset();
    EXPECT_EQ(astra.text(), "38400,N,8,1");

    struct Case {
        const char* stored;
        bool ok;
        const char* read;  // the text of what was read, defaults where unreadable
    };
    const Case cases[] = {
        {"9600 ,N,8,2", true, "9600 ,N,8,2"},  {"57600,E,5,1", true, "57600,E,5,1"},
        {"9600,N,8,1", false, "2400 ,E,7,1"},  // every part one place off
        {"4800 ,X,6,1", false, "4800 ,E,6,1"}, {"4800 ,O,9,3", false, "4800 ,O,7,1"},
        {"1200 ,N", false, "1200 ,N,7,1"},     {"", false, "2400 ,E,7,1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SerialSettings r;
        QString error;
        EXPECT_EQ(r.read(c.stored, &error), c.ok);
        EXPECT_EQ(r.text(), c.read);
        // The error text is filled exactly when read returns false.
        EXPECT_EQ(error.isEmpty(), c.ok);
    }
}

TEST(AdminTree, TextsOfEveryKind) {
    using admintree::MachineRow;
    // The texts show stored numbers one higher: group 4 reads "5.", department 0 reads "Dep.:1",
    // and type 6 reads "7-".
    auto row = [](int type, int mak) {
        MachineRow r;
        r.grupkodu = 4;
        r.makkodu = mak;
        r.maktipi = type;
        r.subeno = 12;
        r.depkodu = 0;
        return r;
    };
    EXPECT_EQ(admintree::groupText(row(6, 0)),
              "5. Terazi Grubu : [7- AClas LS2] [Şube No : 12 - Dep.:1]");
    // A type beyond the known ones is still numbered, but named "Tanımsız tip".
    EXPECT_EQ(admintree::groupText(row(11, 0)),
              "5. Terazi Grubu : [12- Tanımsız tip] [Şube No : 12 - Dep.:1]");
    // For a serial type the line is PORT + 1 (34 gives COM 35), and the IP column holds the serial
    // settings text.
    MachineRow serial = row(5, 3);
    serial.port = 34;
    serial.ip = "9600 ,N,8,1";
    serial.description = QString(30, 'x');
    EXPECT_EQ(admintree::machineText(serial),
              "3. " + QString(30, 'x') + " : [ COM 35 : 9600 ,N,8,1] ");
    MachineRow avery = row(7, 9);
    avery.isno = 1;
    avery.slaveno = 0;
    avery.ip = "10.1.1.1";
    avery.port = 5001;
    EXPECT_EQ(admintree::machineText(avery), "9. Terazi : [ Slave 0 ] [10.1.1.1 : 5001 ] ");
    // Type 8 produces no machine text at all.
    EXPECT_EQ(admintree::machineText(row(8, 1)), "");
    for (int t : {0, 1, 3, 6, 7}) EXPECT_NE(admintree::defaultPort(t), 0) << t;
    EXPECT_EQ(admintree::defaultPort(3), 50021);
}

TEST(AdminTree, MachinesBeforeAnyGroupStayAtTheTop) {
    admintree::MachineRow loose;
    loose.grupkodu = 2;
    loose.makkodu = 1;
    loose.maktipi = 3;
    admintree::MachineRow group;
    group.grupkodu = 3;
    group.maktipi = 3;
    admintree::MachineRow child = group;
    child.makkodu = 7;
    // Node keys are group × 1000 + machine: group 2 machine 1 is 2001, and group 3's own row
    // (machine 0) is 3000. A machine whose group row is missing becomes a top-level node instead
    // of being dropped.
    const auto nodes = admintree::build({loose, group, child});
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].key, 2001);
    EXPECT_TRUE(nodes[0].isMachine());
    EXPECT_EQ(nodes[1].key, 3000);
    ASSERT_EQ(nodes[1].children.size(), 1u);
    EXPECT_EQ(nodes[1].children[0].key, 3007);
}

TEST(NetParamRules, NumberingOnTheTable) {
    TempDatabase db;
    ASSERT_TRUE(db.ok());
    {
        auto dm = db.openModule();
        ASSERT_TRUE(dm);
        // On an empty table the next group number is 0 and the next machine number is 1.
        EXPECT_EQ(netparam::GrupNoBul(dm->IBTblDefs), 0);
        EXPECT_EQ(netparam::MakNoBul(dm->IBTblDefs, 0), 1);
    }
    ASSERT_TRUE(db.exec({
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 5, 0, 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 5, 7, 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 2, 0, 3)",
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 2, 999, "
        "3)",
    }));
    auto dm = db.openModule();
    // Next numbers are the highest present plus one: groups 2 and 5 give 6, and machine 7 in group
    // 5 gives 8.
    EXPECT_EQ(netparam::GrupNoBul(dm->IBTblDefs), 6);
    EXPECT_EQ(netparam::MakNoBul(dm->IBTblDefs, 5), 8);
    EXPECT_EQ(netparam::MakNoBul(dm->IBTblDefs, 2), 1000);  // the window refuses a 1000th
    EXPECT_EQ(netparam::MakNoBul(dm->IBTblDefs, 3), 1);
    // locateNode takes a node key (2999 = group 2, machine 999) and leaves the data set positioned
    // on that row.
    EXPECT_TRUE(netparam::locateNode(dm->IBTblDefs, 2999));
    EXPECT_EQ(dm->IBTblDefs.asInt("MAKKODU"), 999);
    EXPECT_FALSE(netparam::locateNode(dm->IBTblDefs, 2998));
    EXPECT_TRUE(netparam::groupHasMachines(dm->IBTblDefs, 5));
    EXPECT_FALSE(netparam::groupHasMachines(dm->IBTblDefs, 4));
}
