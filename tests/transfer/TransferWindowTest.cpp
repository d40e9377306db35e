// The Qt window mirrors what the transfer shows (offscreen platform).
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTemporaryDir>

#include "tests/transfer/TransferTestSupport.h"
#include "transfer/TTrnAstraXT.h"
#include "transfer/windows/TransferWindow.h"
#include "ui/Messages.h"

TEST(TransferWindowTest, ErrorBoxGaugeAndCaption) {
    QTemporaryDir home;
    qputenv("TARVIK_HOME", home.path().toLocal8Bit());
    TransferWindow w;
    FastClock clock;
    TTrnAstraXT t(KoraContext{}, {}, &w, &clock);
    w.attach(&t);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("AstraXT serisi terazilere bilgi gönderimi "));
    EXPECT_TRUE(w.GroupBoxErr->isHidden());
    EXPECT_EQ(w.StWork->text(), QStringLiteral("0"));
    const int before = w.height();
    t.ShowError(QStringLiteral("ilk"), true);
    t.ShowError(QStringLiteral("ikinci"), false);
    EXPECT_FALSE(w.GroupBoxErr->isHidden());
    EXPECT_EQ(w.GroupBoxErr->height(), 110);
    EXPECT_EQ(w.height(), before + 115);
    EXPECT_EQ(w.height(), TransferWindow::kInitialHeight + 115);
    EXPECT_EQ(w.ErrMemo->toPlainText(), QStringLiteral("ilk\nikinci"));
    w.setGauge(10, TransferView::GaugeColor::Purple);
    w.setProgress(4);
    EXPECT_EQ(w.ProgBar->value(), 4);
    EXPECT_TRUE(w.ProgBar->styleSheet().contains("purple"));
    w.setMessage(QStringLiteral("Terazi PLU bilgilerini alıyor !"),
                 TransferView::MessageColor::Red);
    EXPECT_TRUE(w.StMesaj->styleSheet().contains("red"));
    msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
    msg::clearShown();
    w.close();  // the user closes: the transfer stops and reports the failure
    EXPECT_TRUE(t.Closing);
    EXPECT_EQ(msg::shown(), QStringList{"Bilgi gönderilemeyen terazi(ler) var ."});
    t.Close();  // the run's own close does not repeat the box
    EXPECT_EQ(msg::shown().size(), 1);
    msg::clearScript();
}

// The scales served at the same time show a row each: hidden until a branch has them, then the
// scale, its records sent of those to send and its state, updated in place.
TEST(TransferWindowTest, ScaleGridShowsARowPerScale) {
    TransferWindow w;
    w.show();
    QTableWidget* grid = w.findChild<QTableWidget*>("ScaleGrid");
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->isHidden());
    w.setScaleLines(
        {{"127.0.0.11 Manav", 0, 500, "bekliyor"}, {"127.0.0.12 Kasap", 0, 500, "bekliyor"}});
    EXPECT_FALSE(grid->isHidden());
    ASSERT_EQ(grid->rowCount(), 2);
    w.setScaleLine(0, {"127.0.0.11 Manav", 250, 500, "gönderiliyor"});
    w.setScaleLine(1, {"127.0.0.12 Kasap", 0, 500, "gönderilemedi: teraziye ulaşılamıyor !"});
    const QStringList row0 = {grid->item(0, 0)->text(), grid->item(0, 1)->text(),
                              grid->item(0, 2)->text()};
    EXPECT_EQ(row0, (QStringList{"127.0.0.11 Manav", "250 / 500", "gönderiliyor"}));
    EXPECT_EQ(grid->item(1, 2)->text(), "gönderilemedi: teraziye ulaşılamıyor !");
    EXPECT_EQ(w.scaleLines()[0].sent, 250);
}
