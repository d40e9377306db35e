/*
 * Tests the automode helpers: the countdown text, the backup name of a host file, reading the
 * automatic-mode Config from the parameter table, and the Countdowns ticker that calls runImport
 * when the import interval runs out.
 */
#include <gtest/gtest.h>

#include "scale/AutoMode.h"
#include "data/VarParam.h"
#include "tests/support/TempDatabase.h"

// The separator follows the parity of the seconds: even totals (90, 60, 0) show ':' and odd ones
// (61, 5, 6001) show '.', so the display alternates every second.
TEST(AutoMode, CountdownTexts) {
    const std::pair<int, const char*> cases[] = {
        {90, "1  : 30"}, {61, "1  . 01"}, {5, "0  . 05"}, {60, "1  : 00"}, {1800, "30  : 00"},
        {0, "0  : 00"}, {6001, "10  . 01"}};
    for (const auto& [s, text] : cases) EXPECT_EQ(automode::countdownText(s), text) << s;
}

TEST(AutoMode, BackupNames) {
    // Only the first dot of the file name is dropped and ".YDK" is appended; dots in the folder
    // part are left as they are.
    EXPECT_EQ(automode::backupName("/data/in/PLU.TXT"), "/data/in/PLUTXT.YDK");
    EXPECT_EQ(automode::backupName("/data/in/PLUFILE"), "/data/in/PLUFILE.YDK");
    EXPECT_EQ(automode::backupName("/data/in/a.b.c"), "/data/in/ab.c.YDK");
    EXPECT_EQ(automode::backupName("/data/v1.0/PLU"), "/data/v1.0/PLU.YDK");
}

namespace {

// Each call builds a fresh database; with an empty map no parameter row is added, so readConfig
// sees an empty table.
automode::Config configWith(const QVariantMap& values) {
    TempDatabase db;
    EXPECT_TRUE(db.ok());
    auto dm = db.openModule();
    EXPECT_TRUE(dm);
    if (!values.isEmpty()) {
        dm->IBTblParam.append();
        for (auto it = values.begin(); it != values.end(); ++it) dm->IBTblParam.setValue(it.key(), it.value());
        dm->IBTblParam.post();
    }
    return automode::readConfig(VarParam(dm->IBTblParam));
}

}  // namespace

TEST(AutoMode, ConfigurationFromParameters) {
    auto c = configWith({{"OTO_TRANS", 1}, {"TIME_INTV", 3}});
    EXPECT_TRUE(c.importActive);
    EXPECT_EQ(c.importIntervalMs, 60000);
    EXPECT_FALSE(c.controlActive);
    EXPECT_TRUE(c.messages.isEmpty());

    // A missing TIME_INTV leaves the import off without a message.
    c = configWith({{"OTO_TRANS", 1}});  // null interval: off, silently
    EXPECT_FALSE(c.importActive);
    EXPECT_FALSE(c.timerRunning);
    EXPECT_TRUE(c.messages.isEmpty());

    c = configWith({{"OTORESEND", 1}, {"OTORESENDTIME", 11}});
    EXPECT_FALSE(c.controlActive);
    EXPECT_EQ(c.messages, QStringList{"Otomatik terazi kontrolü zaman aralığı hatalı !"});

    // A bad import interval is reported, but the control part is still set up and keeps the timer
    // running.
    c = configWith({{"OTO_TRANS", 1}, {"TIME_INTV", -1}, {"OTORESEND", 1}, {"OTORESENDTIME", 0}});
    EXPECT_FALSE(c.importActive);
    EXPECT_TRUE(c.controlActive);
    EXPECT_TRUE(c.timerRunning);
    EXPECT_EQ(c.controlIntervalMs, 10000);
    EXPECT_EQ(c.messages, QStringList{"Otomatik aktarma zaman aralığı hatalı !"});

    c = configWith({});
    EXPECT_FALSE(c.importActive || c.controlActive || c.timerRunning);
}

TEST(AutoMode, ImportCountdownRunsAfterTheTickThatShowedOneSecond) {
    automode::Config c;
    c.importActive = true;
    c.importIntervalMs = 60000;
    automode::Countdowns cd;
    cd.configure(c);
    QStringList shown;
    int runs = 0;
    cd.showImport = [&](const QString& t) { shown << t; };
    cd.runImport = [&] {
        ++runs;
        EXPECT_EQ(shown.last(), "Import : 0  . 01");
    };
    // 61 ticks: 60 count the interval down to "0  . 01", and runImport is called after that tick;
    // the 61st tick starts the count again from "1  : 00".
    for (int i = 0; i < 61; ++i) cd.tick();
    ASSERT_EQ(shown.size(), 61);
    EXPECT_EQ(shown[0], "Import : 1  : 00");
    EXPECT_EQ(shown[1], "Import : 0  . 59");
    EXPECT_EQ(shown[59], "Import : 0  . 01");
    EXPECT_EQ(shown[60], "Import : 1  : 00");  // the next tick starts again
    EXPECT_EQ(runs, 1);
}
