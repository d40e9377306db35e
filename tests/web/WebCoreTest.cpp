// The status server's pieces without a database: listening address, access, escaping, routes.
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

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
            EXPECT_TRUE(error.contains(c.text)) << error.toStdString();
        }
    }
}

TEST(HtmlTextTest, EscapesEverythingThatEndsAnElementOrAttribute) {
    EXPECT_EQ(htmlEscape("<script>alert(\"x\")</script> & 'y' Şube"),
              QString("&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt; &amp; &#39;y&#39; Şube"));
    EXPECT_EQ(htmlEscape("&amp;"), QString("&amp;amp;"));
}

TEST(WebAccessTest, HashIsSaltedAndVerifies) {
    const QString a = WebAccess::hashPassword("gizli parola", 1000);
    const QString b = WebAccess::hashPassword("gizli parola", 1000);
    EXPECT_NE(a, b);  // a fresh salt each time
    EXPECT_TRUE(a.startsWith("pbkdf2-sha256$1000$"));
    EXPECT_FALSE(a.contains("gizli"));
    EXPECT_TRUE(WebAccess::verifyPassword("gizli parola", a));
    EXPECT_TRUE(WebAccess::verifyPassword("gizli parola", b));
    EXPECT_FALSE(WebAccess::verifyPassword("gizli parolA", a));
    EXPECT_FALSE(WebAccess::verifyPassword("", a));
    EXPECT_FALSE(WebAccess::verifyPassword("gizli parola", "gizli parola"));
    EXPECT_FALSE(WebAccess::verifyPassword("gizli parola", "pbkdf2-sha256$0$AAAA$AAAA"));
    // The default derivation is the slow one.
    EXPECT_TRUE(WebAccess::hashPassword("x").startsWith("pbkdf2-sha256$100000$"));
}

QByteArray basic(const QByteArray& userColonPassword) {
    return "Basic " + userColonPassword.toBase64();
}

TEST(WebAccessTest, BasicAuthorizationAcceptedOnlyForUserAndPassword) {
    WebAccess open;
    EXPECT_TRUE(open.allows(QByteArray()));

    WebAccess access("merkez", WebAccess::hashPassword("Parola:ş1", 1000));
    EXPECT_TRUE(access.allows(basic("merkez:Parola:ş1")));
    EXPECT_TRUE(access.allows(basic("merkez:Parola:ş1")));  // remembered
    EXPECT_FALSE(access.allows(QByteArray()));
    EXPECT_FALSE(access.allows(basic("merkez:Parola:s1")));
    EXPECT_FALSE(access.allows(basic("Merkez:Parola:ş1")));
    EXPECT_FALSE(access.allows(basic("merkezParola")));
    EXPECT_FALSE(access.allows("Basic %%%%"));
    EXPECT_FALSE(access.allows("Bearer " + QByteArray("merkez:Parola:ş1").toBase64()));
}

TEST(WebAccessTest, WritesWebSectionAndKeepsTheRestOfTheFile) {
    QTemporaryDir dir;
    const QString ini = dir.filePath("Tarvik.ini");
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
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
    ASSERT_TRUE(WebAccess::writeToIni(other, "a", "h$1$2$3", nullptr));
    QFile o(other);
    ASSERT_TRUE(o.open(QIODevice::ReadOnly));
    EXPECT_EQ(o.readAll(), QByteArray("[Web]\nUser=a\nPasswordHash=h$1$2$3\n"));

    QSettings back(ini, QSettings::IniFormat);
    EXPECT_EQ(back.value("Web/PasswordHash").toString(), QString("pbkdf2-sha256$5$c2FsdA==$a2V5"));
    EXPECT_EQ(back.value("Database/Server").toString(), QString("merkez.example"));
}

// Pages that record what the routes asked for.
class RecordingPages : public StatusPages {
public:
    QStringList calls;
    Outcome outcome = Outcome::Ok;
    QString error;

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

TEST(WebRoutesTest, StrictPathsGive400Or404AndReachNoPage) {
    struct Case {
        const char* method;
        QByteArray target;
        int status;
        const char* call;  // the page asked for, "" for none
    };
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
        const WebResponse r = routes.handle(c.method, c.target, QByteArray());
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.target.left(80).constData();
        EXPECT_EQ(pages.calls.join(","), QString(c.call)) << c.target.left(80).constData();
    }
}

TEST(WebRoutesTest, ContentTypesAndTheDatabaseAnswers) {
    RecordingPages pages;
    WebRoutes routes(&pages, WebAccess());
    EXPECT_EQ(routes.handle("GET", "/api/status", {}).contentType, QByteArray("application/json"));
    EXPECT_EQ(routes.handle("GET", "/", {}).contentType, QByteArray("text/html; charset=utf-8"));
    EXPECT_EQ(routes.handle("GET", "/", {}).body, QByteArray("dashboard"));

    pages.outcome = StatusPages::Outcome::NotFound;
    EXPECT_EQ(routes.handle("GET", "/scales/9/9", {}).status, 404);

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
    for (const QByteArray target :
         {QByteArray("/"), QByteArray("/api/status"), QByteArray("/../etc"), QByteArray("/yok")}) {
        const WebResponse refused = routes.handle("GET", target, basic("merkez:yanlis"));
        EXPECT_EQ(refused.status, 401) << target.constData();
        ASSERT_EQ(refused.headers.size(), 1);
        EXPECT_EQ(refused.headers[0].first, QByteArray("WWW-Authenticate"));
        EXPECT_TRUE(refused.headers[0].second.startsWith("Basic realm="));
    }
    EXPECT_TRUE(pages.calls.isEmpty());
    EXPECT_EQ(routes.handle("GET", "/api/status", basic("merkez:dogru-parola")).status, 200);
    EXPECT_EQ(routes.handle("GET", "/../etc", basic("merkez:dogru-parola")).status, 400);
    EXPECT_EQ(pages.calls, QStringList{"status"});
}

}  // namespace
