#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <csignal>

#include "tests/import/ImportTestUtil.h"

using namespace importtest;

namespace {

// Kills the helper once it has printed `waitFor`; returns the last progress line seen.
QString runAndKill(const QString& db, const QString& file, int branch, const QString& waitFor,
                   int pauseAt) {
    QProcess p;
    QStringList args{db, file, QString::number(branch)};
    if (pauseAt > 0) args << QString::number(pauseAt);
    p.start(QStringLiteral(IMPORT_KILL_HELPER), args);
    if (!p.waitForStarted(10000)) return "not started";
    QString last;
    while (p.state() == QProcess::Running) {
        if (!p.canReadLine() && !p.waitForReadyRead(60000)) break;
        while (p.canReadLine()) {
            last = QString::fromLatin1(p.readLine()).trimmed();
            if (last == waitFor) {
                ::kill(pid_t(p.processId()), SIGKILL);
                p.waitForFinished(30000);
                return last;
            }
        }
    }
    p.waitForFinished(30000);
    return "ended before the kill: " + last + " " +
           QString::fromLocal8Bit(p.readAllStandardError());
}

class ImportKillTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(env.ok()) << qPrintable(env.db().error());
        // Field 14 configured: deletion lines write DELETEDPLU too.
        env.setParams({{"START14", 90}, {"STOP14", 1}});
        QStringList rows;
        for (int i = 1; i <= 300; ++i)
            rows << QStringLiteral(
                        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, PRICE, "
                        "RECCHANGED, SELECTED) VALUES (%1, 1, %2, 'OLD %2', 1.5, 0, 0)")
                        .arg(i % 3)
                        .arg(i);
        rows << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('5', '1', 0)";
        env.sql(rows);
        // 150,000 lines: updates of the rows above, new PLUs and every 50th a deletion.
        QByteArray bytes;
        for (int i = 1; i <= 150000; ++i) {
            const bool del = i % 50 == 0;
            bytes += hostLine({QString::number(i), "869", "2.25", "1", "0", "", "", "",
                               QStringLiteral("NEW %1").arg(i), "", "", "", "", del ? "0" : "1"}) +
                     "\r\n";
        }
        file = env.writeFile("BIG.TXT", bytes);
        env.writeFile("ImportOK.txt", "OK\r\n");
    }

    // Everything the import may touch, read afresh.
    QStringList state() {
        env.dm().commit();
        return env.dump("PLUTABLE") + env.dump("DELETEDPLU");
    }

    ImportEnv env;
    QString file;
};

}  // namespace

TEST_F(ImportKillTest, KilledWhilePausedInTheMiddle) {
    const QStringList before = state();
    ASSERT_EQ(runAndKill(env.db().path(), file, 0, "PAUSED", 40000), "PAUSED");
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(QFile::exists(env.folder() + "ImportOK.txt"));  // removed when the file opened
}

TEST_F(ImportKillTest, KilledWhileWriting) {
    const QStringList before = state();
    ASSERT_EQ(runAndKill(env.db().path(), file, 0, "LINES 20000", 0), "LINES 20000");
    EXPECT_EQ(state(), before);
}

// In multi-file mode the removal of the branch's PLUs belongs to the run's transaction: a run
// killed in the middle leaves the branch whole.
TEST_F(ImportKillTest, MultiFileKeepsOnlyTheBranchRemoval) {
    env.setParams({{"MULTIFILEMODE", 1}});
    const QStringList before = state();
    ASSERT_GT(env.count("PLUTABLE", "SUBENO = 2"), 0);
    ASSERT_EQ(runAndKill(env.db().path(), file, 2, "PAUSED", 30000), "PAUSED");
    EXPECT_EQ(state(), before);
}
