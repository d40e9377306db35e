/*
 * Tests for the comms-file writers, run against the temporary comms folder, database and message
 * script that ComFilesTest sets up. A bare ComFile is checked for its line endings and path
 * handling. The higher-level writers (Olvado, Berkel and totals) are checked for how they treat a
 * file of the same name in another letter case. Failures to create, open or write must return
 * false, record one message per writer in msg::shown and leave the deleted-PLU rows in place.
 */
#include "comfiles/BerkelCommandFile.h"
#include "comfiles/BerkelControlFiles.h"
#include "comfiles/ComFile.h"
#include "comfiles/OlvadoFiles.h"
#include "tests/comfiles/ComFilesTestSupport.h"

namespace {

class ComFileFiles : public ComFilesTest {};

TEST_F(ComFileFiles, WritesWindows1254WithCrLfAfterEveryLineAndNoBom) {
    ComFile f;
    ASSERT_TRUE(AssFile(f, commsFile("T.TXT"), false));
    EXPECT_TRUE(f.line(QStringLiteral("Şişli Çarşı ğüöı")));
    // An empty line still gets its CR LF, which gives the bare "\r\n\r\n" between the two texts.
    EXPECT_TRUE(f.line(QString()));
    EXPECT_TRUE(f.line(QStringLiteral("son")));
    EXPECT_TRUE(f.close());
    EXPECT_EQ(read("T.TXT"), QByteArray("\xDE"
                                        "i\xFE"
                                        "li \xC7"
                                        "ar\xFE\xFD \xF0\xFC\xF6\xFD\r\n\r\nson\r\n"));
}

// The old, longer KORA.CMD is reused rather than joined by a second Kora.CMD. The listing keeps
// the upper-case spelling and the file ends up empty, so no tail of the old contents survives.
TEST_F(ComFileFiles, ReplacesAnExistingFileOfTheSameNameInAnotherCase) {
    open();
    {
        QFile old(commsFile("KORA.CMD"));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents that are longer than the new ones\r\n");
    }
    ASSERT_TRUE(CrePluDef_Olvado(ctx_, -1, -1, false));  // writes Kora.CMD and Olvado.INI
    EXPECT_EQ(commsEntries(), QStringList({"KORA.CMD", "Olvado.INI"}));
    EXPECT_EQ(read("KORA.CMD"), QByteArray());
}

// Creating with two spellings present leaves one entry whose name upper-cases to KORA.CMD. A later
// append finds that file whatever its case, so the SPD line follows the GETTOTALS line in the same
// file.
TEST_F(ComFileFiles, CreatingLeavesOneSpellingAndAppendingFindsAnyCase) {
    open();
    for (const char* n : {"kora.cmd", "Kora.Cmd"}) {
        QFile f(commsFile(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(CreTotalsDef(ctx_));
    ASSERT_EQ(commsEntries().size(), 1);
    EXPECT_EQ(commsEntries().first().toUpper(), QStringLiteral("KORA.CMD"));
    ASSERT_TRUE(
        db_.exec({insertSql("DELETEDPLU", {{"PLUNO", "12"}, {"DEPKOD", "1"}, {"SUBENO", 0}})}));
    // Reopened so the data module reads the DELETEDPLU row just committed.
    open();
    BerkelDeletions written;
    EXPECT_TRUE(CreDelDef_Berkel(ctx_, written, 0));
    EXPECT_EQ(commsEntries().size(), 1);
    EXPECT_EQ(read(commsEntries().first()),
              QByteArray("\"GETTOTALS\",\"PLU\"\r\n\"SPD\",\"1\",\"12\"\r\n"));
}

TEST_F(ComFileFiles, DropsOneLeadingBackslash) {
    ComFile f;
    // A path prefixed with a single backslash still writes B.TXT inside the comms folder.
    ASSERT_TRUE(AssFile(f, QLatin1Char('\\') + commsFile("B.TXT"), false));
    f.line(QStringLiteral("x"));
    EXPECT_TRUE(f.close());
    EXPECT_EQ(read("B.TXT"), QByteArray("x\r\n"));
}

TEST_F(ComFileFiles, AFileThatCannotBeCreatedEndsTheSequence) {
    open();
    // A directory of that name makes creating the file fail. The message names it in upper case,
    // and only the four .CTL files listed beside it are written.
    ASSERT_TRUE(QDir(comms_.path()).mkdir(QStringLiteral("network.ctl")));  // in the way
    EXPECT_FALSE(CreBerkelControlFiles(ctx_));
    EXPECT_EQ(msg::shown(),
              QStringList({ctx_.MX100_Path + "NETWORK.CTL adlı dosya yaratımında hata !"}));
    EXPECT_EQ(commsEntries(), QStringList({"FILEDEF.CTL", "GENERAL.CTL", "SELECT.CTL", "SYSCFG.CTL",
                                           "network.ctl"}));
}

// No KORA.CMD exists, so appending fails. The deleted rows must not be cleared, so they can be
// sent on a later run.
TEST_F(ComFileFiles, AppendingToAMissingFileFailsAndKeepsTheDeletedRows) {
    ASSERT_TRUE(
        db_.exec({insertSql("DELETEDPLU", {{"PLUNO", "7"}, {"DEPKOD", "1"}, {"SUBENO", 0}})}));
    open();
    BerkelDeletions written;
    EXPECT_FALSE(CreDelDef_Berkel(ctx_, written, 0));
    EXPECT_EQ(msg::shown(),
              QStringList({ctx_.MX100_Path + "KORA.CMD adlı dosya yaratımında hata !"}));
    EXPECT_FALSE(dm_->IBTblDel.isEmpty());
}

TEST_F(ComFileFiles, AWriteFailureReportsOnceAndKeepsTheDeletedRows) {
    // On /dev/full, opening succeeds but every write fails for lack of space.
    if (!QFileInfo::exists(QStringLiteral("/dev/full"))) GTEST_SKIP() << "no /dev/full";
    ASSERT_TRUE(db_.exec(
        {insertSql(
             "PLUTABLE",
             {{"SUBENO", 0}, {"DEPKODU", 1}, {"PLUKODU", 1}, {"PRICE", 5}, {"PLUISMI", "ELMA"}}),
         insertSql("DELETEDPLU", {{"PLUNO", "7"}, {"DEPKOD", "1"}, {"SUBENO", 0}})}));
    open();
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), commsFile("KORA.CMD")));
    EXPECT_FALSE(CrePluDef_Berkel(ctx_, 0, false));
    BerkelDeletions written;
    EXPECT_FALSE(CreDelDef_Berkel(ctx_, written, 0));
    EXPECT_FALSE(CrePluDef_Olvado(ctx_, -1, -1, false));
    const QString m = ctx_.MX100_Path + "KORA.CMD adlı dosya yaratımında hata !";
    // Each of the three writers reports exactly once. The Olvado writer names its own Kora.CMD
    // spelling.
    EXPECT_EQ(msg::shown(),
              QStringList({m, m, ctx_.MX100_Path + "Kora.CMD adlı dosya yaratımında hata !"}));
    EXPECT_FALSE(dm_->IBTblDel.isEmpty());
}

}  // namespace
