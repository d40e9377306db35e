// The scale program's main window and its list windows on today's screens: they grow, they open
// as the user left them, and nothing is cut at the opening size (also at QT_SCALE_FACTOR=2, see
// CMakeLists.txt).
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "data/TKoraDM.h"
#include "scale/windows/TFormTusEditor.h"
#include "scale/windows/TFrmScaleMain.h"
#include "scale/windows/TPluListView.h"
#include "scale/windows/TSatRaporFrm.h"
#include "scale/windows/TScaleStatusView.h"
#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/WindowChecks.h"
#include "ui/Messages.h"
#include "ui/windows/WindowMemory.h"

namespace {

class WindowSizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        ASSERT_TRUE(settingsDir.isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());
        windowmemory::keepOffscreenWindows(true);
        qputenv("TARVIK_HOME", db.dir().toLocal8Bit());
        ASSERT_TRUE(db.exec({
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (0, 0, 0, "
            "0, 3)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
            "DESCRIPTION) VALUES (0, 0, 0, 1, 3, '127.0.24.51', 50021, 5, 'Manav tezgahı')",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, TIMEOUT, "
            "DESCRIPTION) VALUES (0, 0, 0, 2, 3, '127.0.24.52', 50021, 5, 'Şarküteri')",
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, PRICE) VALUES (1, 1, 12, "
            "'Kuzu incik', 45990)",
        }));
        status::Attempt failed;
        failed.scale = {0, 0, 0, 2};
        failed.at = QDateTime::currentDateTimeUtc().addSecs(-60);
        failed.operation = "plu";
        failed.by = "auto";
        failed.toSend = 2500;
        failed.acked = 113;
        failed.error = "127.0.24.52 teraziye ulaşılamıyor ! Bağlantı zaman aşımına uğradı (5 sn)";
        QString error;
        {
            QSqlDatabase d = status::openConnection("size-test", db.path(), db.settings(), &error);
            ASSERT_TRUE(d.isOpen()) << error.toStdString();
            ASSERT_TRUE(status::writeAttempts(d, {failed}, 90, &error)) << error.toStdString();
        }
        status::closeConnection("size-test");
    }
    void TearDown() override {
        windowmemory::keepOffscreenWindows(false);
        msg::clearScript();
        qunsetenv("TARVIK_HOME");
    }
    static QList<int> widths(const QHeaderView* h) {
        QList<int> out;
        for (int i = 0; i < h->count(); ++i) out << h->sectionSize(i);
        return out;
    }
    static QStringList cutIn(QWidget* w, const char* what) {
        QStringList out;
        for (const QString& line : windowchecks::cut(w)) out << QString(what) + ": " + line;
        return out;
    }

    TempDatabase db;
    QTemporaryDir settingsDir;
};

}  // namespace

TEST_F(WindowSizeTest, MainWindowOpensAtItsSizeAndGrows) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), QSize(800, 560));
    // On a screen of twice the density the same layout, at twice the pixels.
    bool scaled = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&scaled);
    EXPECT_DOUBLE_EQ(w.devicePixelRatioF(), scaled ? factor : 1.0);
    EXPECT_TRUE(windowchecks::resizable(&w));
    w.resize(1200, 850);
    QTest::qWait(20);
    EXPECT_EQ(w.size(), QSize(1200, 850));
    // The list gets the room: wider and taller than at the opening size.
    EXPECT_GT(w.pluList()->grid()->viewport()->width(), 1000);
    EXPECT_GT(w.pluList()->grid()->viewport()->height(), 600);
}

// The user's size, place, splitter and column widths come back after a restart.
TEST_F(WindowSizeTest, RestartKeepsSizePlaceSplitterAndColumns) {
    QList<int> splitter, columns;
    {
        TFrmScaleMain w;
        ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        w.resize(1200, 850);
        w.move(40, 30);
        w.action("ATeraziDurum")->trigger();
        QSplitter* s = w.statusView()->splitter();
        s->setSizes({200, 500});
        splitter = s->sizes();
        w.action("APLUEkran")->trigger();
        QHeaderView* h = w.pluList()->grid()->horizontalHeader();
        h->resizeSection(3, 333);
        h->resizeSection(7, 121);
        columns = widths(h);
        w.close();
    }
    EXPECT_TRUE(QFile::exists(settingsDir.filePath("Tarvik/TarvikScale.conf")));
    TFrmScaleMain again;
    ASSERT_FALSE(again.failed());
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.size(), QSize(1200, 850));
    EXPECT_EQ(again.pos(), QPoint(40, 30));
    again.action("ATeraziDurum")->trigger();
    QTest::qWait(20);
    EXPECT_EQ(again.statusView()->splitter()->sizes(), splitter);
    again.action("APLUEkran")->trigger();
    EXPECT_EQ(widths(again.pluList()->grid()->horizontalHeader()), columns);
}

// A place left on a screen that is gone is not used: the window opens centred, at the size kept.
TEST_F(WindowSizeTest, PlaceOffEveryScreenIsIgnored) {
    {
        QSettings s("Tarvik", "TarvikScale");
        s.setValue("TFrmScaleMain/size", QSize(900, 640));
        s.setValue("TFrmScaleMain/pos", QPoint(5000, 4000));
    }
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.size(), QSize(900, 640));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w.frameGeometry().center())) << w.pos().x() << "," << w.pos().y();
    // A kept place on the screen is used.
    w.move(10, 20);
    w.close();
    TFrmScaleMain again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.pos(), QPoint(10, 20));
}

// At the opening size every view shows its controls and column headings whole, the status bar
// its whole link; the status view's columns fit their contents and the error text takes the
// rest; the tree's marks and the view show one reading.
TEST_F(WindowSizeTest, NothingCutAtTheOpeningSize) {
    TFrmScaleMain w;
    ASSERT_FALSE(w.failed()) << w.failureMessage().toStdString();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    ASSERT_EQ(w.size(), QSize(800, 560));
    QStringList cut;
    auto view = [&](const char* action, const char* what) {
        w.action(action)->trigger();
        QTest::qWait(20);
        cut << cutIn(&w, what);
    };
    view("APLUEkran", "PLU list");
    view("APLUEdit", "PLU editor");
    view("APLUEkran", "PLU list");
    view("AMsgTan", "messages");
    view("ALogPreview", "log view");
    view("ATeraziDurum", "status view");
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();

    // The status view: contents-wide columns, the error text over the rest of the width.
    QTableWidget* g = w.statusView()->scaleTable();
    ASSERT_EQ(g->rowCount(), 2);
    QHeaderView* h = g->horizontalHeader();
    int total = 0;
    for (int i = 0; i < h->count(); ++i) total += h->sectionSize(i);
    const int last = h->count() - 1;
    EXPECT_GE(total, g->viewport()->width());
    EXPECT_GE(h->sectionSize(last), h->sectionSizeHint(last));
    for (int i = 0; i < last; ++i)
        EXPECT_GE(h->sectionSize(i), static_cast<QAbstractItemView*>(g)->sizeHintForColumn(i)) << i;
    EXPECT_EQ(g->item(1, last)->toolTip(), g->item(1, last)->text());
    // The history pane follows the splitter.
    const int before = w.statusView()->historyTable()->height();
    QSplitter* s = w.statusView()->splitter();
    s->setSizes({s->sizes()[0] - 80, s->sizes()[1] + 80});
    QTest::qWait(20);
    EXPECT_GT(w.statusView()->historyTable()->height(), before + 60);
    // The tree and the view after one reading.
    QTreeWidgetItem* failed = w.tree()->topLevelItem(0)->child(1);
    ASSERT_NE(failed, nullptr);
    EXPECT_EQ(failed->data(0, Qt::UserRole + 2).toString(),
              status::resultName(w.statusView()->scales()[1].lastResult));
    EXPECT_EQ(failed->toolTip(0), TScaleStatusView::markText(w.statusView()->scales()[1]));
    EXPECT_EQ(g->item(1, 8)->text(), "başarısız");
    // The mark is drawn at the screen's density: sharp at twice the pixels.
    const QPixmap mark = failed->icon(0).pixmap(QSize(16, 16), w.devicePixelRatioF());
    EXPECT_EQ(mark.width(), qRound(16 * w.devicePixelRatioF()));

    // A wider window gives the error text the room.
    const int errorWidth = h->sectionSize(last);
    w.resize(1200, 850);
    QTest::qWait(20);
    EXPECT_GE(h->sectionSize(last), errorWidth + 350);
}

// The lists opened from the main window: the report and the key editors grow with the window
// and show their controls whole at the size they open with.
TEST_F(WindowSizeTest, ListWindowsGrowAndShowEverything) {
    auto dm = db.openModule();
    ASSERT_TRUE(dm);
    KoraContext ctx;
    ctx.KoraDM = dm.get();
    QStringList cut;
    QStringList fixed;
    auto check = [&](QWidget& d, const QString& what) {
        d.show();
        QTest::qWaitForWindowExposed(&d);
        if (!windowchecks::resizable(&d)) fixed << what;
        cut << cutIn(&d, what.toUtf8().constData());
        d.close();
    };
    {
        TSatRaporFrm report(*dm, db.dir());
        check(report, "TSatRaporFrm");
    }
    for (auto [family, makTipi] : {std::pair{keys::Family::AcBc3000, 4},
                                   {keys::Family::Ac4000, 0},
                                   {keys::Family::Bc4000, 1},
                                   {keys::Family::Astra, 3},
                                   {keys::Family::AClas, 6}}) {
        TFormTusEditor e(ctx, family, 0, 1, makTipi);
        check(e, e.objectName());
    }
    EXPECT_TRUE(fixed.isEmpty()) << fixed.join(", ").toStdString();
    EXPECT_TRUE(cut.isEmpty()) << cut.join("\n").toStdString();
}
