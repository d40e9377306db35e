/*
 * Tests scaletree::build, which turns a flat list of machine rows into a tree of group and machine
 * nodes with numbers, images and display texts. It also tests buttonsFor, which picks the enabled
 * buttons for the current selection. Two helpers make the rows: group rows leave the machine
 * fields at their defaults, and machine rows reuse group, so their branch and department stay 0.
 */
#include <gtest/gtest.h>

#include "scale/ScaleTree.h"

using scaletree::MachineRow;

namespace {

MachineRow group(int grup, int type, int sube = 0, int dep = 0) {
    MachineRow r;
    r.grupkodu = grup;
    r.maktipi = type;
    r.subeno = sube;
    r.depkodu = dep;
    return r;
}

MachineRow machine(int grup, int mak, int type, const QString& ip, int port, int timeout,
                   const QString& desc = {}, int notwork = 0) {
    // Group and type come from group, so every machine row has subeno and depkodu of 0.
    MachineRow r = group(grup, type);
    r.makkodu = mak;
    r.ip = ip;
    r.port = port;
    r.timeout = timeout;
    r.description = desc;
    r.notwork = notwork;
    return r;
}

}  // namespace

TEST(ScaleTree, GroupsAndMachinesOfTheExampleDatabase) {
    const std::vector<MachineRow> rows = {
        group(0, 3, 2, 0),
        machine(0, 1, 3, "192.168.1.21", 50021, 5),
        machine(0, 2, 3, "192.168.1.22", 50021, 7, "Kasap", 1),
        group(1, 4, 0, 1),
        machine(1, 1, 4, "9600 ,N,8,1", 0, 0, "Şarküteri terazisi tam 25"),
    };
    // Group 1's node is numbered 1000 and its machine 1 is 1001. Texts count groups from 1, show
    // the type as type + 1 with a name and the department as depkodu + 1. An empty description
    // shows "Terazi", a shorter one is padded to 25 characters, and notwork = 1 appends "DEVRE
    // DIŞI !".
    const auto top = scaletree::build(rows);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].number, 0);
    EXPECT_EQ(top[0].image, 0);
    EXPECT_EQ(top[0].text, "1. Terazi Grubu : [4- Ishida Astra XT] [Şube No : 2 - Dep.:1]");
    EXPECT_EQ(top[1].number, 1000);
    EXPECT_EQ(top[1].text, "2. Terazi Grubu : [5- Ishida Ac3000] [Şube No : 0 - Dep.:2]");
    ASSERT_EQ(top[0].children.size(), 2u);
    ASSERT_EQ(top[1].children.size(), 1u);
    EXPECT_EQ(top[0].children[0].number, 1);
    EXPECT_EQ(top[0].children[1].number, 2);
    EXPECT_EQ(top[1].children[0].number, 1001);
    EXPECT_EQ(top[0].children[0].image, 1);
    EXPECT_EQ(top[1].children[0].image, 1);
    EXPECT_EQ(top[0].children[0].text, "1. Terazi : [ 192.168.1.21 : 5]");
    EXPECT_EQ(top[0].children[1].text,
              "2. Kasap                     : [ 192.168.1.22 : 7]    DEVRE DIŞI !  ");
    // A 25-character description gets no blanks added; serial port 0 is COM 1.
    EXPECT_EQ(top[1].children[0].text, "1. Şarküteri terazisi tam 25 : [ COM 1 : 9600 ,N,8,1] ");
}

TEST(ScaleTree, MachinesBeforeAnyGroupAndUnknownTypes) {
    const std::vector<MachineRow> rows = {
        machine(5, 1, 0, "10.0.0.1", 4031, 3),  // comes before any group row
        group(0, 6),
        machine(0, 1, 9, "x", 0, 0),            // a type without a node
        machine(0, 2, 6, "10.0.0.2", 5001, 2),
        group(1, 7),
        machine(1, 1, 7, "10.0.0.3", 5001, 1),
    };
    // The machine that comes before any group stays at the top level as 5001. The type 9 machine
    // gets no node, so group 0 keeps only machine 2.
    const auto top = scaletree::build(rows);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].number, 5001);
    EXPECT_TRUE(top[0].isMachine());
    EXPECT_EQ(top[1].number, 0);  // the group counter counts groups only
    EXPECT_EQ(top[1].text, "1. Terazi Grubu : [7- AClas] [Şube No : 0 - Dep.:1]");
    ASSERT_EQ(top[1].children.size(), 1u);
    EXPECT_EQ(top[1].children[0].number, 2);
    EXPECT_EQ(top[2].text, "2. Terazi Grubu : [8- Avery Berkel] [Şube No : 0 - Dep.:1]");
    EXPECT_EQ(top[2].children[0].text, "1. Terazi : [ 10.0.0.3 : 1]");
}

TEST(ScaleTree, ButtonsFollowTheSelection) {
    using scaletree::Buttons;
    struct Case {
        bool machine;
        int type;
        Buttons want;
    };
    // A group selection enables no buttons. Types 0, 1 and 3 enable all five, type 6 enables the
    // first three, and types 2, 4 and 7 enable only the first two.
    const Case cases[] = {
        {false, 3, Buttons{}},
        {true, 0, Buttons{true, true, true, true, true}},
        {true, 1, Buttons{true, true, true, true, true}},
        {true, 3, Buttons{true, true, true, true, true}},
        {true, 6, Buttons{true, true, true, false, false}},  // ACLAS: fonts, no report
        {true, 2, Buttons{true, true, false, false, false}},
        {true, 4, Buttons{true, true, false, false, false}},
        {true, 7, Buttons{true, true, false, false, false}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(scaletree::buttonsFor(c.machine, c.type) == c.want) << c.machine << " " << c.type;
}
