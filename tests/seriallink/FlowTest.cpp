// The flow of the program in this process, against simulated scales on pseudo-terminals, with
// short time limits so that pauses, cancels and bounds run in a fraction of a second.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>

#include "seriallink/AcBcProtocol.h"
#include "seriallink/AstraProtocol.h"
#include "seriallink/ControlChars.h"
#include "seriallink/OlvadoFlow.h"
#include "seriallink/QtSerialLine.h"
#include "seriallink/sim/AcBc3000Sim.h"
#include "seriallink/sim/AstraSim.h"
#include "tests/seriallink/SerialTestUtil.h"
#include "ui/Messages.h"

using namespace serialtest;

namespace {

// A view that records what the flow shows. onRow lets a test press a flow button at a chosen
// progress row, and onDialogEvents fires once, on the third event pass while the download dialog
// is up.
class RecordingView : public OlvadoView {
public:
    std::function<void(int row)> onRow;
    std::function<void()> onDialogEvents;
    QList<int> countdowns;
    QList<bool> ctsLamps;
    bool dialogShown = false;
    int dialogEvents = 0;

    void setProgress(int row, int) override {
        if (onRow) onRow(row);
    }
    void setCountdown(int s) override { countdowns.append(s); }
    void setCtsLamp(bool on) override { ctsLamps.append(on); }
    void showDownloadDialog(const QString&) override { dialogShown = true; }
    void hideDownloadDialog() override { dialogShown = false; }
    void processEvents() override {
        // Counting passes only while the dialog is shown, and firing only at exactly 3 makes the
        // hook run once per run.
        if (dialogShown && onDialogEvents && ++dialogEvents == 3) onDialogEvents();
    }
};

// Short limits so waits end quickly: with countdownTickMs at 20, the twelve-step pause countdown
// passes in about a quarter of a second.
Timings shortTimings() {
    Timings t;
    t.handshakeMs = 500;
    t.frameAckMs = 1000;
    t.reportStartMs = 500;
    t.reportPollMs = 20;
    t.queryMs = 200;
    t.recordMs = 1000;
    t.countdownTickMs = 20;
    t.pollSliceMs = 5;
    return t;
}

class FlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        msg::clearShown();
        // By default every yes/no question is answered No and every other message Ok, so a retry
        // question ends the retries unless a test scripts otherwise.
        msg::setScript([](const QString&, msg::Buttons b) {
            return b == msg::Buttons::YesNo ? msg::Answer::No : msg::Answer::Ok;
        });
    }
    void TearDown() override { msg::clearScript(); }

    // Writes the three files and Olvado.Ports for scales on COM1 and COM3.
    void files(const QStringList& records, const QStringList& commands) {
        ASSERT_TRUE(writeFile(dir.filePath("NETWORK.DEF"), networkDef(records)));
        ASSERT_TRUE(writeFile(dir.filePath("Kora.CMD"), crlf(commands)));
        ASSERT_TRUE(writeFile(dir.filePath("Olvado.Ports"),
                              crlf({"COM1=" + com1.device(), "COM3=" + com3.device()})));
    }

    // Each call builds a fresh flow on a real serial line and a steady clock. flowPtr is set only
    // for the length of the run, so view hooks can press the flow's buttons, and the error code is
    // copied before the flow goes out of scope.
    int run(Timings t = shortTimings()) {
        QtSerialLine port;
        SteadyClock clock;
        OlvadoFlow flow(dir.path(), port, clock, view, t);
        flowPtr = &flow;
        flow.ReadIniFile();
        const int code = flow.RunAllScales();
        errorCode = flow.state().errorCode;
        flowPtr = nullptr;
        return code;
    }

    QTemporaryDir dir;
    AcBc3000Sim com1;
    AstraSim com3;
    RecordingView view;
    OlvadoFlow* flowPtr = nullptr;
    int errorCode = 0;
};

QByteArray pluBody(const Apl& a) {
    return AcBcProtocol::pluBody(a.row(), false, 1);
}

Apl plu(int n) {
    Apl a;
    // The PLU code is zero-padded to six digits, so 1 becomes "000001".
    a.plu = QString("%1").arg(n, 6, 10, QLatin1Char('0'));
    return a;
}

}  // namespace

TEST_F(FlowTest, PauseCountsDownAndGoesOnByItself) {
    com1.start();
    files({networkRecord(1, "AC/BC", 1, 1)}, {plu(1).line(), plu(2).line(), plu(3).line()});
    // Progress for row 2 arrives while the flow is running, so the pause is pressed mid-download.
    view.onRow = [this](int row) {
        if (row == 2) flowPtr->Command2_Click();
    };
    EXPECT_EQ(run(), OlvadoFlow::Delivered);
    // The pause counts down from 12 to 1 and ends with -1, after which all three PLUs are still
    // sent and no message is shown.
    EXPECT_EQ(view.countdowns, QList<int>({12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, -1}));
    EXPECT_EQ(com1.bodies(),
              QList<QByteArray>({pluBody(plu(1)), pluBody(plu(2)), pluBody(plu(3))}));
    EXPECT_TRUE(msg::shown().isEmpty());
    // A pseudo-terminal has no modem lines: the lamp stays dark.
    EXPECT_EQ(view.ctsLamps, QList<bool>({false, false}));
}

TEST_F(FlowTest, StopEndsAtOnce) {
    com1.start();
    files({networkRecord(1, "AC/BC", 1, 1)}, {plu(1).line(), plu(2).line(), plu(3).line()});
    // Progress for row 2 is reported before its frame goes out, so after the stop only the first
    // PLU has reached the scale.
    view.onRow = [this](int row) {
        if (row == 2) flowPtr->Command3_Click();
    };
    EXPECT_EQ(run(), OlvadoFlow::NotDelivered);
    EXPECT_EQ(com1.bodies(), QList<QByteArray>({pluBody(plu(1))}));
    EXPECT_TRUE(msg::shown().isEmpty());
}

TEST_F(FlowTest, HandshakeRetriedOnYes) {
    com1.setHandshakeAnswered(false);
    com1.start();
    files({networkRecord(1, "AC/BC", 1, 1)}, {plu(1).line()});
    // Answering Yes to the retry question and letting the simulator answer from then on turns the
    // second ENQ into a success.
    msg::setScript([this](const QString&, msg::Buttons) {
        com1.setHandshakeAnswered(true);
        return msg::Answer::Yes;
    });
    EXPECT_EQ(run(), OlvadoFlow::Delivered);
    EXPECT_EQ(msg::shown(), QStringList({"Make_AcBc_HandShake : Terazi isteme cevap vermedi.\n"
                                         "El Sıkışmamın tekrar denenmesini ister misiniz?"}));
    EXPECT_EQ(com1.log(), QStringList({"ENQ", "ENQ", "FRAME " + pluBody(plu(1)), "EOT"}));
}

TEST_F(FlowTest, TwoBytesAtOnceAreReadAfterTheWaitAndOnlyTheFirstCounts) {
    // The first frame is answered with ACK plus a stray byte. The flow takes only the ACK, and the
    // next frame reads the stray byte as its answer and fails with 201.
    com1.setFrameReply([](int index, const QByteArray&) {
        return index == 0 ? QByteArray("\x06X") : QByteArray(1, ctl::ACK);
    });
    com1.start();
    files({networkRecord(1, "AC/BC", 1, 1)}, {plu(1).line(), plu(2).line()});
    EXPECT_EQ(run(), OlvadoFlow::NotDelivered);
    // The second frame reads the left-over "X" as its answer.
    EXPECT_EQ(errorCode, 201);
    // Waits until the simulator has logged the second frame, since its log can lag behind the
    // flow's return.
    waitUntil([this] { return com1.log().size() >= 3; });
    EXPECT_EQ(com1.log(),
              QStringList({"ENQ", "FRAME " + pluBody(plu(1)), "FRAME " + pluBody(plu(2))}));
}

TEST_F(FlowTest, ReportThatNeverEndsIsBounded) {
    // The report starts but never ends, and the idle limit of 300 ms bounds the wait for more
    // lines.
    com1.setReport("11", {QByteArray("\x02"
                                     "0012")});
    com1.setReportEnds(false);
    com1.start();
    files({networkRecord(1, "AC/BC", 1, 1)}, {"\"GETTOTALS\",\"PLU\""});
    Timings t = shortTimings();
    t.reportIdleLimitMs = 300;
    EXPECT_EQ(run(t), OlvadoFlow::NotDelivered);
    const QString retry =
        "Make_AcBc_HandShake : Terazi isteme cevap vermedi.\n"
        "El Sıkışmamın tekrar denenmesini ister misiniz?";
    const QString noStart = "Zaman Aşımı : Terazi Rapor Gönderimine Başlamadı";
    // After the unfinished report, each retry of the handshake is refused by the default No
    // answer, and each later attempt fails with the report never starting, three retry questions
    // in all.
    EXPECT_EQ(msg::shown(), QStringList({"Zaman Aşımı : Terazi Rapor Gönderimini Bitirmedi", retry,
                                         noStart, retry, noStart, retry}));
    // OLVADO.RAP keeps the one report line that did arrive, and Olvado.Results records the read as
    // failed.
    EXPECT_EQ(readFile(dir.filePath("OLVADO.RAP")), QByteArray("\r\n0012\r\n"));
    // The scale program's history: the line that came, and a read that did not end well.
    EXPECT_EQ(readFile(dir.filePath("Olvado.Results")),
              QByteArray("1;failed;1;1;Teraziden rapor al\xFDnamad\xFD.\r\n"));
}

TEST_F(FlowTest, CancelEndsTheDownloadWaitWithoutFinalMessage) {
    // The Astra simulator never replies, so the flow stays in its download wait with the dialog
    // shown until the cancel hook presses Command4.
    com3.setReply([](int, const QByteArray&) { return std::optional<QByteArray>(); });
    com3.start();
    files({networkRecord(3, "Astra", 3, 3)}, {plu(1).line(), plu(2).line()});
    view.onDialogEvents = [this] { flowPtr->Command4_Click(); };
    EXPECT_EQ(run(), OlvadoFlow::NotDelivered);
    // Cancel gives code 999 with no final message, hides the dialog, and leaves only the first
    // "1I" query sent.
    EXPECT_EQ(errorCode, 999);
    EXPECT_TRUE(msg::shown().isEmpty());
    EXPECT_FALSE(view.dialogShown);
    EXPECT_EQ(com3.contents(), QList<QByteArray>({"1I"}));
}

TEST_F(FlowTest, UnansweredQueryGivesUpAfterTheHeadlessLimit) {
    com3.setReply([](int, const QByteArray&) { return std::optional<QByteArray>(); });
    com3.start();
    files({networkRecord(3, "Astra", 3, 3)}, {plu(1).line()});
    Timings t = shortTimings();
    // With queries spaced 200 ms apart and a 1000 ms limit, at least five "1I" queries go out
    // before the flow gives up with 501.
    t.queryLimitMs = 1000;
    EXPECT_EQ(run(t), OlvadoFlow::NotDelivered);
    EXPECT_EQ(errorCode, 501);
    EXPECT_EQ(msg::shown(), QStringList({"Program Hata yüzünden sonlandı. Hata Kodu : 501"}));
    const QList<QByteArray> queries = com3.contents();
    EXPECT_GE(queries.size(), 5);
    for (const QByteArray& q : queries) EXPECT_EQ(q, "1I");
}

TEST_F(FlowTest, AstraSwitchesDownloadModes) {
    com3.start();
    // PLU lines are sent after a "1I" query and the preset after "1P", the mode switches back for
    // the next PLU, and the run closes with "1E". The checks show no frame for the GETTOTALS line.
    files({networkRecord(3, "Astra", 3, 3)},
          {plu(1).line(), pduAstra(3, 9, 17), plu(2).line(), "\"GETTOTALS\",\"PLU\""});
    EXPECT_EQ(run(), OlvadoFlow::Delivered);
    const QByteArray preset = AstraProtocol::dataRecord(QByteArray::fromHex("0901000017"));
    EXPECT_EQ(
        com3.contents(),
        QList<QByteArray>(
            {"1I", AstraProtocol::dataRecord(AstraProtocol::pluData(plu(1).row(), 1)), "1P", preset,
             "1I", AstraProtocol::dataRecord(AstraProtocol::pluData(plu(2).row(), 1)), "1E"}));
    EXPECT_EQ(com3.badBcc(), 0);
}

// Each case gives the Astra simulator a reply rule by frame index from 0, so index 1 is the first
// data record after the opening query.
TEST_F(FlowTest, AstraFailuresOfRecords) {
    struct Case {
        const char* what;
        std::function<std::optional<QByteArray>(int, const QByteArray&)> reply;
        QStringList commands;
        int code;
        QStringList messages;
        int frames;
    } cases[] = {
        {"PLU record unanswered",
         [](int i, const QByteArray&) {
             return i == 1 ? std::nullopt : std::optional(AstraSim::accepted());
         },
         {plu(1).line(), plu(2).line()},
         501,
         {"511-ASTRA Sorguya Yanıt Vermedi", "Program Hata yüzünden sonlandı. Hata Kodu : 501"},
         3},
        {"preset refused",
         [](int i, const QByteArray&) {
             return i == 1 ? AstraSim::refused('4') : AstraSim::accepted();
         },
         {pduAstra(3, 1, 5), pduAstra(3, 2, 6)},
         612,
         {"612-ASTRA Sorguya OLUMSUZ Yanıt Verdi Kod :(P-4)",
          "Program Hata yüzünden sonlandı. Hata Kodu : 612"},
         3},
        {"preset unanswered",
         [](int i, const QByteArray&) {
             return i == 1 ? std::nullopt : std::optional(AstraSim::accepted());
         },
         {pduAstra(3, 1, 5)},
         601,
         {"511-ASTRA Sorguya Yanıt Vermedi", "Program Hata yüzünden sonlandı. Hata Kodu : 601"},
         3},
        {"end of transmission refused",
         [](int i, const QByteArray& c) {
             return c == "1E" ? AstraSim::refused('9') : AstraSim::accepted();
         },
         {plu(1).line()},
         0,
         {"504-ASTRA Sorguya (End Of Trans.) OLUMSUZ Yanıt Verdi Kod :(P-9)"},
         3},
    };
    // Each case gets its own simulator on a new pseudo-terminal, so the folder files are rewritten
    // to point COM3 at it and the shown messages are cleared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AstraSim sim;
        sim.setReply(c.reply);
        sim.start();
        msg::clearShown();
        ASSERT_TRUE(
            writeFile(dir.filePath("NETWORK.DEF"), networkDef({networkRecord(3, "Astra", 3, 3)})));
        ASSERT_TRUE(writeFile(dir.filePath("Kora.CMD"), crlf(c.commands)));
        ASSERT_TRUE(writeFile(dir.filePath("Olvado.Ports"), crlf({"COM3=" + sim.device()})));
        EXPECT_EQ(run(), OlvadoFlow::NotDelivered);
        EXPECT_EQ(errorCode, c.code);
        EXPECT_EQ(msg::shown(), c.messages);
        EXPECT_EQ(sim.contents().size(), c.frames);
        // Even after a failure, every case ends with the "1E" end of transmission as its third and
        // last frame.
        EXPECT_EQ(sim.contents().last(), "1E");
    }
}
