/*
 * Exercises the status module against a temporary database: `readStatus` lists the scales of
 * NETPARAM with the attempts written by `writeAttempts`, `readHistory` returns one scale's
 * attempts, and `exitCode`, `toJson` and `toTable` render that list. `readStoreStatus` narrows the
 * list to the branches named in Tarvik.ini. The fixture seeds five NETPARAM rows and opens a named
 * connection before each test, then closes it after. Tests that read Tarvik.ini point TARVIK_HOME
 * at a temporary folder and unset it again so later tests see no settings.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "status/ScaleHistory.h"
#include "status/ScaleStatus.h"
#include "status/StatusConnection.h"
#include "tests/support/TempDatabase.h"

namespace {

using status::Attempt;
using status::ScaleId;

// Seeds NETPARAM: one row with MAKKODU 0 (the group row), two reachable machines, one with NOTWORK
// = 1, and a serial scale whose PORT is 2.
class StatusCore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // Three network scales of branch 1 (one disabled), one serial scale of branch 2.
        ASSERT_TRUE(db.exec({
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP) VALUES "
            "(1, 0, 1, 0, 3, '')",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
            "DESCRIPTION) VALUES (1, 0, 1, 1, 3, '127.0.0.1', 'Kasap')",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
            "DESCRIPTION) VALUES (1, 1, 1, 2, 3, '127.0.0.2', 'Şarküteri')",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, NOTWORK) "
            "VALUES (1, 0, 1, 3, 3, '127.0.0.3', 1)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT) VALUES "
            "(2, 0, 2, 1, 2, '9600,N,8,1', 2)",
        })) << db.error().toStdString();
        QString error;
        conn = status::openConnection("status-test", db.path(), db.settings(), &error);
        ASSERT_TRUE(conn.isOpen()) << error.toStdString();
    }
    void TearDown() override {
        // Dropping the fixture's handle first means nothing here still holds the named connection
        // when it is closed.
        conn = QSqlDatabase();
        status::closeConnection("status-test");
    }

    // A read failure is reported without stopping the test; the list is returned as `readStatus`
    // left it.
    QVector<status::ScaleStatus> read() {
        QVector<status::ScaleStatus> list;
        QString error;
        EXPECT_TRUE(status::readStatus(conn, &list, &error)) << error.toStdString();
        return list;
    }
    // Keeps 90 days unless told otherwise and stamps the trim with the current UTC time; the
    // ASSERT stops only this helper, not the calling test.
    void write(const QVector<Attempt>& attempts, int keep = 90,
               const QDateTime& now = QDateTime::currentDateTimeUtc()) {
        QString error;
        ASSERT_TRUE(status::writeAttempts(conn, attempts, keep, &error, now))
            << error.toStdString();
    }

    TempDatabase db;
    QSqlDatabase conn;
};

// The ids passed in follow each NETPARAM row's SUBENO, DEPKODU, GRUPKODU and MAKKODU values, e.g.
// {1, 1, 1, 2} is the 'Şarküteri' row.
Attempt attempt(ScaleId id, bool ok, int toSend, int acked, const QDateTime& at,
                const QString& error = QString()) {
    Attempt a;
    a.scale = id;
    a.at = at;
    a.operation = "plu";
    a.by = "auto";
    a.toSend = toSend;
    a.acked = acked;
    a.ok = ok;
    a.error = error;
    return a;
}

// A date and time to the second, with a numeric offset or Z and no fraction.
const QRegularExpression kIso(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d([+-]\d\d:\d\d|Z)$)");

}  // namespace

// The whole JSON object of every scale, parsed back; one failed scale gives exit 2 until a good
// run, after which the error text of the failure stays readable.
TEST_F(StatusCore, StatusJsonCarriesEveryKeyAndTheExitCodeFollowsTheLastAttempt) {
    // An hour ago machine 1 took all 12 PLUs, while machine 2 acknowledged only 5 of 12 and
    // failed.
    const QDateTime t1 = QDateTime::currentDateTimeUtc().addSecs(-3600);
    write({attempt({1, 0, 1, 1}, true, 12, 12, t1),
           attempt({1, 1, 1, 2}, false, 12, 5, t1, "127.0.0.2 teraziye ulaşılamıyor !")});

    QVector<status::ScaleStatus> list = read();
    ASSERT_EQ(list.size(), 4);  // machines only, the group row is no scale
    // One enabled scale whose last attempt failed makes the exit code 2.
    EXPECT_EQ(status::exitCode(list), 2);
    // Round-tripping through compact JSON text checks what a reader of the output would actually
    // parse.
    const QJsonDocument doc =
        QJsonDocument::fromJson(QJsonDocument(status::toJson(list)).toJson(QJsonDocument::Compact));
    const QJsonArray scales = doc.object().value("scales").toArray();
    ASSERT_EQ(scales.size(), 4);
    const QStringList keys = {"address",     "branch",       "department",   "description",
                              "disabled",    "group",        "last_attempt", "last_error",
                              "last_result", "last_success", "machine",      "pending",
                              "type"};
    // `QJsonObject::keys()` comes back sorted, so this requires exactly these 13 keys on every
    // scale, null values included.
    for (const QJsonValue& v : scales) EXPECT_EQ(v.toObject().keys(), keys);

    const QJsonObject ok = scales[0].toObject();
    EXPECT_EQ(ok.value("group").toInt(), 1);
    EXPECT_EQ(ok.value("machine").toInt(), 1);
    EXPECT_EQ(ok.value("type").toInt(), 3);
    EXPECT_EQ(ok.value("address").toString(), "127.0.0.1");
    EXPECT_EQ(ok.value("description").toString(), "Kasap");
    EXPECT_EQ(ok.value("branch").toInt(), 1);
    EXPECT_EQ(ok.value("department").toInt(), 0);
    EXPECT_TRUE(ok.value("disabled").isBool());
    EXPECT_FALSE(ok.value("disabled").toBool());
    EXPECT_EQ(ok.value("last_result").toString(), "ok");
    ASSERT_TRUE(ok.value("last_attempt").isString());
    EXPECT_TRUE(kIso.match(ok.value("last_attempt").toString()).hasMatch())
        << ok.value("last_attempt").toString().toStdString();
    const QDateTime parsed =
        QDateTime::fromString(ok.value("last_attempt").toString(), Qt::ISODate);
    // Compared in whole seconds, since the text carries no fraction.
    EXPECT_EQ(parsed.toSecsSinceEpoch(), t1.toSecsSinceEpoch());
    EXPECT_EQ(ok.value("last_success").toString(), ok.value("last_attempt").toString());
    EXPECT_TRUE(ok.value("last_error").isNull());
    EXPECT_TRUE(ok.value("pending").isDouble());

    const QJsonObject bad = scales[1].toObject();
    EXPECT_EQ(bad.value("description").toString(), "Şarküteri");
    EXPECT_EQ(bad.value("last_result").toString(), "failed");
    // A scale that never succeeded has a null `last_success`, not an empty text.
    EXPECT_TRUE(bad.value("last_success").isNull());
    EXPECT_EQ(bad.value("last_error").toString(), "127.0.0.2 teraziye ulaşılamıyor !");

    const QJsonObject disabled = scales[2].toObject();
    EXPECT_TRUE(disabled.value("disabled").toBool());
    EXPECT_EQ(disabled.value("last_result").toString(), "never");
    EXPECT_TRUE(disabled.value("last_attempt").isNull());

    // The serial scale's address is derived from PORT 2 as "COM3", not taken from IP, which holds
    // the line settings.
    const QJsonObject serial = scales[3].toObject();
    EXPECT_EQ(serial.value("address").toString(), "COM3");
    EXPECT_EQ(serial.value("type").toInt(), 2);

    // The next run reaches it: exit 0, last success now, the old error still told.
    const QDateTime t2 = t1.addSecs(1800);
    // Half an hour later machine 2 succeeds: exit 0, while the earlier error and its time t1 stay
    // readable.
    write({attempt({1, 1, 1, 2}, true, 3, 3, t2)});
    list = read();
    EXPECT_EQ(status::exitCode(list), 0);
    EXPECT_EQ(list[1].lastResult, status::LastResult::Ok);
    EXPECT_EQ(list[1].lastSuccess.toSecsSinceEpoch(), t2.toSecsSinceEpoch());
    EXPECT_EQ(list[1].lastError, "127.0.0.2 teraziye ulaşılamıyor !");
    EXPECT_EQ(list[1].lastErrorAt.toSecsSinceEpoch(), t1.toSecsSinceEpoch());

    // A disabled scale that failed does not fail the status.
    write({attempt({1, 0, 1, 3}, false, 1, 0, t2, "kapalı")});
    EXPECT_EQ(status::exitCode(read()), 0);
}

// The history of one scale, newest first, limited, with what each attempt sent and the scale
// acknowledged; nothing of another scale.
TEST_F(StatusCore, HistoryOfOneScaleIsNewestFirstAndLimited) {
    const QDateTime t = QDateTime::currentDateTimeUtc().addDays(-1);
    QVector<Attempt> attempts;
    // Five attempts of machine 1, one minute apart: i = 3 fails with 4 of 13 acknowledged, and i =
    // 4 is a "keys" run from "window".
    for (int i = 0; i < 5; ++i) {
        Attempt a = attempt({1, 0, 1, 1}, i != 3, 10 + i, i == 3 ? 4 : 10 + i, t.addSecs(i * 60),
                            i == 3 ? "gönderildi , alındı" : QString());
        a.operation = i == 4 ? "keys" : "plu+deletions";
        a.by = i == 4 ? "window" : "KORA";
        attempts << a;
    }
    // One attempt of machine 2, which must not appear in machine 1's history.
    attempts << attempt({1, 1, 1, 2}, true, 1, 1, t.addSecs(600));
    write(attempts);

    QVector<Attempt> h;
    QString error;
    // A limit of 3 gives the attempts i = 4, 3, 2 in that order; h[2].toSend is 10 + 2 = 12.
    ASSERT_TRUE(status::readHistory(conn, {1, 0, 1, 1}, 3, &h, &error)) << error.toStdString();
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].at.toSecsSinceEpoch(), t.addSecs(240).toSecsSinceEpoch());
    EXPECT_EQ(h[0].operation, "keys");
    EXPECT_EQ(h[0].by, "window");
    EXPECT_TRUE(h[0].ok);
    EXPECT_FALSE(h[1].ok);
    EXPECT_EQ(h[1].toSend, 13);
    EXPECT_EQ(h[1].acked, 4);
    EXPECT_EQ(h[1].error, "gönderildi , alındı");
    EXPECT_EQ(h[1].by, "KORA");
    EXPECT_EQ(h[1].operation, "plu+deletions");
    EXPECT_EQ(h[2].toSend, 12);
    // A limit of 0 returns every attempt, here all five.
    ASSERT_TRUE(status::readHistory(conn, {1, 0, 1, 1}, 0, &h, &error));
    EXPECT_EQ(h.size(), 5);
    // The serial scale has no attempts, so its history is empty.
    ASSERT_TRUE(status::readHistory(conn, {2, 0, 2, 1}, 0, &h, &error));
    EXPECT_TRUE(h.isEmpty());
}

// A write trims what is older than KeepDays (from Tarvik.ini, 90 without it); the last state
// outlives the history it came from.
TEST_F(StatusCore, HistoryIsTrimmedAfterKeepDays) {
    QTemporaryDir home;
    // `keepDays` reads TARVIK_HOME/Tarvik.ini and falls back to 90 when the file is absent.
    qputenv("TARVIK_HOME", home.path().toUtf8());
    EXPECT_EQ(status::keepDays(), 90);
    {
        QFile ini(home.path() + "/Tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Status]\r\nKeepDays=7\r\n");
    }
    EXPECT_EQ(status::keepDays(), 7);
    qunsetenv("TARVIK_HOME");

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // With 90 days kept, the attempt of 100 days ago is trimmed by this same write, leaving the
    // ones of 60 and 6 days ago.
    write({attempt({1, 0, 1, 1}, false, 1, 0, now.addDays(-100), "eski"),
           attempt({1, 0, 1, 1}, true, 1, 1, now.addDays(-60)),
           attempt({1, 0, 1, 1}, true, 1, 1, now.addDays(-6))},
          90, now);
    QVector<Attempt> h;
    QString error;
    ASSERT_TRUE(status::readHistory(conn, {1, 0, 1, 1}, 0, &h, &error));
    EXPECT_EQ(h.size(), 2);  // the one of 100 days ago went at once
    // A write for machine 2 with 7 days also trims machine 1's history, so only the 6-day-old
    // attempt is left.
    write({attempt({1, 1, 1, 2}, true, 1, 1, now)}, 7, now);
    ASSERT_TRUE(status::readHistory(conn, {1, 0, 1, 1}, 0, &h, &error));
    ASSERT_EQ(h.size(), 1);
    EXPECT_EQ(h[0].at.toSecsSinceEpoch(), now.addDays(-6).toSecsSinceEpoch());
    const QVector<status::ScaleStatus> list = read();
    // Machine 1's last error "eski" is still reported after its history row was removed.
    EXPECT_EQ(list[0].lastError, "eski");
}

// Pending: the changed PLUs of the scale's branch, of its own department when the store sends a
// department's PLUs to its scales alone; unchanged PLUs and other branches do not count.
TEST_F(StatusCore, PendingCountsChangedPlusPerBranchAndDepartment) {
    QStringList rows;
    int plu = 1;
    // Adds n PLU rows of one branch and department, each with the next PLUKODU and the given
    // RECCHANGED flag.
    auto add = [&](int branch, int dep, int changed, int n) {
        for (int i = 0; i < n; ++i)
            rows << QStringLiteral(
                        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, RECCHANGED) "
                        "VALUES (%1, %2, %3, %4)")
                        .arg(branch)
                        .arg(dep)
                        .arg(plu++)
                        .arg(changed);
    };
    add(1, 1, 1, 3);  // department 1 = NETPARAM.DEPKODU 0
    add(1, 2, 1, 2);
    add(1, 1, 0, 4);
    add(2, 1, 1, 5);
    add(3, 1, 1, 7);
    // With PLUFORDEPT 0 a scale counts its branch's changed PLUs: 3 + 2 = 5 for branch 1 (the 4
    // unchanged are left out), and 5 for branch 2; branch 3 has no scale.
    rows << "INSERT INTO VARPARAM (PLUFORDEPT) VALUES (0)";
    ASSERT_TRUE(db.exec(rows)) << db.error().toStdString();
    QVector<status::ScaleStatus> list = read();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0].pending, 5);
    EXPECT_EQ(list[1].pending, 5);
    EXPECT_EQ(list[3].pending, 5);

    // Per department, machine 1 (DEPKODU 0) counts PLU department 1, i.e. 3, and machine 2
    // (DEPKODU 1) counts department 2, i.e. 2.
    ASSERT_TRUE(db.exec({"UPDATE VARPARAM SET PLUFORDEPT = 1"}));
    list = read();
    EXPECT_EQ(list[0].pending, 3);  // branch 1, department 1
    EXPECT_EQ(list[1].pending, 2);  // branch 1, department 2
    EXPECT_EQ(list[3].pending, 5);
}

TEST(StatusTable, ControlCharactersAreShownAndNoRowIsLost) {
    QVector<status::ScaleStatus> list(3);
    for (int i = 0; i < 3; ++i) {
        list[i].id.group = 1;
        list[i].id.machine = i + 1;
    }
    list[0].description = QString("Kasap\x1b[2J\x1b[Hsilindi");
    list[1].description = QString("Manav") + QChar(0) + QString("gizli");
    list[1].address = "10.0.0.2\r";
    list[1].lastResult = status::LastResult::Failed;
    list[1].lastError = "satır 1\nsatır 2 \\x1b" + QString(QChar(0x202e)) + "ters";
    list[2].description = "Şarküteri";
    const QString table = status::toTable(list);
    const QStringList lines = table.split('\n');
    // Five pieces of the split: the head, one line per scale, and what follows the last newline.
    ASSERT_EQ(lines.size(), 5) << table.toStdString();  // head, three rows, the end
    EXPECT_TRUE(lines[1].contains("Kasap\\x1b[2J\\x1b[Hsilindi")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains("Manav\\x00gizli")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].contains("10.0.0.2\\x0d"));
    EXPECT_TRUE(lines[2].contains("satır 1\\x0asatır 2 \\\\x1b\\u{202e}ters"))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains("Şarküteri"));
    // Every character left is a newline or printable, and none is a Unicode format character.
    for (const QChar c : table)
        EXPECT_TRUE(c == '\n' || (c.unicode() >= 0x20 && c.unicode() != 0x7f &&
                                  c.category() != QChar::Other_Format))
            << int(c.unicode());
}

// A store folder naming its branches sees those branches' scales; --all (or no setting) every
// scale; a branch the table does not hold is an error naming Tarvik.ini.
TEST_F(StatusCore, StoreStatusShowsTheBranchesOfTheStoreFolder) {
    // The branch table holds branches 1 and 2.
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')",
                         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'Sahil')"}));
    QTemporaryDir home;
    qputenv("TARVIK_HOME", home.path().toLocal8Bit());
    const auto ini = [&home](const QByteArray& text) {
        QFile f(home.path() + "/Tarvik.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // Returns the branch of each listed scale in list order, so the checks see both the filtering
    // and the order.
    const auto branches = [this](bool all, bool* ok, QString* error) {
        QVector<status::ScaleStatus> list;
        *ok = status::readStoreStatus(conn, &list, error, all);
        QVector<int> out;
        for (const auto& s : list) out << s.id.branch;
        return out;
    };
    bool ok = false;
    QString error;
    // Branches=2 keeps only the serial scale, `all` ignores the setting, and an empty Branches=
    // lists every scale.
    ini("[Store]\nBranches=2\n");
    EXPECT_EQ(branches(false, &ok, &error), QVector<int>({2}));
    EXPECT_TRUE(ok);
    EXPECT_EQ(branches(true, &ok, &error), QVector<int>({1, 1, 1, 2}));
    ini("[Store]\nBranches=\n");
    EXPECT_EQ(branches(false, &ok, &error), QVector<int>({1, 1, 1, 2}));
    // Branch 5 is missing from SUBETANIM, so the read fails with an empty list and an error naming
    // the ini file.
    ini("[Store]\nBranches=5\n");
    EXPECT_TRUE(branches(false, &ok, &error).isEmpty());
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, home.path() +
                         "/Tarvik.ini: [Store] Branches= içindeki 5 nolu şube şube "
                         "tablosunda (SUBETANIM) tanımlı değil !");
    qunsetenv("TARVIK_HOME");
}
