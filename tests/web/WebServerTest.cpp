// tarvik-web as a user meets it: its own process over a real database, plain HTTP on loopback.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/select.h>
#include <unistd.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <csignal>

#include "status/StatusConnection.h"
#include "tests/support/TempDatabase.h"
#include "tests/web/StatusFixture.h"
#include "tests/web/WebProgram.h"
#include "web/WebAccess.h"

namespace {

// Gives every TEST_F below its own temporary database, filled by webfixture::fill and paired with
// a Tarvik.ini in the same folder, so a test that rewrites the ini or changes rows cannot leak
// into the next one.
class WebServerTest : public ::testing::Test {
protected:
    // The database is checked first, so a test stops before any program starts. `now` is taken
    // once and handed to fill, which lets tests compare times the server reports with offsets from
    // that same instant, such as now.addSecs(-3600) for the last failed attempt.
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        now = QDateTime::currentDateTimeUtc();
        webfixture::fill(db, now);
        webfixture::writeIni(db.dir());
    }
    TempDatabase db;
    QDateTime now;
};

// `TarvikScale status --json` on the same home: its exit code and its JSON.
QJsonObject statusCommand(const QString& home, int* exitCode) {
    // Runs the command-line program on the same TARVIK_HOME, so both programs read the same
    // database. QT_QPA_PLATFORM=offscreen lets it start without a display. If stdout is not a JSON
    // object, fromJson gives a null document and an empty object comes back, so the comparison
    // that follows fails instead of crashing.
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/TarvikScale", {"status", "--json"});
    // EXPECT rather than ASSERT, because ASSERT cannot return from a function that returns a
    // value. On a timeout the test is marked failed and the exit code and output read are whatever
    // the process left.
    EXPECT_TRUE(p.waitForFinished(60000));
    *exitCode = p.exitCode();
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A body that is not JSON is reported with its text and yields an empty object, so every later
// field check fails visibly.
QJsonObject json(const HttpReply& r) {
    QJsonParseError e{};
    const QJsonDocument d = QJsonDocument::fromJson(r.body, &e);
    EXPECT_EQ(e.error, QJsonParseError::NoError) << r.body.constData();
    return d.object();
}

// The API and the status command must agree exactly. QJsonObject equality compares every key and
// value, so any field that differs, is added or is missing fails the test.
TEST_F(WebServerTest, JsonEndpointsAreTheStatusCommandsJson) {
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();

    const HttpReply status = httpRequest(web.port, "/api/status");
    ASSERT_EQ(status.status, 200) << status.body.constData();
    EXPECT_EQ(status.headers.value("content-type"), QByteArray("application/json"));
    int code = -1;
    const QJsonObject command = statusCommand(db.dir(), &code);
    // The fixture holds four scales, two of them failed; the command reports that state with exit
    // code 2.
    EXPECT_EQ(code, 2);  // two scales failed
    ASSERT_EQ(command.value("scales").toArray().size(), 4);
    EXPECT_EQ(json(status), command);

    // A failed scale's history: newest first, with what was sent, acknowledged and why it failed.
    const HttpReply history = httpRequest(web.port, "/api/scales/1/2/history");
    ASSERT_EQ(history.status, 200) << history.body.constData();
    const QJsonObject h = json(history);
    QJsonObject scale;
    // Picks the same scale out of the command's list by group and machine. If none matches,
    // `scale` stays empty and the comparison below fails.
    for (const QJsonValue& v : command.value("scales").toArray())
        if (v["group"].toInt() == 1 && v["machine"].toInt() == 2) scale = v.toObject();
    EXPECT_EQ(h.value("scale").toObject(), scale);
    const QJsonArray attempts = h.value("attempts").toArray();
    ASSERT_EQ(attempts.size(), 2);
    const QJsonObject last = attempts[0].toObject();
    EXPECT_EQ(last.value("result").toString(), QString("failed"));
    EXPECT_EQ(last.value("error").toString(), QString(webfixture::kFailedError));
    EXPECT_EQ(last.value("to_send").toInt(), 3);
    EXPECT_EQ(last.value("acknowledged").toInt(), 1);
    EXPECT_EQ(last.value("operation").toString(), QString("plu"));
    EXPECT_EQ(last.value("by").toString(), QString("auto"));
    // Compared as seconds since the epoch, so the spelling of the time zone and any sub-second
    // part of the ISO string do not matter.
    EXPECT_EQ(QDateTime::fromString(last.value("time").toString(), Qt::ISODate).toSecsSinceEpoch(),
              now.addSecs(-3600).toSecsSinceEpoch());
    EXPECT_EQ(attempts[1]["result"].toString(), QString("ok"));
    EXPECT_TRUE(attempts[1]["error"].isNull());

    // A scale never served has an empty history; one that does not exist is not found.
    const HttpReply never = httpRequest(web.port, "/api/scales/2/1/history");
    ASSERT_EQ(never.status, 200);
    EXPECT_TRUE(json(never).value("attempts").toArray().isEmpty());
    EXPECT_EQ(httpRequest(web.port, "/api/scales/9/9/history").status, 404);
    EXPECT_EQ(httpRequest(web.port, "/scales/1/9").status, 404);
}

TEST_F(WebServerTest, DashboardEscapesTextsAndListsFailedScalesFirst) {
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    const HttpReply r = httpRequest(web.port, "/");
    ASSERT_EQ(r.status, 200);
    EXPECT_EQ(r.headers.value("content-type"), QByteArray("text/html; charset=utf-8"));
    const QString page = QString::fromUtf8(r.body);

    // None of the fixture's markup may reach the page as tags. The checks that follow want the
    // escaped forms instead.
    EXPECT_FALSE(page.contains("<script")) << page.toStdString();
    EXPECT_FALSE(page.contains("<img")) << page.toStdString();
    EXPECT_FALSE(page.contains("<b>"));
    // All five characters < > " & ' must be turned into entities. For example, a double quote
    // becomes &quot; and an apostrophe becomes &#39;.
    EXPECT_TRUE(page.contains("&lt;script&gt;&quot;q&quot;&amp;&#39;&lt;/script&gt;"));
    EXPECT_TRUE(page.contains("&lt;img src=x onerror=alert(1)&gt; bağlantı koptu"));
    EXPECT_TRUE(page.contains("Ankara &quot;Merkez&quot; &lt;b&gt;"));
    EXPECT_TRUE(page.contains("<meta http-equiv=\"refresh\" content=\"60\">"));
    EXPECT_TRUE(page.contains("lang=\"tr\""));
    // The summary counts two branches, four scales, two failed scales and four scales with PLUs
    // waiting to be sent.
    EXPECT_TRUE(
        page.contains("2 şube, 4 terazi; <strong>2 başarısız</strong>; 4 terazide "
                      "gönderilmeyi bekleyen PLU var."))
        << page.toStdString();

    // Rows in page order: each branch's failed scale first, marked, with its error text.
    QStringList rows;
    // Splits the page at each row opening; mid(1) drops the text before the first row. Each part
    // is cut at its "</tr>", and when that is missing, left(-1) keeps the whole part. Each row
    // therefore begins with its class value and a quote, such as `failed"`, which the startsWith
    // checks rely on.
    for (const QString& part : page.split("<tr class=\"").mid(1))
        rows << part.left(part.indexOf("</tr>"));
    ASSERT_EQ(rows.size(), 4) << page.toStdString();
    // Order within each branch: the failed scale 1/2 comes before ok 1/1, and the failed scale 2/2
    // comes before 2/1, which was never served.
    EXPECT_TRUE(rows[0].startsWith("failed\"")) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains("/scales/1/2")) << rows[0].toStdString();
    EXPECT_TRUE(rows[0].contains("BAŞARISIZ"));
    EXPECT_TRUE(rows[0].contains(webfixture::kFailedError));
    EXPECT_TRUE(rows[0].contains("127.0.0.2"));
    // The same pending count of 3 for branch 1 that ReadsWhileASendingHoldsItsRows expects from
    // the JSON.
    EXPECT_TRUE(rows[0].contains(">3</td>"));  // pending of branch 1
    EXPECT_TRUE(rows[1].startsWith("ok\"") && rows[1].contains("/scales/1/1"));
    EXPECT_TRUE(rows[2].startsWith("failed\"") && rows[2].contains("/scales/2/2"));
    EXPECT_TRUE(rows[3].startsWith("never\"") && rows[3].contains("/scales/2/1"));

    // A scale's own page with its history.
    const HttpReply one = httpRequest(web.port, "/scales/1/2");
    ASSERT_EQ(one.status, 200);
    const QString scalePage = QString::fromUtf8(one.body);
    // The failed scale's page shows its error text twice: once in the scale's state and once in
    // its newest history row.
    EXPECT_EQ(scalePage.count(webfixture::kFailedError), 2)
        << scalePage.toStdString();  // state, history
    EXPECT_TRUE(scalePage.contains("Geçmiş"));
    EXPECT_EQ(scalePage.count("<tr class="), 3);  // the scale and two attempts
    // The page of scale 2/1 is also checked for raw script tags.
    const HttpReply hostile = httpRequest(web.port, "/scales/2/1");
    ASSERT_EQ(hostile.status, 200);
    EXPECT_FALSE(hostile.body.contains("<script"));
}

// httpRequest puts each target on the request line exactly as given, so dot segments and percent
// escapes reach the server unnormalised. Each case checks the status, and checks that no "root:"
// text from a system file shows up in the body.
TEST_F(WebServerTest, MalformedAndHostilePathsOverTheWire) {
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    const struct {
        QByteArray target;
        int status;
    } cases[] = {
        {"/api/scales/1;DROP/2/history", 400},
        {"/api/scales/1;DROP%20TABLE%20NETPARAM/2/history", 400},
        {"/api/scales/1'%20OR%20'1'='1/2/history", 400},
        {"/../../etc/passwd", 400},
        {"/scales/1/2/../../../etc/passwd", 400},
        {"/%2e%2e/%2e%2e/etc/passwd", 400},
        {"/api/scales/99999999999999999999/1/history", 400},
        // Request line and headers beyond 8 KB: 431 before any route looks at them.
        {"/" + QByteArray(10 * 1024, 'x'), 431},
        {"/api/status?" + QByteArray(10 * 1024, 'q'), 431},
        {"/" + QByteArray(3 * 1024, 'x'), 400},
        {"/etc/passwd", 404},
        {"/api/scales/1/2/delete", 404},
        {"/Olvado.GDB", 404},
    };
    // Covers bad path characters and SQL-looking segments (400), a number too large for a key
    // (400), heads over 8 KB (431), a long path under the limit (400), and unknown routes (404).
    for (const auto& c : cases) {
        const HttpReply r = httpRequest(web.port, c.target);
        EXPECT_EQ(r.status, c.status) << c.target.left(80).constData();
        EXPECT_FALSE(r.body.contains("root:")) << c.target.left(80).constData();
    }
    // A method other than GET on a known route gets 405, not 404.
    EXPECT_EQ(httpRequest(web.port, "/api/status", {}, "POST").status, 405);
    // Nothing of it was written or dropped, and the server still answers.
    EXPECT_EQ(httpRequest(web.port, "/api/status").status, 200);
    // Reads NETPARAM through a connection of the test's own. The fixture holds six rows, so a
    // count of 6 shows no request added or dropped any.
    QSqlDatabase c = status::openConnection("web-check", db.path(), db.settings(), nullptr);
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec("SELECT COUNT(*) FROM NETPARAM") && q.next());
    EXPECT_EQ(q.value(0).toInt(), 6);
    // The query and the handle are released before status::closeConnection, so this function holds
    // no copy of the connection when it is closed.
    q = QSqlQuery();
    c = QSqlDatabase();
    status::closeConnection("web-check");
}

TEST_F(WebServerTest, PasswordRefusesAndAcceptsBasicAuthentication) {
    // A quick derivation keeps the test short; the program reads the count from the hash.
    webfixture::writeIni(db.dir(), "[Web]\nUser=merkez\nPasswordHash=" +
                                       WebAccess::hashPassword("Doğru parola 1", 1000) + "\n");
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    // With a password hash configured, the start-up lines on standard error must contain the
    // phrase checked here.
    EXPECT_TRUE(web.errors.contains("parola ile")) << web.errors.toStdString();
    // Four refusals: no header, a wrong password, a wrong user, and a Basic value that is not
    // valid base64. Each gets 401 with a Basic challenge and no status data in the body.
    for (const QByteArray& auth : {QByteArray(), basicAuth("merkez:yanlis"),
                                   basicAuth("baska:Doğru parola 1"), QByteArray("Basic !!!")}) {
        const HttpReply r = httpRequest(web.port, "/api/status", auth);
        EXPECT_EQ(r.status, 401) << auth.constData();
        EXPECT_TRUE(r.headers.value("www-authenticate").startsWith("Basic realm="));
        EXPECT_FALSE(r.body.contains("scales"));
    }
    const HttpReply ok = httpRequest(web.port, "/api/status", basicAuth("merkez:Doğru parola 1"));
    EXPECT_EQ(ok.status, 200);
    EXPECT_EQ(json(ok).value("scales").toArray().size(), 4);
    EXPECT_EQ(httpRequest(web.port, "/", basicAuth("merkez:Doğru parola 1")).status, 200);
}

// Listening on every address without a password ends the program with exit code 1. The message
// names the address asked for and --set-password, and the listening line must not appear.
TEST_F(WebServerTest, NonLoopbackAddressNeedsAPassword) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", db.dir());
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvik-web", {"--listen", "0.0.0.0:0"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    const QString why = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(why.contains("0.0.0.0:0") && why.contains("--set-password")) << why.toStdString();
    EXPECT_FALSE(why.contains("dinleniyor"));

    // With a password it listens there.
    webfixture::writeIni(db.dir(), "[Web]\nUser=merkez\nPasswordHash=" +
                                       WebAccess::hashPassword("uzun parola", 1000) + "\n");
    WebProgram web;
    // Once a hash is stored, the same address is accepted. Reached over loopback, a request
    // without credentials still gets 401.
    ASSERT_TRUE(web.start(db.dir(), {"--listen", "0.0.0.0:0"})) << web.errors.toStdString();
    EXPECT_EQ(httpRequest(web.port, "/").status, 401);
}

// An unknown option and a --listen value without a port both exit with 64. --help exits with 0 and
// lists /api/status on standard output.
TEST_F(WebServerTest, ArgumentsHelpAndSigterm) {
    QProcess p;
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvik-web", {"--frobnicate"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 64);
    EXPECT_TRUE(p.readAllStandardError().contains("--listen"));
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvik-web", {"--listen", "127.0.0.1"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 64);
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvik-web", {"--help"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_TRUE(p.readAllStandardOutput().contains("/api/status"));

    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    ASSERT_EQ(httpRequest(web.port, "/").status, 200);
    ::kill(pid_t(web.process.processId()), SIGTERM);
    ASSERT_TRUE(web.process.waitForFinished(10000));
    EXPECT_EQ(web.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(web.process.exitCode(), 0);
    EXPECT_EQ(httpRequest(web.port, "/").status, 0);  // nothing listens any more
}

// A QTcpServer in the test holds a loopback port. Asked to listen there, tarvik-web exits with 1
// and the message checked below.
TEST_F(WebServerTest, PortInUseIsTold) {
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::LocalHost, 0));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", db.dir());
    p.setProcessEnvironment(env);
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvik-web",
            {"--listen", QString("127.0.0.1:%1").arg(taken.serverPort())});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("dinlenemiyor"));
}

// The writer's transaction stays open across every request: the pending marks of branch 1 are
// cleared, its descriptions rewritten, and branch 2's definition deleted. The server must answer
// without waiting for that transaction and show only committed data.
TEST_F(WebServerTest, ReadsWhileASendingHoldsItsRows) {
    // A run that has written the state and the marks and not yet committed: the pages do not
    // wait for it and show what is committed.
    QSqlDatabase writer = status::openConnection("web-writer", db.path(), db.settings(), nullptr);
    ASSERT_TRUE(writer.isOpen());
    ASSERT_TRUE(writer.transaction());
    QSqlQuery w(writer);
    ASSERT_TRUE(w.exec("UPDATE PLUTABLE SET RECCHANGED = 0 WHERE SUBENO = 1"));
    ASSERT_TRUE(w.exec("UPDATE NETPARAM SET NOTSEND = 0, DESCRIPTION = 'yeni' WHERE SUBENO = 1"));
    ASSERT_TRUE(w.exec("DELETE FROM SUBETANIM WHERE SUBEKODU = 2"));

    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    QElapsedTimer t;
    t.start();
    const HttpReply page = httpRequest(web.port, "/");
    const HttpReply status = httpRequest(web.port, "/api/status");
    // The texts of the committed rows still appear, even though the open transaction deleted or
    // changed them.
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains("Kasap"));
    EXPECT_TRUE(page.body.contains("Ankara"));
    ASSERT_EQ(status.status, 200);
    for (const QJsonValue& v : json(status).value("scales").toArray()) {
        if (v["branch"].toInt() == 1) {
            // Still 3. Had the uncommitted RECCHANGED = 0 been visible, branch 1 would show
            // nothing pending.
            EXPECT_EQ(v["pending"].toInt(), 3);
        }
    }
    // Rolled back, so the fixture's rows are left as they were. The query and the handle go before
    // the connection is closed.
    writer.rollback();
    w = QSqlQuery();
    writer = QSqlDatabase();
    status::closeConnection("web-writer");
}

TEST_F(WebServerTest, OneReadServesTheRequestsOfCacheSecondsThenANewOne) {
    webfixture::writeIni(db.dir(), "[Web]\nCacheSeconds=2\n");
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    const QByteArray first = httpRequest(web.port, "/api/status").body;
    ASSERT_TRUE(first.contains("Kasap"));
    ASSERT_TRUE(
        db.exec({"UPDATE NETPARAM SET DESCRIPTION = 'Kasap reyonu' WHERE GRUPKODU = 1 "
                 "AND MAKKODU = 1"}));
    // With CacheSeconds=2, a request inside the window gets the kept body byte for byte, even
    // though the row has changed since.
    EXPECT_EQ(httpRequest(web.port, "/api/status").body, first);  // the kept read
    // 2200 ms leaves 200 ms past the two-second window. After that, both the JSON and the HTML
    // page show the new description.
    QThread::msleep(2200);
    EXPECT_TRUE(httpRequest(web.port, "/api/status").body.contains("Kasap reyonu"));
    EXPECT_TRUE(httpRequest(web.port, "/").body.contains("Kasap reyonu"));

    // A value that is not a number of seconds is refused at the start.
    webfixture::writeIni(db.dir(), "[Web]\nCacheSeconds=bir dakika\n");
    // A non-numeric CacheSeconds must stop the start. start() returns false, and the collected
    // standard error names the key.
    WebProgram refused;
    EXPECT_FALSE(refused.start(db.dir()));
    EXPECT_TRUE(refused.errors.contains("CacheSeconds")) << refused.errors.toStdString();
}

// A home folder with no database: every route gets 503 with Retry-After 60, and the body names the
// missing file. The process keeps running so it can serve once the file appears.
TEST(WebServerNoDatabase, MissingDatabaseGives503NamingTheFile) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    WebProgram web;
    ASSERT_TRUE(web.start(home.path() + "/")) << web.errors.toStdString();
    for (const QByteArray& target :
         {QByteArray("/"), QByteArray("/api/status"), QByteArray("/api/scales/1/1/history")}) {
        const HttpReply r = httpRequest(web.port, target);
        EXPECT_EQ(r.status, 503) << target.constData();
        EXPECT_TRUE(r.body.contains("Olvado.GDB")) << r.body.constData();
        EXPECT_TRUE(r.body.contains("Veritabanına ulaşılamıyor"));
        EXPECT_EQ(r.headers.value("retry-after"), QByteArray("60"));
    }
    EXPECT_EQ(web.process.state(), QProcess::Running);
}

// Runs `tarvik-web --set-password` on a pseudo-terminal, typing `lines`; returns what the terminal
// showed and the exit code.
QByteArray onTerminal(const QString& home, const QList<QByteArray>& lines, int* exitCode,
                      const QString& user = "merkez") {
    // The child gets the slave's device path as its standard input, output and error, so it sees a
    // real terminal and can turn echo off. If openpty fails, an empty array is returned and
    // *exitCode is left untouched.
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return QByteArray();
    const QString device = QString::fromLocal8Bit(ptsname(master));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home);
    p.setProcessEnvironment(env);
    p.setStandardInputFile(device);
    p.setStandardOutputFile(device);
    p.setStandardErrorFile(device);
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/tarvik-web", {"--set-password", "--user", user});
    EXPECT_TRUE(p.waitForStarted(10000));
    QByteArray shown;
    // Polls the master with a 50 ms select and appends whatever arrives until `ms` has passed. It
    // returns early once read gives 0 or an error.
    auto readFor = [&](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            fd_set set;
            FD_ZERO(&set);
            FD_SET(master, &set);
            timeval tv{0, 50000};
            if (select(master + 1, &set, nullptr, nullptr, &tv) > 0) {
                char buf[512];
                const ssize_t n = read(master, buf, sizeof buf);
                if (n <= 0) return;
                shown.append(buf, int(n));
            }
        }
    };
    // Before typing each line, waits 1.5 s for the prompt, so the password is written only after
    // echo is off. Otherwise it would come back in `shown` and fail the no-echo check.
    for (const QByteArray& line : lines) {
        readFor(1500);  // the prompt, and the terminal set without echo
        // A short write is not retried; it would show up later as a failed exit code or missing
        // text.
        [[maybe_unused]] ssize_t n =
            write(master, (line + "\n").constData(), size_t(line.size() + 1));
    }
    EXPECT_TRUE(p.waitForFinished(30000));
    readFor(200);
    close(slave);
    close(master);
    *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return shown;
}

// A matching pair of answers must end with exit code 0. The password must appear neither on the
// terminal nor in the ini, and the stored hash must use 100000 iterations and verify against the
// password.
TEST(WebServerPassword, SetPasswordAsksWithoutEchoAndStoresOnlyASaltedHash) {
    QTemporaryDir dir;
    const QString home = dir.path() + "/";
    {
        QFile f(home + "Tarvik.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Database]\nServer=\n");
    }
    int code = -1;
    QByteArray shown = onTerminal(home, {"Kırmızı-Elma-42", "Kırmızı-Elma-42"}, &code);
    EXPECT_EQ(code, 0) << shown.constData();
    EXPECT_TRUE(shown.contains("Yeni parola")) << shown.constData();
    EXPECT_FALSE(shown.contains("Elma")) << shown.constData();

    QFile f(home + "Tarvik.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray ini = f.readAll();
    f.close();
    EXPECT_FALSE(ini.contains("Elma"));
    // Writing the Web section must keep the existing Database section at the start of the file,
    // exactly as it was.
    EXPECT_TRUE(ini.startsWith("[Database]\nServer=\n")) << ini.constData();
    QSettings s(home + "Tarvik.ini", QSettings::IniFormat);
    EXPECT_EQ(s.value("Web/User").toString(), QString("merkez"));
    const QString hash = s.value("Web/PasswordHash").toString();
    EXPECT_TRUE(hash.startsWith("pbkdf2-sha256$100000$")) << hash.toStdString();
    EXPECT_TRUE(WebAccess::verifyPassword("Kırmızı-Elma-42", hash));

    // Two different answers: nothing is written.
    shown = onTerminal(home, {"Birinci-parola", "ikinci-parola"}, &code);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(shown.contains("aynı değil")) << shown.constData();
    QSettings again(home + "Tarvik.ini", QSettings::IniFormat);
    EXPECT_EQ(again.value("Web/PasswordHash").toString(), hash);
}

// The ini starts with a lower-case [web] section holding a value of its own. Each awkward name is
// typed with no lines at all and must be refused with exit code 1 and the user-name message,
// leaving the file unchanged byte for byte. A name with a colon could not be carried in a Basic
// credential, which splits at the first colon; a name of 65 letters is refused too.
TEST_F(WebServerTest, AwkwardUserNamesAreRefusedAndAStoredPasswordIsAskedFor) {
    // An existing section in other letter case, with a value of its own.
    webfixture::writeIni(db.dir(), "[web]\nCacheSeconds=0\n");
    QFile ini(db.dir() + "Tarvik.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray before = ini.readAll();
    ini.close();
    for (const QString& user :
         {QString("ali\"veli"), QString("ali,veli"), QString("ali;veli"), QString("ali:veli"),
          QString("ali veli"), QString("ali\tveli"), QString("ali\\veli"), QString("[Web]"),
          QString("ali=veli"), QString(65, 'a')}) {
        int code = -1;
        // Refused before any password is asked for.
        const QByteArray shown = onTerminal(db.dir(), {}, &code, user);
        EXPECT_EQ(code, 1) << user.toStdString() << shown.constData();
        EXPECT_TRUE(shown.contains("Kullanıcı adı")) << user.toStdString() << shown.constData();
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        EXPECT_EQ(ini.readAll(), before) << user.toStdString();
        ini.close();
    }

    int code = -1;
    // A name with dots, an underscore, an @, a hyphen and non-ASCII letters is accepted.
    const QByteArray shown =
        onTerminal(db.dir(), {"Uzun-parola-1", "Uzun-parola-1"}, &code, "Ayşe.Kaya_2@merkez-1");
    ASSERT_EQ(code, 0) << shown.constData();
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray after = ini.readAll();
    ini.close();
    // The existing section is written into rather than duplicated, whatever its letter case, and
    // its CacheSeconds value survives.
    EXPECT_EQ(after.count("[web]") + after.count("[Web]"), 1) << after.constData();
    EXPECT_TRUE(after.contains("CacheSeconds=0")) << after.constData();

    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    EXPECT_TRUE(web.errors.contains("parola ile")) << web.errors.toStdString();
    EXPECT_EQ(httpRequest(web.port, "/api/status").status, 401);
    EXPECT_EQ(httpRequest(web.port, "/api/status", basicAuth("Ayşe.Kaya_2@merkez-1:yanlis")).status,
              401);
    EXPECT_EQ(httpRequest(web.port, "/api/status", basicAuth("Ayşe.Kaya_2@merkez-1:Uzun-parola-1"))
                  .status,
              200);
}

// The ini is rewritten while the server runs.
TEST_F(WebServerTest, APasswordChangedWhileTheServerRunsTakesEffect) {
    const QString ini = db.dir() + "Tarvik.ini";
    webfixture::writeIni(db.dir(), "[Web]\nUser=merkez\nPasswordHash=" +
                                       WebAccess::hashPassword("Eski parola 1", 1000) + "\n");
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    const QByteArray oldAuth = basicAuth("merkez:Eski parola 1");
    const QByteArray newAuth = basicAuth("merkez:Yeni parola 2");
    ASSERT_EQ(httpRequest(web.port, "/api/status", oldAuth).status, 200);

    // The status of a request with `auth` once the server has looked at the file again.
    auto settled = [&](const QByteArray& auth, int wanted) {
        QElapsedTimer t;
        t.start();
        int status = 0;
        while (t.elapsed() < 10000) {
            status = httpRequest(web.port, "/api/status", auth).status;
            if (status == wanted) break;
            QThread::msleep(200);
        }
        return status;
    };
    QString error;
    ASSERT_TRUE(WebAccess::writeToIni(ini, "merkez", WebAccess::hashPassword("Yeni parola 2", 1000),
                                      &error))
        << error.toStdString();
    // After the reload, only the new password opens the pages; the old one and no credentials both
    // get 401.
    EXPECT_EQ(settled(newAuth, 200), 200);
    EXPECT_EQ(httpRequest(web.port, "/api/status", oldAuth).status, 401);
    EXPECT_EQ(httpRequest(web.port, "/api/status").status, 401);

    // A file that lost its password lets nobody in: never serving without one.
    webfixture::writeIni(db.dir(), "[Web]\nCacheSeconds=5\n");
    EXPECT_EQ(settled(newAuth, 401), 401);
    EXPECT_EQ(httpRequest(web.port, "/api/status").status, 401);
    EXPECT_EQ(web.process.state(), QProcess::Running);
}

// The fixture already holds two attempts for scale 1/1. Adding 450 gives 452, each a minute apart
// and all older than the fixture's own.
TEST_F(WebServerTest, AScalesPagesHoldTheNewest200AndPageBackToTheOldest) {
    // 450 more attempts on scale 1/1, a minute apart: 452 in all.
    QString error;
    QSqlDatabase c = status::openConnection("web-many", db.path(), db.settings(), &error);
    ASSERT_TRUE(c.isValid()) << error.toStdString();
    QVector<status::Attempt> many;
    for (int i = 0; i < 450; ++i)
        many.push_back(webfixture::attempt(1, 1, 1, now.addSecs(-7230 - 60 * i), i % 3 != 0, 5,
                                           5 - i % 3,
                                           i % 3 ? QString() : QString("hata %1").arg(i)));
    ASSERT_TRUE(status::writeAttempts(c, many, 90, &error, now)) << error.toStdString();
    c = QSqlDatabase();
    status::closeConnection("web-many");

    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    QStringList times;
    QByteArray target = "/api/scales/1/1/history";
    QList<int> sizes;
    // Follows next_before from page to page until it is null. The cap of five pages stops a server
    // that never ends the chain; 452 attempts need three pages: 200, 200 and 52.
    for (int page = 0; page < 5 && !target.isEmpty(); ++page) {
        const HttpReply r = httpRequest(web.port, target);
        ASSERT_EQ(r.status, 200) << target.constData();
        const QJsonObject o = json(r);
        const QJsonArray attempts = o.value("attempts").toArray();
        sizes << attempts.size();
        for (const QJsonValue& a : attempts) times << a["time"].toString();
        // The time is percent-encoded before it goes into the query, because ISO times hold ':'
        // and may hold '+', which a query would read as a space.
        target = o.value("next_before").isNull()
                     ? QByteArray()
                     : "/api/scales/1/1/history?before=" +
                           QUrl::toPercentEncoding(o.value("next_before").toString());
    }
    EXPECT_EQ(sizes, (QList<int>{200, 200, 52}));
    EXPECT_EQ(times.size(), 452);
    // The set has as many entries as the list only when no time came back twice. Its size of 452
    // also shows that none was lost between pages.
    EXPECT_EQ(QSet<QString>(times.begin(), times.end()).size(), 452);  // none twice, none lost
    QStringList sorted = times;
    // Sorted newest first as QDateTime values, not as strings, so the check does not depend on how
    // each time is spelled.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QDateTime::fromString(a, Qt::ISODate) > QDateTime::fromString(b, Qt::ISODate);
    });
    EXPECT_EQ(sorted, times);  // newest first across the pages

    // limit=1000 fits all 452 attempts on one page, so next_before is null. 1001, 0 and
    // non-numbers are refused, and before= must be a time the server accepts.
    const HttpReply all = httpRequest(web.port, "/api/scales/1/1/history?limit=1000");
    EXPECT_EQ(json(all).value("attempts").toArray().size(), 452);
    EXPECT_TRUE(json(all).value("next_before").isNull());
    EXPECT_EQ(json(httpRequest(web.port, "/api/scales/1/1/history?limit=7"))
                  .value("attempts")
                  .toArray()
                  .size(),
              7);
    for (const QByteArray& bad :
         {QByteArray("?limit=1001"), QByteArray("?limit=0"), QByteArray("?limit=x"),
          QByteArray("?before=yesterday"), QByteArray("?before=2026-12-01T10:00:00")})
        EXPECT_EQ(httpRequest(web.port, "/api/scales/1/1/history" + bad).status, 400)
            << bad.constData();

    // The page: the newest 200 and a link to the older ones.
    const HttpReply page = httpRequest(web.port, "/scales/1/1");
    ASSERT_EQ(page.status, 200);
    // The HTML page shows the scale's row and its newest 200 attempts, with a text about them and
    // a link to the older ones.
    EXPECT_EQ(page.body.count("<tr class="), 201);  // the scale and 200 attempts
    EXPECT_TRUE(page.body.contains("Son 200 deneme")) << page.body.right(600).constData();
    EXPECT_TRUE(page.body.contains("/scales/1/1?before=")) << page.body.right(600).constData();
}

}  // namespace

// A store folder naming its branches shows and judges those branches' scales only, a scale of
// another store is not found, and a branch the database does not hold stops the start.
TEST_F(WebServerTest, AStoreFolderShowsItsOwnBranchesOnly) {
    // With Branches=2, only branch 2's two scales are listed. A branch 1 scale is not found either
    // as a page or as history.
    webfixture::writeIni(db.dir(), "[Store]\nBranches=2\n");
    {
        WebProgram web;
        ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
        const HttpReply status = httpRequest(web.port, "/api/status");
        ASSERT_EQ(status.status, 200) << status.body.constData();
        const QJsonArray scales = json(status).value("scales").toArray();
        ASSERT_EQ(scales.size(), 2);
        for (const QJsonValue& v : scales) EXPECT_EQ(v["branch"].toInt(), 2);
        EXPECT_EQ(httpRequest(web.port, "/scales/2/1").status, 200);
        EXPECT_EQ(httpRequest(web.port, "/scales/1/2").status, 404);
        EXPECT_EQ(httpRequest(web.port, "/api/scales/1/2/history").status, 404);
    }
    // The inner block's server has ended in its destructor before the ini is rewritten. Branch 5
    // is not in the database, so the second start must fail.
    webfixture::writeIni(db.dir(), "[Store]\nBranches=5\n");
    WebProgram web;
    EXPECT_FALSE(web.start(db.dir()));
    // start() returns false once the process ended, or after 30 s without the listening line. The
    // wait makes sure the exit code is read from a finished process.
    web.process.waitForFinished(30000);
    ASSERT_EQ(web.process.state(), QProcess::NotRunning);
    EXPECT_EQ(web.process.exitCode(), 1);
    EXPECT_TRUE(web.errors.contains("[Store] Branches= içindeki 5 nolu şube"))
        << web.errors.toStdString();
}
