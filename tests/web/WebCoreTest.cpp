// The status server's pieces without a database: listening address, access, escaping, routes.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include "web/DashboardPage.h"
#include "web/HtmlText.h"
#include "web/ListenAddress.h"
#include "web/WebAccess.h"
#include "web/WebRoutes.h"

namespace {

TEST(ListenAddressTest, ParsesAddressAndPortAndTellsLoopback) {
    struct Case {
        const char* text;
        bool ok;
        const char* shown;
        bool loopback;
    };
    const Case cases[] = {
        {"127.0.0.1:8470", true, "127.0.0.1:8470", true},
        {"localhost:80", true, "127.0.0.1:80", true},
        {"127.0.0.2:0", true, "127.0.0.2:0", true},
        {"[::1]:8470", true, "[::1]:8470", true},
        {"0.0.0.0:8470", true, "0.0.0.0:8470", false},
        {"192.168.1.20:8080", true, "192.168.1.20:8080", false},
        {"[::]:8470", true, "[::]:8470", false},
        {"127.0.0.1", false, "", false},
        {"127.0.0.1:", false, "", false},
        {":8470", false, "", false},
        {"127.0.0.1:65536", false, "", false},
        {"127.0.0.1:-1", false, "", false},
        {"127.0.0.1:+80", false, "", false},
        {"127.1:8470", false, "", false},
        {"example.com:8470", false, "", false},
        {"::1:8470", false, "", false},
        {"[::1]8470", false, "", false},
        {"[127.0.0.1]:8470", false, "", false},
    };
    for (const Case& c : cases) {
        ListenAddress a;
        QString error;
        EXPECT_EQ(ListenAddress::parse(c.text, &a, &error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(a.toString(), QString(c.shown)) << c.text;
            EXPECT_EQ(a.isLoopback(), c.loopback) << c.text;
        } else {
            // A refused text must be quoted in the error, so the user can see which value was
            // wrong.
            EXPECT_TRUE(error.contains(c.text)) << error.toStdString();
        }
    }
}

TEST(HtmlTextTest, EscapesEverythingThatEndsAnElementOrAttribute) {
    // <, >, ", & and ' are replaced, with ' written as &#39;. Non-ASCII letters such as Ş pass
    // through unchanged.
    EXPECT_EQ(htmlEscape("<script>alert(\"x\")</script> & 'y' Şube"),
              QString("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39; Şube"));
    // An existing entity is escaped again, so escaping twice double-escapes.
    EXPECT_EQ(htmlEscape("&amp;"), QString("&amp;amp;"));
}

TEST(WebAccessTest, HashIsSaltedAndVerifies) {
    // Hashes use the form scheme$rounds$salt$key. 1000 rounds keeps the test quick.
    const QString a = WebAccess::hashPassword("gizli parola", 1000);
    const QString b = WebAccess::hashPassword("gizli parola", 1000);
    // Both hashes verify the same password, so they differ only by their salt.
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(a.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_FALSE(a.contains("gizli"));
    EXPECT_TRUE(WebAccess::verifyPassword("gizli parola", a));
    EXPECT_TRUE(WebAccess::verifyPassword("gizli parola", b));
    EXPECT_FALSE(WebAccess::verifyPassword("gizli parolA", a));
    EXPECT_FALSE(WebAccess::verifyPassword("", a));
    // A stored value that is not in hash form is refused, even when it equals the password itself;
    // it is never compared as plain text.
    EXPECT_FALSE(WebAccess::verifyPassword("gizli parola", "gizli parola"));
    // A round count of zero is refused, even though the value is otherwise well formed.
    EXPECT_FALSE(WebAccess::verifyPassword("gizli parola", "pbkdf2-sha256$0$AAAA$AAAA"));
    // The default derivation is the slow one.
    EXPECT_TRUE(WebAccess::hashPassword("x").startsWith("pbkdf2-sha256$100000$"));
}

QByteArray basic(const QByteArray& userColonPassword) {
    // The header value is the scheme, a space, then base64 of "user:password".
    return "Basic " + userColonPassword.toBase64();
}

TEST(WebAccessTest, BasicAuthorizationAcceptedOnlyForUserAndPassword) {
    WebAccess open;
    // A WebAccess with no user set lets a request without any Authorization header through.
    EXPECT_TRUE(open.allows(QByteArray()));

    WebAccess access("merkez", WebAccess::hashPassword("Parola:ş1", 1000));
    // The password holds colons, so the user must be split off at the first colon only.
    EXPECT_TRUE(access.allows(basic("merkez:Parola:ş1")));
    EXPECT_TRUE(access.allows(basic("merkez:Parola:ş1")));  // remembered
    EXPECT_FALSE(access.allows(QByteArray()));
    // These check that s and ş differ, that the user name is case-sensitive, and that a missing
    // colon, bad base64 and another scheme are each refused.
    EXPECT_FALSE(access.allows(basic("merkez:Parola:s1")));
    EXPECT_FALSE(access.allows(basic("Merkez:Parola:ş1")));
    EXPECT_FALSE(access.allows(basic("merkezParola")));
    EXPECT_FALSE(access.allows("Basic %%%%"));
    EXPECT_FALSE(access.allows("Bearer " + QByteArray("merkez:Parola:ş1").toBase64()));
}

TEST(WebAccessTest, TheSchemeNameIsReadInAnyLetterCase) {
    QString user;
    QString password;
    for (const QByteArray& scheme :
         {QByteArray("Basic"), QByteArray("basic"), QByteArray("BASIC"), QByteArray("bAsIc")}) {
        // Two spaces after the scheme are accepted, and the scheme is matched in any case.
        ASSERT_TRUE(WebAccess::parseBasic(scheme + "  " + QByteArray("ali:p:1").toBase64(), &user,
                                          &password))
            << scheme.constData();
        EXPECT_EQ(user, QString("ali"));
        // Everything after the first colon, later colons included, is the password.
        EXPECT_EQ(password, QString("p:1"));
    }
    // The scheme must be a whole word: "Basicx" fails, and so does bare base64 with no scheme.
    EXPECT_FALSE(
        WebAccess::parseBasic("Basicx " + QByteArray("ali:p").toBase64(), &user, &password));
    EXPECT_FALSE(WebAccess::parseBasic(QByteArray("ali:p").toBase64(), &user, &password));
    WebAccess access("merkez", WebAccess::hashPassword("gizli-1", 1000));
    // allows reads the scheme with the same case-insensitive rule.
    EXPECT_TRUE(access.allows("basic " + QByteArray("merkez:gizli-1").toBase64()));
}

TEST(WebAccessTest, UserNamesAreWhatTheFileAndBasicAuthenticationCanHold) {
    // Accepted names run from 1 to 64 characters: letters (Turkish ones too), digits, '.', '_',
    // '@' and '-'.
    for (const QString& good : {QString("merkez"), QString("Ayşe.Kaya_2@merkez-1"), QString("a"),
                                QString(64, 'x'), QString("ÇĞİÖŞÜçğıöşü")})
        EXPECT_TRUE(WebAccess::validUser(good, nullptr)) << good.toStdString();
    // Refused names include empty and 65-character names, and ':' which would split Basic
    // credentials. Also refused are INI syntax characters (=, ;, #, brackets, backslash, quote,
    // comma), spaces, line breaks, NUL, escape and a direction-override character.
    for (const QString& bad :
         {QString(), QString(65, 'x'), QString("ali:veli"), QString("ali\"veli"),
          QString("ali,veli"), QString("ali;veli"), QString("ali veli"), QString("ali=veli"),
          QString("ali\\veli"), QString("ali#veli"), QString("[Web]"), QString("ali\nUser=x"),
          QString("ali") + QChar(0) + "veli", QString("ali\x1bveli"), QString("ali\u202eveli")}) {
        QString why;
        EXPECT_FALSE(WebAccess::validUser(bad, &why)) << bad.toStdString();
        // When a pointer is given, the reason is filled in and always begins with the same fixed
        // prefix.
        EXPECT_TRUE(why.startsWith("Kullanıcı adı")) << why.toStdString();
    }
    // writeToIni refuses them as well and leaves the file alone.
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvik.ini");
    QString why;
    // The user name is checked before any writing, so no file is created.
    EXPECT_FALSE(WebAccess::writeToIni(ini, "ali;veli", "pbkdf2-sha256$5$c2FsdA==$a2V5", &why));
    EXPECT_FALSE(QFile::exists(ini));
}

TEST(WebAccessTest, TheWebSectionIsFoundInAnyLetterCaseAndWrittenOnlyWhenItReadsBack) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvik.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The section header and the user key are both in lower case, with another key after them in
    // the section.
    f.write("[Database]\nServer=\n\n[web]\nuser=eski\nCacheSeconds=2\n");
    f.close();
    ASSERT_TRUE(WebAccess::writeToIni(ini, "merkez", "pbkdf2-sha256$5$c2FsdA==$a2V5", nullptr));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The header keeps its lower case, User is rewritten with its canonical key name, PasswordHash
    // follows it directly, and CacheSeconds is kept.
    EXPECT_EQ(f.readAll(), QByteArray("[Database]\nServer=\n\n[web]\nUser=merkez\n"
                                      "PasswordHash=pbkdf2-sha256$5$c2FsdA==$a2V5\n"
                                      "CacheSeconds=2\n"));
    f.close();
    WebAccess read;
    QString error;
    ASSERT_TRUE(WebAccess::fromIniFile(ini, &read, &error)) << error.toStdString();
    EXPECT_EQ(read.user(), QString("merkez"));
    EXPECT_EQ(read.passwordHash(), QString("pbkdf2-sha256$5$c2FsdA==$a2V5"));
    // webValue matches keys in any case and returns the given default when the key is absent.
    EXPECT_EQ(WebAccess::webValue(ini, "cacheseconds"), QString("2"));
    EXPECT_EQ(WebAccess::webValue(ini, "Missing", "x"), QString("x"));

    // A line before the section that the settings reader takes otherwise (an open quote runs
    // on): what would be read back is not what was asked for, so nothing is written.
    const QString broken = dir.filePath("broken.ini");
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // The quote opened after User= never closes, so a settings reader may fold the following lines
    // into that value.
    const QByteArray content = "[Web]\nUser=\"eski\nPasswordHash=x\n";
    b.write(content);
    b.close();
    QString why;
    // writeToIni reads its result back, so the test accepts either outcome as long as the two
    // agree.
    const bool written =
        WebAccess::writeToIni(broken, "merkez", "pbkdf2-sha256$5$c2FsdA==$a2V5", &why);
    WebAccess back;
    QString readError;
    const bool readable = WebAccess::fromIniFile(broken, &back, &readError);
    // Either it was written and reads back exactly, or it was refused and left as it was.
    if (written) {
        EXPECT_TRUE(readable);
        EXPECT_EQ(back.user(), QString("merkez"));
    } else {
        // A refusal must give a reason and leave the file's bytes exactly as they were.
        EXPECT_FALSE(why.isEmpty());
        ASSERT_TRUE(b.open(QIODevice::ReadOnly));
        EXPECT_EQ(b.readAll(), content);
    }
}

TEST(WebAccessTest, WritesWebSectionAndKeepsTheRestOfTheFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvik.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The old Web section sits between two other sections and holds an extra key. Only User and
    // PasswordHash may change; blank lines, order and the other sections must stay byte for byte.
    f.write(
        "[Database]\nServer=merkez.example\nPassword=lindenrow\n\n[Web]\nUser=eski\n"
        "PasswordHash=pbkdf2-sha256$1$AA==$AA==\nExtra=1\n\n[Status]\nKeepDays=30\n");
    f.close();
    ASSERT_TRUE(WebAccess::writeToIni(ini, "merkez", "pbkdf2-sha256$5$c2FsdA==$a2V5", nullptr));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
              QByteArray("[Database]\nServer=merkez.example\nPassword=lindenrow\n\n[Web]\n"
                         "User=merkez\nPasswordHash=pbkdf2-sha256$5$c2FsdA==$a2V5\nExtra=1\n\n"
                         "[Status]\nKeepDays=30\n"));
    f.close();

    // A file without the section gets one at its end; no file gets one of its own.
    const QString other = dir.filePath("other.ini");
    // A missing file is created holding only the section, with the hash text written as given.
    ASSERT_TRUE(WebAccess::writeToIni(other, "a", "h$1$2$3", nullptr));
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), QByteArray("[Web]\nUser=a\nPasswordHash=h$1$2$3\n"));

    // Reading back through QSettings confirms that the edited file is still valid INI for Qt's own
    // reader.
    QSettings back(ini, QSettings::IniFormat);
    EXPECT_EQ(back.value("Web/PasswordHash").toString(), QString("pbkdf2-sha256$5$c2FsdA==$a2V5"));
    EXPECT_EQ(back.value("Database/Server").toString(), QString("merkez.example"));
}

// Pages that record what the routes asked for.
class RecordingPages : public StatusPages {
public:
    // Each page request adds a text naming the page and its arguments, so tests compare the exact
    // calls made.
    QStringList calls;
    Outcome outcome = Outcome::Ok;
    QString error;

    // Each page returns the preset outcome and error, with the call text as its body. Tests can
    // then check both the status mapping and which page produced the body.
    Page answer(const QString& call) {
        calls << call;
        Page p;
        p.outcome = outcome;
        p.error = error;
        p.body = call.toUtf8();
        return p;
    }
    Page dashboard() override { return answer("dashboard"); }
    static QString pageText(const HistoryPage& p) {
        QString text;
        // Only non-default paging values are appended, so a plain request records no suffix.
        // before is printed as ISO text with milliseconds.
        if (p.limit != HistoryPage::kDefaultLimit) text += QString(" limit %1").arg(p.limit);
        if (p.before.isValid()) text += " before " + p.before.toString(Qt::ISODateWithMs);
        return text;
    }
    Page scale(int g, int m, const HistoryPage& p) override {
        return answer(QString("scale %1 %2").arg(g).arg(m) + pageText(p));
    }
    Page statusJson() override { return answer("status"); }
    Page historyJson(int g, int m, const HistoryPage& p) override {
        return answer(QString("history %1 %2").arg(g).arg(m) + pageText(p));
    }
};

// A refused request must leave calls empty; a page must never run for a bad path.
TEST(WebRoutesTest, StrictPathsGive400Or404AndReachNoPage) {
    struct Case {
        const char* method;
        QByteArray target;
        int status;
        const char* call;  // the page asked for, "" for none
    };
    // Leading zeros are read as numbers (03 becomes 3), ids go up to 32767 and limit must be
    // 1..1000. yenile is ignored. before needs a time zone, and an offset is converted to UTC
    // (13:00+03:00 becomes 10:00Z).
    const Case cases[] = {
        {"GET", "/", 200, "dashboard"},
        {"HEAD", "/", 200, "dashboard"},
        {"GET", "/?yenile=1", 200, "dashboard"},
        {"GET", "/api/status", 200, "status"},
        {"GET", "/api/status/", 200, "status"},
        {"GET", "/api/scales/3/12/history", 200, "history 3 12"},
        {"GET", "/api/scales/03/0012/history", 200, "history 3 12"},
        {"GET", "/scales/3/12", 200, "scale 3 12"},
        {"GET", "/scales/32767/1", 200, "scale 32767 1"},
        {"GET", "/scales/3/12?limit=1000", 200, "scale 3 12 limit 1000"},
        {"GET", "/scales/3/12?limit=1", 200, "scale 3 12 limit 1"},
        {"GET", "/api/scales/3/12/history?before=2026-12-14T10:00:00.250Z&limit=5", 200,
         "history 3 12 limit 5 before 2026-12-14T10:00:00.250Z"},
        {"GET", "/api/scales/3/12/history?before=2026-12-14T13%3A00%3A00%2B03%3A00", 200,
         "history 3 12 before 2026-12-14T10:00:00.000Z"},
        {"GET", "/scales/3/12?yenile=1", 200, "scale 3 12"},
        {"GET", "/scales/3/12?limit=1001", 400, ""},
        {"GET", "/scales/3/12?limit=0", 400, ""},
        {"GET", "/scales/3/12?limit=-5", 400, ""},
        {"GET", "/scales/3/12?limit=", 400, ""},
        {"GET", "/api/scales/3/12/history?before=dun", 400, ""},
        {"GET", "/api/scales/3/12/history?before=2026-12-14T10:00:00", 400, ""},
        {"GET", "/api/scales/3/12/history?before=%zz", 400, ""},
        // hostile or malformed
        {"GET", "/api/scales/1;DROP/2/history", 400, ""},
        {"GET", "/api/scales/1%3BDROP%20TABLE/2/history", 400, ""},
        {"GET", "/api/scales/1'--/2/history", 400, ""},
        {"GET", "/api/scales/-1/2/history", 400, ""},
        {"GET", "/api/scales/1.5/2/history", 400, ""},
        {"GET", "/api/scales/32768/2/history", 400, ""},
        {"GET", "/api/scales/123456/2/history", 400, ""},
        {"GET", "/scales/1/x", 400, ""},
        {"GET", "/../etc/passwd", 400, ""},
        {"GET", "/api/../api/status", 400, ""},
        {"GET", "/api/./status", 400, ""},
        {"GET", "/api//status", 400, ""},
        {"GET", "/scales/1/2/..", 400, ""},
        {"GET", "/%2e%2e/etc/passwd", 400, ""},
        {"GET", "/api/status\\..", 400, ""},
        {"GET", "api/status", 400, ""},
        {"GET", "/" + QByteArray(10 * 1024, 'a'), 400, ""},
        {"GET", "/?" + QByteArray(10 * 1024, 'a'), 400, ""},
        // no such page
        {"GET", "/index.html", 404, ""},
        {"GET", "/favicon.ico", 404, ""},
        {"GET", "/api", 404, ""},
        {"GET", "/api/scales/1/2", 404, ""},
        {"GET", "/api/scales/1/2/history/3", 404, ""},
        {"GET", "/scales/1", 404, ""},
        {"GET", "/scales/1/2/3", 404, ""},
        // nothing writes
        {"POST", "/api/status", 405, ""},
        {"DELETE", "/scales/1/2", 405, ""},
    };
    for (const Case& c : cases) {
        RecordingPages pages;
        WebRoutes routes(&pages, WebAccess());
        // The empty third argument is the Authorization header, which an open WebAccess does not
        // ask for.
        const WebResponse r = routes.handle(c.method, c.target, QByteArray());
        // The target is cut to 80 bytes so the 10 KB cases do not flood the output.
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target.left(80).constData();
        EXPECT_EQ(pages.calls.join(","), QString(c.call)) << c.target.left(80).constData();
    }
}

TEST(WebRoutesTest, ContentTypesAndTheDatabaseAnswers) {
    RecordingPages pages;
    WebRoutes routes(&pages, WebAccess());
    // API routes answer JSON, pages answer UTF-8 HTML, and the body is the page's own body.
    EXPECT_EQ(routes.handle("GET", "/api/status", {}).contentType, QByteArray("application/json"));
    EXPECT_EQ(routes.handle("GET", "/", {}).contentType, QByteArray("text/html; charset=utf-8"));
    EXPECT_EQ(routes.handle("GET", "/", {}).body, QByteArray("dashboard"));

    // A valid route whose page reports NotFound still answers 404.
    pages.outcome = StatusPages::Outcome::NotFound;
    EXPECT_EQ(routes.handle("GET", "/scales/9/9", {}).status, 404);

    // Unavailable becomes 503 with a fixed text plus the page's error, and that error is
    // HTML-escaped.
    pages.outcome = StatusPages::Outcome::Unavailable;
    pages.error = "Veritabanına bağlanılamadı (<sunucu>:/a.gdb)";
    const WebResponse r = routes.handle("GET", "/api/status", {});
    EXPECT_EQ(r.status, 503);
    EXPECT_TRUE(r.body.contains("Veritabanına ulaşılamıyor")) << r.body.constData();
    EXPECT_TRUE(r.body.contains("&lt;sunucu&gt;")) << r.body.constData();
    EXPECT_FALSE(r.body.contains("<sunucu>"));
}

TEST(WebRoutesTest, PasswordAsksEveryRequestForBasicAuthentication) {
    RecordingPages pages;
    WebRoutes routes(&pages, WebAccess("merkez", WebAccess::hashPassword("dogru-parola", 1000)));
    // Wrong credentials give 401 even for malformed or unknown targets, so access is checked
    // before the path is parsed. The answer carries exactly one header, the Basic challenge.
    for (const QByteArray target :
         {QByteArray("/"), QByteArray("/api/status"), QByteArray("/../etc"), QByteArray("/yok")}) {
        const WebResponse refused = routes.handle("GET", target, basic("merkez:yanlis"));
        EXPECT_EQ(refused.status, 401) << target.constData();
        ASSERT_EQ(refused.headers.size(), 1);
        EXPECT_EQ(refused.headers[0].first, QByteArray("WWW-Authenticate"));
        EXPECT_TRUE(refused.headers[0].second.startsWith("Basic realm="));
    }
    // No refused request reached a page.
    EXPECT_TRUE(pages.calls.isEmpty());
    EXPECT_EQ(routes.handle("GET", "/api/status", basic("merkez:dogru-parola")).status, 200);
    // Once access is granted, the malformed path gets its usual 400 without calling a page, so
    // only the status call is recorded.
    EXPECT_EQ(routes.handle("GET", "/../etc", basic("merkez:dogru-parola")).status, 400);
    EXPECT_EQ(pages.calls, QStringList{"status"});
}

// Every stored text contains %1 or %2 markers, which QString::arg would substitute if the page
// were built by chaining arg calls. The page must print each of them literally.
TEST(DashboardPageTest, StoredTextsWithPercentSignsAreShownAsTheyAre) {
    status::ScaleStatus s;
    s.id.branch = 4;
    s.id.department = 2;
    s.id.group = 7;
    s.id.machine = 9;
    s.description = "Reyon %1 %2";
    s.lastError = "hata %1";
    s.lastResult = status::LastResult::Failed;
    status::Attempt a;
    a.scale = s.id;
    a.at = QDateTime(QDate(2026, 12, 14), QTime(10, 0), Qt::UTC);
    a.ok = false;
    a.error = "bağlantı %2 koptu %1";
    a.operation = "plu%1";
    const QString page = webpages::scale(s, "Merkez %1 şubesi %9", {a}, {}, QDateTime(),
                                         QDateTime::currentDateTime());
    // Department 2 is shown as "departman 3", so the department number is shown one higher than
    // stored.
    EXPECT_TRUE(page.contains("Şube 4 – Merkez %1 şubesi %9, departman 3")) << page.toStdString();
    EXPECT_TRUE(page.contains("Reyon %1 %2"));
    EXPECT_TRUE(page.contains("bağlantı %2 koptu %1"));
    EXPECT_TRUE(page.contains("plu%1"));
    // The heading counts the attempts passed in, one here.
    EXPECT_TRUE(page.contains("Son 1 deneme"));
    EXPECT_FALSE(page.contains("?before="));  // nothing older

    // The dashboard takes the statuses, the branch names keyed by branch number, and a time.
    const QString dashboard = webpages::dashboard({s}, {{4, "Merkez %1 şubesi"}}, QDateTime());
    EXPECT_TRUE(dashboard.contains("Şube 4 – Merkez %1 şubesi")) << dashboard.toStdString();

    // A page with older attempts links to them with the time of its oldest.
    StatusPages::HistoryPage p;
    // With limit 1 and the oldest time a.at passed as the cursor, the page links onward. It uses
    // before set to that time and the same limit, with & written as &amp; in the HTML.
    p.limit = 1;
    const QString first = webpages::scale(s, "x", {a}, p, a.at, QDateTime::currentDateTime());
    EXPECT_TRUE(first.contains("/scales/7/9?before=2026-12-14T10:00:00.000Z&amp;limit=1"))
        << first.toStdString();
    // The JSON gives the same cursor as next_before.
    const QByteArray json = webpages::historyJson(s, {a}, a.at);
    EXPECT_TRUE(json.contains("\"next_before\":\"2026-12-14T10:00:00.000Z\"")) << json.constData();
}

}  // namespace
