// The administration program's main window and its list windows on today's screens: they grow,
// the main window opens as the user left it, and nothing is cut at the opening size (also at
// QT_SCALE_FACTOR=2, see CMakeLists.txt).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "admin/windows/TFormImportPar.h"
#include "admin/windows/TFormSisPar.h"
#include "admin/windows/TFormSube.h"
#include "admin/windows/TFormUpdVersion.h"
#include "tests/admin/AdminTestSupport.h"
#include "tests/support/WindowChecks.h"
#include "ui/windows/WindowMemory.h"

namespace {

// Fixture that points user-scope QSettings, in both native and INI format, at a per-test temporary
// folder. Remembered window geometry therefore starts empty in every test and never touches the
// user's own settings.
class AdminWindowSizeTest : public AdminWindowTest {
protected:
    void SetUp() override {
        AdminWindowTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        // Switched back off in TearDown so the setting does not carry into other test suites.
        windowmemory::keepOffscreenWindows(true);
        // Seeds one row each in VARPARAM, SUBETANIM and NETPARAM before any test opens the form.
        ASSERT_TRUE(db.exec({"INSERT INTO VARPARAM (MULTIFILEMODE) VALUES (0)",
                             "INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, "
                             "'Merkez şube', '/srv/magaza/in/SUBE1.TXT')",
                             "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) "
                             "VALUES (0, 0, 0, 0, 3)"}));
    }
    void TearDown() override {
        windowmemory::keepOffscreenWindows(false);
        AdminWindowTest::TearDown();
    }
    // Waits until the window is exposed so its size and position are final before a test reads
    // them.
    void showForm() {
        open();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    QTemporaryDir settingsDir;
};

}  // namespace

// The opening width must be at least 542 pixels. After growing to 1200x850, the TerGrupTV table
// must take most of the space: more than 900 wide and more than 600 high.
TEST_F(AdminWindowSizeTest, MainWindowGrowsAndShowsEverything) {
    showForm();
    const QSize opening = form->size();
    EXPECT_GE(opening.width(), 542);
    EXPECT_TRUE(windowchecks::resizable(form.get()));
    QStringList cut = windowchecks::cut(form.get());
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
    form->resize(1200, 850);
    // Lets the event loop handle the resize and relayout before the sizes are read.
    QTest::qWait(20);
    EXPECT_EQ(form->size(), QSize(1200, 850));
    EXPECT_GT(form->TerGrupTV->height(), 600);
    EXPECT_GT(form->TerGrupTV->width(), 900);
}

// First round: the size and place stored on close come back on the next show. Second round: a
// place far off any screen is not restored as is. The size still returns, but the frame's centre
// must lie in the primary screen's available area.
TEST_F(AdminWindowSizeTest, RestartKeepsSizeAndPlace) {
    showForm();
    form->resize(1200, 850);
    form->move(40, 30);
    form->close();
    // Destroying the window means the next showForm builds a new one that can only learn the old
    // geometry from the settings.
    form.reset();
    showForm();
    EXPECT_EQ(form->size(), QSize(1200, 850));
    EXPECT_EQ(form->pos(), QPoint(40, 30));
    form->move(6000, -3000);  // a screen that is gone
    form->close();
    form.reset();
    showForm();
    EXPECT_EQ(form->size(), QSize(1200, 850));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(form->frameGeometry().center()));
}

// The windows with lists: the import settings, branches, system parameters and version update.
TEST_F(AdminWindowSizeTest, ListWindowsGrowAndShowEverything) {
    open();
    TKoraDM& dm = *form->context().KoraDM;
    QStringList cut, fixed;
    // Collects failures instead of asserting, so one run names every fixed-size window and every
    // cut-off control, each prefixed with its class name.
    auto check = [&](QWidget& d) {
        d.show();
        QTest::qWaitForWindowExposed(&d);
        const QString what = d.metaObject()->className();
        if (!windowchecks::resizable(&d)) fixed << what;
        for (const QString& line : windowchecks::cut(&d)) cut << what + ": " + line;
        d.close();
    };
    {
        // Each dialog lives in its own block, so it is destroyed before the next one is built.
        TFormImportPar d(dm, form.get());
        check(d);
    }
    {
        TFormSube d(dm, form.get());
        check(d);
    }
    // One dialog per page, so the controls of each page are checked at the opening size.
    for (int page : {TFormSisPar::PageProgram, TFormSisPar::PageMagaza, TFormSisPar::PageDepartman,
                     TFormSisPar::PageMesaj, TFormSisPar::PageFont}) {
        TFormSisPar d(dm, page, form.get());
        check(d);
    }
    {
        TFormUpdVersion d(dm, form.get());
        check(d);
    }
    EXPECT_TRUE(fixed.isEmpty()) << fixed.join(", ").toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
}
