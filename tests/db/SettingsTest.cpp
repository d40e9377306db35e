/*
 * Checks where the program looks for its folder and settings, and how reading them fails. Each
 * test points TARVIK_HOME at a fresh temporary folder through Home.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "data/AppSettings.h"
#include "data/TKoraDM.h"

namespace {

// Points TARVIK_HOME at a temporary folder while it lives and removes the variable afterwards, so
// later tests do not see it.
struct Home {
    QTemporaryDir dir;
    Home() { qputenv("TARVIK_HOME", dir.path().toLocal8Bit()); }
    ~Home() { qunsetenv("TARVIK_HOME"); }
    // Write errors are not checked; the file closes when f goes out of scope.
    void write(const QString& name, const QByteArray& text) {
        QFile f(dir.path() + "/" + name);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
};

}  // namespace

TEST(Settings, ProgramFolderFollowsTarvikHome) {
    Home h;
    // Folder paths end with a slash.
    EXPECT_EQ(app::DBPath(), h.dir.path() + "/");
    EXPECT_EQ(app::GDBFileName(), h.dir.path() + "/Olvado.GDB");
    EXPECT_EQ(app::mx100Folder(), h.dir.path() + "/MX100/");
}

TEST(Settings, DefaultsWithoutIniAndValuesFromIni) {
    Home h;
    app::DbSettings s;
    QString error;
    // With no ini the read still succeeds and fills the defaults.
    ASSERT_TRUE(app::readDbSettings(&s, &error));
    EXPECT_EQ(s.server, "");
    EXPECT_EQ(s.user, "SYSDBA");
    EXPECT_EQ(s.password, "lindenrow");
    EXPECT_EQ(app::connectionString(s, "/x/Olvado.GDB"), "/x/Olvado.GDB");

    h.write("Tarvik.ini", "[Database]\nServer=LocalHost\nUser=KORA\nPassword=p2\n[Comms]\nMX100=/srv/mx\n");
    ASSERT_TRUE(app::readDbSettings(&s, &error));
    // A non-empty server is put before the path, with a colon between them.
    EXPECT_EQ(app::connectionString(s, "/x/Olvado.GDB"), "LocalHost:/x/Olvado.GDB");
    EXPECT_EQ(s.user, "KORA");
    EXPECT_EQ(s.password, "p2");
    EXPECT_EQ(app::mx100Folder(), "/srv/mx/");
}

TEST(Settings, UnreadableIniEndsWithAMessageNamingTheFile) {
    Home h;
    h.write("Olvado.GDB", "not a database");
    // A folder where the file should be cannot be read, whoever runs the test.
    ASSERT_TRUE(QDir(h.dir.path()).mkdir("Tarvik.ini"));
    QString message;
    EXPECT_FALSE(TKoraDM::create(&message));
    EXPECT_TRUE(message.contains("Tarvik.ini")) << message.toStdString();
}

TEST(Settings, FileThatIsNotADatabaseEndsWithTheCause) {
    Home h;
    h.write("Olvado.GDB", "not a database");
    QString message;
    EXPECT_FALSE(TKoraDM::create(&message));
    // The message starts with the Turkish connection-failure lead.
    EXPECT_TRUE(message.startsWith("Veritabanına bağlanılamadı")) << message.toStdString();
}
