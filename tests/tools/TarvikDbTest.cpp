// The built tarvikdb run as its own process on databases whole, cut short, made elsewhere and
// older than the layout.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/TempDatabase.h"

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out;
};

ToolRun tarvikdb(const QStringList& args) {
    QTemporaryDir home;  // no Tarvik.ini: the embedded defaults
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home.path());
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvikdb", args);
    ToolRun r;
    if (!p.waitForFinished(300000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

}  // namespace

// A copy cut short anywhere is reported as damaged (or as not opening), never as whole.
TEST(TarvikDb, CheckFindsATruncatedCopyDamaged) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // One statement: a commit per row would make the fill the slowest part of the test.
    ASSERT_TRUE(db.exec({"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 1000) DO BEGIN "
                         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD) "
                         "VALUES (0, 1, :I, 'Ürün ' || :I, '869' || :I); I = I + 1; END END"}))
        << db.error().toStdString();
    const ToolRun whole = tarvikdb({"check", db.path()});
    EXPECT_EQ(whole.exitCode, 0) << whole.out.toStdString();
    EXPECT_TRUE(whole.out.contains("all tables and columns present")) << whole.out.toStdString();

    const qint64 size = QFileInfo(db.path()).size();
    for (const double part : {0.9, 0.6, 0.3, 0.05}) {
        SCOPED_TRACE(part);
        const QString cut = db.dir() + "cut.GDB";
        QFile::remove(cut);
        ASSERT_TRUE(QFile::copy(db.path(), cut));
        QFile f(cut);
        ASSERT_TRUE(f.resize(qint64(size * part) / 4096 * 4096));
        const ToolRun r = tarvikdb({"check", cut});
        EXPECT_NE(r.exitCode, 0) << r.out.toStdString();
        EXPECT_FALSE(r.out.contains("all tables and columns present")) << r.out.toStdString();
    }
}

// Check and upgrade agree: what the check finds missing the upgrade adds, after which the check
// passes; columns of SALES, which a database made elsewhere has its own of, are not asked for.
TEST(TarvikDb, CheckAndUpgradeAgree) {
    TempDatabase db(/*olderLayout=*/true);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    ASSERT_TRUE(
        db.exec({"DROP TABLE SALES",
                 "CREATE TABLE SALES (TARIH TIMESTAMP, TERAZI SMALLINT, TUTAR NUMERIC(18,2))",
                 "INSERT INTO SALES (TARIH, TERAZI, TUTAR) VALUES ('2026-01-02 10:00', 3, 12.5)",
                 "ALTER TABLE PLUTABLE DROP POSFLAG"}))
        << db.error().toStdString();
    ToolRun r = tarvikdb({"check", db.path()});
    EXPECT_EQ(r.exitCode, 2) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("missing PLUTABLE.POSFLAG")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("missing PLUTABLE.TARIHTIPI")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("missing SCALEHISTORY\n")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("missing index SCALEHISTORY_SCALE")) << r.out.toStdString();
    EXPECT_FALSE(r.out.contains("SALES")) << r.out.toStdString();
    r = tarvikdb({"upgrade", db.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    r = tarvikdb({"check", db.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
}
