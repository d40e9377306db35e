// The window over a real run: what it shows, and its buttons reaching the flow.
#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "seriallink/windows/FormTorvel1.h"
#include "seriallink/QtSerialLine.h"
#include "seriallink/sim/AcBc3000Sim.h"
#include "seriallink/sim/AstraSim.h"
#include "tests/seriallink/SerialTestUtil.h"
#include "ui/Messages.h"

using namespace serialtest;

namespace {

// Each test gets its own empty folder for the program's files, a real serial line and shortened
// timings, so a whole run finishes within a test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Forget messages from earlier tests and answer Ok to every prompt, so no message box
        // blocks a run and `msg::shown()` holds only this test's texts.
        msg::clearShown();
        msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
        timings.countdownTickMs = 20;
        timings.queryMs = 50;
        timings.pollSliceMs = 5;
    }
    void TearDown() override { msg::clearScript(); }

    // A pseudo-terminal keeps 8 data bits without parity whatever is asked, so tests use N,8.
    void files(const QString& record, const QString& device, const QStringList& commands) {
        // The form reads these three files from the folder: the single scale record, the command
        // lines (CR LF each), and the map that sends COM2, the record's port 2, to the simulator's
        // device.
        ASSERT_TRUE(writeFile(dir.filePath("NETWORK.DEF"), networkDef({record})));
        ASSERT_TRUE(writeFile(dir.filePath("Kora.Cmd"), crlf(commands)));
        ASSERT_TRUE(writeFile(dir.filePath("Olvado.Ports"), crlf({"COM2=" + device})));
    }

    template <typename T>
    T* child(FormTorvel1& w, const char* name) {
        // Records a failure naming the missing child but still returns what it found.
        T* c = w.findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    QTemporaryDir dir;
    QtSerialLine port;
    SteadyClock clock;
    Timings timings;
};

}  // namespace

// A fresh window before any run: neither Command1 nor Command2 is enabled, and Command3 is.
TEST_F(WindowTest, CaptionAndFixedTexts) {
    FormTorvel1 w(dir.path(), port, clock, timings);
    EXPECT_EQ(w.windowTitle(), "Ishida AC/BC3000-Astra serisi haberleşme arabirimi");
    EXPECT_EQ(w.size(), QSize(384, 215));
    EXPECT_EQ(child<QGroupBox>(w, "Frame1")->title(), "Haberleşme parametreleri");
    EXPECT_EQ(child<QGroupBox>(w, "Frame2")->title(), "Dept./Mach.");
    EXPECT_EQ(child<QGroupBox>(w, "Frame6")->title(), "  Dikkat !!! ");
    EXPECT_EQ(child<QLabel>(w, "Label11")->text(), "       Dosyadan yükleniyor...");
    EXPECT_EQ(child<QPushButton>(w, "Command4")->text(), "&Iptal");
    EXPECT_FALSE(child<QPushButton>(w, "Command1")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "Command2")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(w, "Command3")->isEnabled());
    // The DOWNLOAD dialog waits below the visible area.
    EXPECT_GE(child<QGroupBox>(w, "Frame6")->y(), w.height());
}

TEST_F(WindowTest, ScaleAndProgressShown) {
    AcBc3000Sim scale;
    scale.start();
    files(networkRecord(1, "AC/BC", 2, 4, "19200,N,8,2"), scale.device(),
          {Apl().line(), Apl().line()});
    FormTorvel1 w(dir.path(), port, clock, timings);
    w.show();
    // `Form_Activate` runs the whole transfer before it returns, 0 on success; on failure the
    // shown messages explain why.
    EXPECT_EQ(w.Form_Activate(), 0) << msg::shown().join("|").toStdString();
    EXPECT_EQ(child<QLabel>(w, "Label3")->text(), "COM2:");
    EXPECT_EQ(child<QLabel>(w, "Label4")->text(), "19200,N,8,2");
    EXPECT_EQ(child<QLabel>(w, "Label5")->text(), "1");
    EXPECT_EQ(child<QLabel>(w, "Label10")->text(), "4");
    EXPECT_EQ(child<QLabel>(w, "Label9")->text(), "Ac/Bc3000");
    // Both APL lines were sent, as the simulator's two bodies confirm.
    EXPECT_EQ(child<QLabel>(w, "Label13")->text(), " 2/ 2");
    EXPECT_FALSE(child<QLabel>(w, "Label11")->isVisible());
    EXPECT_EQ(scale.bodies().size(), 2);
}

TEST_F(WindowTest, PauseButtonCountsDown) {
    AcBc3000Sim scale;
    // Every frame is acknowledged (0x06) only after 40 ms, so six lines keep the run going long
    // enough for the 60 ms timer to fire in the middle of it.
    scale.setFrameReply([](int, const QByteArray&) {
        QThread::msleep(40);
        return QByteArray(1, '\x06');
    });
    scale.start();
    files(networkRecord(1, "AC/BC", 2, 1), scale.device(), QStringList(6, Apl().line()));
    FormTorvel1 w(dir.path(), port, clock, timings);
    w.show();
    bool playEnabled = false;
    QString countdown;
    // The timer fires inside the event loop of the running transfer: Command2 pauses it, and the
    // state right after the click is kept for the checks below.
    QTimer::singleShot(60, &w, [&] {
        child<QPushButton>(w, "Command2")->click();
        playEnabled = child<QPushButton>(w, "Command1")->isEnabled();
        countdown = child<QLabel>(w, "Label12")->text();
    });
    EXPECT_EQ(w.Form_Activate(), 0);
    EXPECT_TRUE(playEnabled);
    EXPECT_EQ(countdown, "12 sn");
    // Once the run is over the countdown is hidden and Command1 is disabled again; all six bodies
    // still arrived, so the pause only delayed them.
    EXPECT_TRUE(child<QLabel>(w, "Label12")->isHidden());
    EXPECT_FALSE(child<QPushButton>(w, "Command1")->isEnabled());
    EXPECT_EQ(scale.bodies().size(), 6);
}

TEST_F(WindowTest, DownloadDialogAndCancel) {
    AstraSim scale;
    // The Astra simulator never answers, so the transfer waits and shows the DOWNLOAD dialog; at
    // 150 ms the timer reads the dialog and presses Command4.
    scale.setReply([](int, const QByteArray&) { return std::optional<QByteArray>(); });
    scale.start();
    files(networkRecord(2, "Astra", 2, 3, "9600,N,8,1", "Kasa 2"), scale.device(), {Apl().line()});
    FormTorvel1 w(dir.path(), port, clock, timings);
    w.show();
    int dialogTop = -1;
    QString description;
    QTimer::singleShot(150, &w, [&] {
        dialogTop = child<QGroupBox>(w, "Frame6")->y();
        description = child<QLabel>(w, "Label18")->text();
        child<QPushButton>(w, "Command4")->click();
    });
    // Cancelling ends the run with 1 and error code 999, and shows no message box.
    EXPECT_EQ(w.Form_Activate(), 1);
    EXPECT_EQ(dialogTop, 8);
    EXPECT_EQ(description, "KASA 2");
    EXPECT_GE(child<QGroupBox>(w, "Frame6")->y(), w.height());
    EXPECT_EQ(w.flow().state().errorCode, 999);
    EXPECT_TRUE(msg::shown().isEmpty());
}
