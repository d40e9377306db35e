/*
 * Checks the machinetypes lookups against one expected table per type number, from -1 through 8,
 * and the comma-separated SQL lists built from families and key layouts. The loop checks captions
 * and the SerialLink family for every number, then checks the stored fields only where find
 * returns a type.
 */
#include <gtest/gtest.h>

#include "data/MachineTypes.h"

using machinetypes::Family;
using machinetypes::KeyLayout;

// What the programs showed and decided for each type number when every file kept its own list.
TEST(MachineTypes, EveryTypeAnswersAsThePrograms) {
    // One row of expectations: both captions, the default port and the five flags of the type.
    struct Case {
        int number;
        const char* caption;
        const char* scaleCaption;
        int port;
        bool serial, producer, totals, date, fonts;
    } cases[] = {
        {-1, "0- Tanımsız tip", "0- Tanımsız tip", 0, false, false, false, false, false},
        {0, "1- Ishida Ac4000", "1- Ishida Ac4000", 4031, false, true, true, false, false},
        {1, "2- Ishida Bc4000", "2- Ishida Bc4000", 7061, false, false, true, false, false},
        {2, "3- Ishida Astra", "3- Ishida Astra", 0, true, false, false, false, false},
        {3, "4- Ishida Astra XT", "4- Ishida Astra XT", 50021, false, false, true, true, false},
        {4, "5- Ishida Ac3000", "5- Ishida Ac3000", 0, true, false, false, false, false},
        {5, "6- Ishida Bc3000", "6- Ishida Bc3000", 0, true, false, false, false, false},
        {6, "7- AClas LS2", "7- AClas", 5001, false, false, false, false, true},
        {7, "8- Avery Berkel", "8- Avery Berkel", 5001, false, false, false, false, false},
        {8, "9- Tanımsız tip", "9- Tanımsız tip", 0, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(machinetypes::caption(c.number), QString::fromUtf8(c.caption));
        EXPECT_EQ(machinetypes::scaleCaption(c.number), QString::fromUtf8(c.scaleCaption));
        const machinetypes::MachineType* t = machinetypes::find(c.number);
        // Only 0 through 7 are known types; -1 and 8 have no entry but still get a caption,
        // numbered one above the type number.
        ASSERT_EQ(t != nullptr, c.number >= 0 && c.number <= 7);
        // Checked before the null skip, so unknown numbers must answer false rather than fail.
        EXPECT_EQ(machinetypes::isFamily(c.number, Family::SerialLink), c.serial);
        // The stored fields exist only for known types.
        if (!t) continue;
        EXPECT_EQ(t->number, c.number);
        EXPECT_EQ(t->defaultPort, c.port);
        EXPECT_EQ(t->producer, c.producer);
        EXPECT_EQ(t->totals, c.totals);
        EXPECT_EQ(t->date, c.date);
        EXPECT_EQ(t->fonts, c.fonts);
    }
}

TEST(MachineTypes, TheSqlListsOfTheFamilies) {
    auto list = [](std::initializer_list<Family> f) {
        return machinetypes::sqlList(machinetypes::numbers(f));
    };
    // Numbers come out ascending and joined by ", ".
    EXPECT_EQ(list({Family::AcBc4000}), "0, 1");
    EXPECT_EQ(list({Family::AstraXT}), "3");
    EXPECT_EQ(list({Family::AClas}), "6");
    EXPECT_EQ(list({Family::SerialLink}), "2, 4, 5");
    EXPECT_EQ(list({Family::AveryBerkel}), "7");
    // Several families give the sorted union of their numbers.
    EXPECT_EQ(list({Family::AcBc4000, Family::AstraXT, Family::AClas}), "0, 1, 3, 6");
    EXPECT_EQ(machinetypes::sqlList(machinetypes::numbers(KeyLayout::AcBc3000)), "4, 5");
    // An empty list gives an empty string.
    EXPECT_EQ(machinetypes::sqlList({}), "");
}
