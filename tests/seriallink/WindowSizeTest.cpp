// The serial link program's window on today's screens: it grows, opens as the user left it, and
// nothing is cut at the opening size (also at QT_SCALE_FACTOR=2, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "seriallink/QtSerialLine.h"
#include "seriallink/windows/FormTorvel1.h"
#include "tests/support/WindowChecks.h"
#include "ui/windows/WindowMemory.h"

namespace {

class OlvadoWindowSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        windowmemory::keepOffscreenWindows(true);
    }
    void TearDown() override { windowmemory::keepOffscreenWindows(false); }

    QTemporaryDir settingsDir, dir;
    QtSerialLine port;
    SteadyClock clock;
    Timings timings;
};

}  // namespace

TEST_F(OlvadoWindowSizeTest, GrowsAndShowsEverything) {
    FormTorvel1 w(dir.path(), port, clock, timings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), QSize(384, 215));
    EXPECT_TRUE(windowchecks::resizable(&w));
    // A scale's texts as a run shows them, the DOWNLOAD notice over the window.
    ScaleEntry e;
    e.port = 12;
    e.settings = "57600,N,8,1";
    e.department = 99;
    e.kind = ScaleEntry::AcBc3000;
    e.machine = 16;
    w.showScale(e);
    w.setCountdown(12);
    w.setProgress(1250, 2500);
    QStringList cut = windowchecks::cut(&w);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    w.showDownloadDialog("MANAV TEZGAHI");
    auto* notice = w.findChild<QGroupBox*>("Frame6");
    EXPECT_EQ(notice->y(), 8);
    cut = windowchecks::cut(notice);
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    w.hideDownloadDialog();

    // A larger window: the frames and the progress row widen, the notice stays hidden below.
    const int frameWidth = w.findChild<QGroupBox*>("Frame4")->width();
    auto* bar = w.findChild<QFrame*>("Shape4");
    EXPECT_EQ(bar->width(), 124);  // half of its designed 249 pixels
    w.resize(700, 400);
    QTest::qWait(20);
    EXPECT_GE(w.findChild<QGroupBox*>("Frame4")->width(), frameWidth + 300);
    EXPECT_NEAR(bar->width(), 124 * w.findChild<QGroupBox*>("Frame4")->width() / frameWidth, 2);
    EXPECT_GE(notice->y(), w.height());
    w.showDownloadDialog("KASA 2");
    EXPECT_EQ(notice->y(), 8);
    EXPECT_GE(notice->width(), 600);
}

TEST_F(OlvadoWindowSizeTest, RestartKeepsSizeAndPlace) {
    {
        FormTorvel1 w(dir.path(), port, clock, timings);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.resize(700, 400);
        w.move(40, 30);
        w.close();
    }
    {
        FormTorvel1 w(dir.path(), port, clock, timings);
        EXPECT_EQ(w.size(), QSize(700, 400));
        EXPECT_EQ(w.pos(), QPoint(40, 30));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.move(-5000, 9000);  // a screen that is gone
        w.close();
    }
    FormTorvel1 w(dir.path(), port, clock, timings);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), QSize(700, 400));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w.frameGeometry().center()));
}

// A run on the offscreen platform (the unattended run starts the program so) is no user's
// choice: it leaves the kept size alone.
TEST_F(OlvadoWindowSizeTest, OffscreenRunKeepsNothing) {
    windowmemory::keepOffscreenWindows(false);
    {
        FormTorvel1 w(dir.path(), port, clock, timings);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.resize(700, 400);
        w.close();
    }
    FormTorvel1 w(dir.path(), port, clock, timings);
    EXPECT_EQ(w.size(), QSize(384, 215));
}
