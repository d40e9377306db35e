// The programs as the package lays them out (PREFIX/bin beside PREFIX/lib/tarvik/firebird), run
// as their own processes: where the database lives by default, and which Firebird settings reach
// them.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <unistd.h>

#include "data/AppSettings.h"
#include "tests/support/TempDatabase.h"

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// A prefix holding a copy of tarvikdb; withFirebirdRoot adds the Firebird folder of the package
// with the given firebird.conf text.
class Prefix {
public:
    explicit Prefix(bool withFirebirdRoot, const QByteArray& firebirdConf = QByteArray()) {
        QDir(dir_.path()).mkpath(QStringLiteral(TARVIK_INSTALL_BINDIR));
        QFile::copy(QStringLiteral(TARVIKDB), program());
        if (!withFirebirdRoot) return;
        const QString root = dir_.path() + QStringLiteral("/" TARVIK_FIREBIRD_ROOT);
        QDir(root).mkpath(QStringLiteral("."));
        QFile conf(root + QStringLiteral("/firebird.conf"));
        conf.open(QIODevice::WriteOnly);
        conf.write(firebirdConf);
        QFile::link(QStringLiteral(TARVIK_FIREBIRD_INTL), root + QStringLiteral("/intl"));
    }
    QString path() const { return dir_.path(); }
    QString program() const {
        return dir_.path() + QStringLiteral("/" TARVIK_INSTALL_BINDIR "/tarvikdb");
    }

    // Runs tarvikdb with a clean view of TARVIK_HOME, FIREBIRD and the user's data folder.
    ToolRun tarvikdb(const QStringList& args, const QString& home = QString(),
                     const QString& firebird = QString()) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("TARVIK_HOME"));
        env.remove(QStringLiteral("FIREBIRD"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
        if (!home.isEmpty()) env.insert(QStringLiteral("TARVIK_HOME"), home);
        if (!firebird.isEmpty()) env.insert(QStringLiteral("FIREBIRD"), firebird);
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), args);
        ToolRun r;
        if (!p.waitForFinished(60000)) return r;
        r.code = p.exitCode();
        r.out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        r.err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return r;
    }
    QString dataHome() const { return dir_.path() + QStringLiteral("/data"); }

private:
    QTemporaryDir dir_;
};

QByteArray packagedFirebirdConf() {
    QFile f(QStringLiteral(TARVIK_PACKAGED_FIREBIRD_CONF));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

}  // namespace

TEST(HomeRule, ChoosesTheFolder) {
    struct Case {
        const char* tarvikHome;
        bool installed;
        const char* expected;
    } cases[] = {
        {"/srv/store", false, "/srv/store"},
        {"/srv/store", true, "/srv/store"},
        {"", false, "/opt/build/bin"},
        {"", true, "/home/kasa/.local/share/tarvik"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            app::chooseHome(c.tarvikHome, "/opt/build/bin", c.installed, "/home/kasa/.local/share"),
            c.expected)
            << c.tarvikHome << " installed=" << c.installed;
}

TEST(HomeRule, TheFirebirdFolderBesideMarksAnInstall) {
    Prefix buildTree(false);
    Prefix installed(true, packagedFirebirdConf());
    const QString bin = QStringLiteral("/" TARVIK_INSTALL_BINDIR);
    EXPECT_FALSE(app::isInstalledProgram(buildTree.path() + bin));
    EXPECT_TRUE(app::isInstalledProgram(installed.path() + bin));

    // A folder the user cannot write is an install too (root can write any folder).
    if (geteuid() == 0) return;
    QFile::setPermissions(buildTree.path() + bin, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_TRUE(app::isInstalledProgram(buildTree.path() + bin));
    QFile::setPermissions(buildTree.path() + bin,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// tarvikdb create without a path makes the database in the home the programs use.
TEST(InstalledLayout, CreateWithoutPathUsesTheDefaultHome) {
    Prefix installed(true, packagedFirebirdConf());
    const QString dataFile = installed.dataHome() + QStringLiteral("/tarvik/Olvado.GDB");
    ToolRun r = installed.tarvikdb({QStringLiteral("create")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("created ") + dataFile);
    EXPECT_TRUE(QFile::exists(dataFile));
    // The tables are there: the character set of the database (WIN1254) came from the system's
    // Firebird through the packaged folder.
    r = installed.tarvikdb({QStringLiteral("check")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith(dataFile + QStringLiteral(": all tables and columns present")))
        << r.out.toStdString();

    // A second create leaves the database alone and says so.
    r = installed.tarvikdb({QStringLiteral("create")});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("tarvikdb: ") + dataFile + QStringLiteral(" already exists"));

    QTemporaryDir store;
    r = installed.tarvikdb({QStringLiteral("create")}, store.path());
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("created ") + store.path() + QStringLiteral("/Olvado.GDB"));

    Prefix buildTree(false);
    r = buildTree.tarvikdb({QStringLiteral("create")});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("created ") + QFileInfo(buildTree.program()).absolutePath() +
                         QStringLiteral("/Olvado.GDB"));
    EXPECT_FALSE(QFileInfo::exists(buildTree.dataHome()));
}

// While this process has the database open, an installed program opens it too (the shared-file
// server mode of its own Firebird folder); the settings it runs with come from that folder (one
// that allows no database file here makes it fail), unless the user's FIREBIRD names another one.
TEST(InstalledLayout, FirebirdSettingsComeFromThePackagedFolder) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    if (!db.settings().server.isEmpty()) GTEST_SKIP() << "embedded engine only";
    auto holder = db.openModule();
    ASSERT_TRUE(holder);

    const QString systemRoot = QFileInfo(QStringLiteral(TARVIK_FIREBIRD_INTL)).absolutePath();
    struct Case {
        const char* name;
        QByteArray conf;
        QString firebird;
        int code;
    } cases[] = {
        {"packaged folder", packagedFirebirdConf(), QString(), 0},
        {"a folder that allows no database file here",
         "ServerMode = SuperClassic\nDatabaseAccess = Restrict /nonexistent-tarvik-folder\n",
         QString(), 1},
        {"the user's FIREBIRD wins",
         "ServerMode = SuperClassic\nDatabaseAccess = Restrict /nonexistent-tarvik-folder\n",
         systemRoot, 0},
    };
    for (const Case& c : cases) {
        Prefix installed(true, c.conf);
        const ToolRun r =
            installed.tarvikdb({QStringLiteral("check"), db.path()}, QString(), c.firebird);
        EXPECT_EQ(r.code, c.code) << c.name << ": " << r.err.toStdString();
        if (c.code == 0)
            EXPECT_TRUE(
                r.out.startsWith(db.path() + QStringLiteral(": all tables and columns present")))
                << c.name << ": " << r.out.toStdString();
        else
            EXPECT_TRUE(r.err.contains(QStringLiteral("not allowed"))) << r.err.toStdString();
    }
}
