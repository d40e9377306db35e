// The dashboard as a browser renders it: Debian's headless Chromium loads the page from a running
// tarvik-web, its DOM is read back and a phone-sized screenshot is taken.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "tests/support/TempDatabase.h"
#include "tests/web/StatusFixture.h"
#include "tests/web/WebProgram.h"

namespace {

QString chromium() {
    for (const char* name : {"chromium", "chromium-browser"}) {
        const QString p = QStandardPaths::findExecutable(name);
        if (!p.isEmpty()) return p;
    }
    return QString();
}

// Runs the browser headless on `url` with `extra` arguments; its standard output.
QByteArray browse(const QString& browser, const QString& profile, const QStringList& extra,
                  const QString& url, int* exitCode) {
    QProcess p;
    // No sandbox: tests may run as root, where Chromium refuses its sandbox.
    QStringList args = {"--headless",     "--no-sandbox",         "--disable-gpu",
                        "--no-first-run", "--disable-extensions", "--user-data-dir=" + profile};
    args << extra << url;
    p.start(browser, args);
    if (!p.waitForFinished(120000)) p.kill();
    *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

TEST(WebBrowser, DashboardInChromiumListsTheFailedScaleFirstWithItsError) {
    const QString browser = chromium();
    if (browser.isEmpty()) GTEST_SKIP() << "chromium is not installed";
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    webfixture::fill(db, QDateTime::currentDateTimeUtc());
    webfixture::writeIni(db.dir());
    WebProgram web;
    ASSERT_TRUE(web.start(db.dir())) << web.errors.toStdString();
    const QString url = QString("http://127.0.0.1:%1/").arg(web.port);

    QTemporaryDir profile;
    int code = -1;
    const QString dom =
        QString::fromUtf8(browse(browser, profile.path(), {"--dump-dom"}, url, &code));
    ASSERT_EQ(code, 0) << dom.toStdString();
    ASSERT_TRUE(dom.contains("Terazi durumu")) << dom.toStdString();

    // The rows as the browser parsed them: the first one is the failed scale, with its text.
    static const QRegularExpression row("<tr class=\"(\\w+)\">(.*?)</tr>",
                                        QRegularExpression::DotMatchesEverythingOption);
    QStringList classes;
    QStringList texts;
    for (auto it = row.globalMatch(dom); it.hasNext();) {
        const auto m = it.next();
        classes << m.captured(1);
        texts << m.captured(2);
    }
    ASSERT_EQ(classes, (QStringList{"failed", "ok", "failed", "never"})) << dom.toStdString();
    EXPECT_TRUE(texts[0].contains("/scales/1/2"));
    EXPECT_TRUE(texts[0].contains(webfixture::kFailedError)) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains("BAŞARISIZ"));
    // The hostile texts stayed text: no element of theirs in the DOM.
    EXPECT_FALSE(dom.contains("<img")) << dom.toStdString();
    EXPECT_EQ(dom.count("<script"), 0);
    EXPECT_TRUE(dom.contains("&lt;img src=x onerror=alert(1)&gt;"));

    // A phone-sized screenshot: the page renders, its top (the failed scale's red row) in view.
    const QString shot = profile.path() + "/dashboard.png";
    browse(browser, profile.path() + "/2",
           {"--screenshot=" + shot, "--window-size=412,915", "--hide-scrollbars"}, url, &code);
    ASSERT_TRUE(QFileInfo::exists(shot)) << "no screenshot";
    // For a person to look at: TARVIK_WEB_SCREENSHOT=FILE keeps a copy.
    if (!qEnvironmentVariableIsEmpty("TARVIK_WEB_SCREENSHOT")) {
        QFile::remove(qEnvironmentVariable("TARVIK_WEB_SCREENSHOT"));
        QFile::copy(shot, qEnvironmentVariable("TARVIK_WEB_SCREENSHOT"));
    }
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 412);
    // The failed rows' background (#fde8e8) is on the page.
    bool red = false;
    for (int y = 0; y < image.height() && !red; y += 2)
        for (int x = 0; x < image.width() && !red; x += 2)
            red = image.pixel(x, y) == qRgb(0xfd, 0xe8, 0xe8);
    EXPECT_TRUE(red) << "no failed row in view";
}

}  // namespace
