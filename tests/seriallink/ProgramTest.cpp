// The built Olvado program, run headless as its own process in a temporary folder with the
// files the scale program writes, against simulated scales on pseudo-terminal pairs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "data/Cp1254.h"
#include "seriallink/PortLock.h"
#include "seriallink/sim/AcBc3000Sim.h"
#include "seriallink/sim/AstraSim.h"
#include "tests/seriallink/SerialTestUtil.h"

using namespace serialtest;

namespace {

// Result of one run of the program as seen from outside: whether it ended within the timeout, its
// exit code, and the user messages it wrote to standard error.
struct Outcome {
    // False when waitForFinished timed out and the process was killed; tests assert it before
    // relying on exitCode or messages.
    bool finished = false;
    int exitCode = -1;
    // Text after the "MSG: " prefix of each standard error line that carries it, in the order
    // written; every other stderr line is dropped.
    QStringList messages;
};

// Each test gets a fresh working folder, a separate folder for line locks, one simulated AC/BC
// 3000 and one simulated Astra. A test writes its input with files(), then either calls run() or
// drives start() and finish() itself.
class ProgramTest : public ::testing::Test {
protected:
    // NETWORK.DEF with the given records, Kora.Cmd with the given lines, Olvado.Ports for COM1
    // and COM3, and Olvado.INI when `ini` is not empty.
    void files(const QStringList& records, const QStringList& commands,
               const QByteArray& ini = "DIV3000=1\r\n") {
        // An empty list leaves the file absent, so a test can run without NETWORK.DEF or Kora.CMD,
        // or write its own afterwards.
        if (!records.isEmpty()) {
            ASSERT_TRUE(writeFile(dir.filePath("NETWORK.DEF"), networkDef(records)));
        }
        if (!commands.isEmpty()) {
            ASSERT_TRUE(writeFile(dir.filePath("Kora.CMD"), crlf(commands)));
        }
        // An empty `ini` writes nothing, but it does not remove an Olvado.INI left by an earlier
        // call; PriceDivisorOfOlvadoIni removes it itself.
        if (!ini.isEmpty()) {
            ASSERT_TRUE(writeFile(dir.filePath("Olvado.INI"), ini));
        }
        // The ports file is rewritten on every call and points at the fixture's simulators. Tests
        // that use their own simulator overwrite it right after this call.
        ASSERT_TRUE(writeFile(dir.filePath("Olvado.Ports"),
                              crlf({"COM1=" + acbc.device(), "COM3=" + astra.device()})));
    }

    // Starts the program in `folder`, headless, with its line locks in the test's own folder
    // and, when `portWaitSeconds` is not negative, that wait for a line another run holds.
    void start(QProcess& p, const QString& folder, int portWaitSeconds = -1) {
        p.setWorkingDirectory(folder);
        // TARVIK_BIN must name the folder that holds the built Olvado program.
        p.setProgram(QString::fromLocal8Bit(qgetenv("TARVIK_BIN")) + "/Olvado");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the program's Qt parts start without a display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // With TMPDIR on the per-test locks folder, lock files of different tests stay apart.
        // Tests can then create or inspect a lock at PortLocks::path(locks.path(), device).
        env.insert("TMPDIR", locks.path());
        // A negative value leaves the program's own wait in force; the lock tests pass 1 so that a
        // held line fails within a second.
        if (portWaitSeconds >= 0) env.insert("TARVIK_PORT_WAIT", QString::number(portWaitSeconds));
        p.setProcessEnvironment(env);
        p.start();
    }

    // Static, so TwoRunsForOneLineTakeItInTurn can also collect processes it started itself with
    // start().
    static Outcome finish(QProcess& p, int timeoutMs = 60000) {
        Outcome r;
        r.finished = p.waitForFinished(timeoutMs);
        // An overdue run is killed, and the short second wait reaps it so that exit code and
        // stderr are read from a stopped process.
        if (!r.finished) p.kill();
        p.waitForFinished(5000);
        r.exitCode = p.exitCode();
        // mid(5) drops the five bytes of "MSG: "; lines are taken as UTF-8.
        for (const QByteArray& line : p.readAllStandardError().split('\n'))
            if (line.startsWith("MSG: ")) r.messages.append(QString::fromUtf8(line.mid(5)));
        return r;
    }

    // The fixture simulators start only here, after the test has configured them with setters and
    // files() has written their device names.
    Outcome run(int timeoutMs = 60000, int portWaitSeconds = -1) {
        acbc.start();
        astra.start();
        QProcess p;
        start(p, dir.path(), portWaitSeconds);
        return finish(p, timeoutMs);
    }

    // Deleted with its contents when the fixture ends, so no test sees another's NETWORK.DEF,
    // Kora.CMD, olvado.rap or Olvado.Results.
    QTemporaryDir dir;
    QTemporaryDir locks;
    AcBc3000Sim acbc;
    AstraSim astra;
};

// Command-file row for PLU n, zero-padded to six digits: plu(42) gives "000042" and plu(12345)
// gives "012345". Every other field keeps Apl's defaults.
Apl plu(int n, const QString& department = "1") {
    Apl a;
    a.plu = QString("%1").arg(n, 6, 10, QLatin1Char('0'));
    a.department = department;
    return a;
}

// The AC/BC 3000 body of a PLU at divisor 1, from the golden fixture of PLU 42.
QByteArray goldenBody(const char* name) {
    const QByteArray f = goldenFrames().value(name);
    // Drops the first byte and the last two, leaving the part the simulator logs after "FRAME "
    // and returns from bodies(). A 10-byte frame keeps bytes 1 to 7.
    return f.mid(1, f.size() - 3);
}

// Same trimming as goldenBody, for comparison with what AstraSim::contents() holds for a record.
QByteArray astraRecord(const char* name) {
    const QByteArray f = goldenFrames().value(name);
    return f.mid(1, f.size() - 3);
}

// First message expected when the AC/BC handshake gets no answer, before the message that the
// group is given up.
const QString kRetry =
    "Make_AcBc_HandShake : Terazi isteme cevap vermedi. "
    "El Sıkışmamın tekrar denenmesini ister misiniz?";

}  // namespace

TEST_F(ProgramTest, RecordsOneAndThreeWithDepartmentsAndMachines) {
    // PLU 7 of department 2, the preset row starting with 5 and the SPD row reach neither
    // simulator. The expected logs show only PLU 42 and one preset per scale.
    files({networkRecord(1, "AC/BC", 1, 1), networkRecord(3, "Astra", 3, 3)},
          {plu(42).line(), plu(7, "2").line(), pduAcBc(1, 3, 100, 300, 17), pduAstra(3, 9, 17),
           pduAcBc(5, 0, 1, 300, 1), "\"SPD\",\"1\",\"42\""});
    const Outcome r = run();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
    EXPECT_EQ(acbc.log(), QStringList({"ENQ", "FRAME " + goldenBody("acbc_plu42_weighed"),
                                       "FRAME " + goldenBody("acbc_key100_sheet3"), "EOT", "EOT"}));
    EXPECT_EQ(astra.contents(), QList<QByteArray>({"1I", astraRecord("astra_plu42"), "1P",
                                                   astraRecord("astra_preset9_plu17"), "1E"}));
    // The Astra simulator must have counted no frame with a bad check byte.
    EXPECT_EQ(astra.badBcc(), 0);
    // Entry 1 is served before entry 3.
    EXPECT_LT(acbc.firstByteMs(), astra.firstByteMs());
}

TEST_F(ProgramTest, AcBcRefusingAFrame) {
    struct Case {
        const char* what;
        int refused;  // frame index answered with NAK
        int code;
        int frames;
    } cases[] = {{"second PLU", 1, 201, 2}, {"preset", 2, 301, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new simulator per case, so its log and bodies hold only this case's traffic; the
        // fixture folder and files are reused and rewritten.
        AcBc3000Sim sim;
        // 0x15 is NAK and 0x06 is ACK.
        sim.setFrameReply([&c](int i, const QByteArray&) {
            return QByteArray(1, i == c.refused ? '\x15' : '\x06');
        });
        sim.start();
        files({networkRecord(1, "AC/BC", 1, 1)},
              {plu(1).line(), plu(2).line(), pduAcBc(1, 0, 1, 300, 5), plu(3).line()});
        // Replaces the ports file files() just wrote, so that only COM1 exists and it leads to
        // this case's simulator.
        ASSERT_TRUE(writeFile(dir.filePath("Olvado.Ports"), crlf({"COM1=" + sim.device()})));
        const Outcome r = run();
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(
            r.messages,
            QStringList({QString("Program Hata yüzünden sonlandı. Hata Kodu : %1").arg(c.code)}));
        // The count includes the refused frame, so nothing follows a refusal: PLU 3 never goes out
        // in either case.
        EXPECT_EQ(sim.bodies().size(), c.frames);
        // A PLU frame acknowledged before a refused preset still gets its EOT.
        EXPECT_EQ(sim.log().count("EOT"), c.code == 301 ? 1 : 0);
    }
}

TEST_F(ProgramTest, HandshakeNeverAnsweredGoesOnWithTheNextScale) {
    // With no handshake answer the run still serves the Astra entry but ends with exit code 1. The
    // AC/BC log holds a single ENQ, so the kRetry question brings no second handshake in this
    // headless run.
    acbc.setHandshakeAnswered(false);
    files({networkRecord(1, "AC/BC", 1, 1), networkRecord(3, "Astra", 3, 3)}, {plu(42).line()});
    const Outcome r = run();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.messages, QStringList({kRetry,
                                       "Terazi ile HandShake yapılamadı. "
                                       "İşlem bu terazi grubu için sonklandırılıyor."}));
    EXPECT_EQ(acbc.log(), QStringList({"ENQ"}));
    EXPECT_EQ(astra.contents(), QList<QByteArray>({"1I", astraRecord("astra_plu42"), "1E"}));
}

TEST_F(ProgramTest, GetTotalsWritesTheReportFile) {
    // Report 11 answers with two STX-led fields, 12 with nothing, and 14 in two chunks with spaces
    // and a closing 0x03.
    acbc.setReport("11", {QByteArray("\x02"
                                     "0012"
                                     "\x02"
                                     "0345")});
    acbc.setReport("12", {});
    acbc.setReport("14", {QByteArray("\x02"
                                     "  77 "),
                          QByteArray("\x02"
                                     "5\x03")});
    files({networkRecord(1, "AC/BC", 1, 1), networkRecord(3, "Astra", 3, 3)},
          {"\"GETTOTALS\",\"PLU\""});
    // A stale olvado.rap is planted to show the run replaces its content rather than appending.
    ASSERT_TRUE(writeFile(dir.filePath("olvado.rap"), "old report\r\n"));
    const Outcome r = run();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
    // Matches reportFile applied to the three answers joined: the leading STX gives the empty
    // first line, spaces and 0x03 are dropped, and the empty answer to 12 adds nothing.
    EXPECT_EQ(readFile(dir.filePath("olvado.rap")), QByteArray("\r\n0012\r\n0345\r\n77\r\n5\r\n"));
    EXPECT_EQ(acbc.bodies(), QList<QByteArray>({"11", "12", "14"}));
    EXPECT_EQ(acbc.log().count("ENQ"), 4);    // the first handshake and one after each report
    EXPECT_TRUE(astra.contents().isEmpty());  // an Astra ignores the command
    // For the scale program's history: the report lines the AC/BC 3000 sent, nothing of the Astra.
    EXPECT_EQ(readFile(dir.filePath("Olvado.Results")), QByteArray("1;ok;4;4;\r\n3;ok;0;0;\r\n"));
}

TEST_F(ProgramTest, AstraAnswersAfterTwoUnansweredQueries) {
    // Queries count from 0: queries 0 and 1 get no reply and the third is accepted. That is why
    // contents holds three "1I" before the record.
    astra.setReply([](int i, const QByteArray&) {
        return i < 2 ? std::nullopt : std::optional<QByteArray>(AstraSim::accepted());
    });
    files({networkRecord(3, "Astra", 3, 3)}, {plu(42).line()});
    const Outcome r = run();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.messages.isEmpty()) << r.messages.join("|").toStdString();
    EXPECT_EQ(astra.contents(),
              QList<QByteArray>({"1I", "1I", "1I", astraRecord("astra_plu42"), "1E"}));
}

TEST_F(ProgramTest, AstraRefusing) {
    struct Case {
        const char* what;
        int refused;
        QStringList messages;
        int frames;
    } cases[] = {
        {"query",
         0,
         {"502-ASTRA Sorguya OLUMSUZ Yanıt Verdi Kod :(P-3)",
          "Program Hata yüzünden sonlandı. Hata Kodu : 502"},
         1},
        {"PLU record",
         1,
         {"512-ASTRA Sorguya OLUMSUZ Yanıt Verdi Kod :(P-3)",
          "Program Hata yüzünden sonlandı. Hata Kodu : 512"},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AstraSim sim;
        sim.setReply([&c](int i, const QByteArray&) {
            return std::optional<QByteArray>(i == c.refused ? AstraSim::refused('3')
                                                            : AstraSim::accepted());
        });
        sim.start();
        files({networkRecord(3, "Astra", 3, 3)}, {plu(42).line(), plu(43).line()});
        ASSERT_TRUE(writeFile(dir.filePath("Olvado.Ports"), crlf({"COM3=" + sim.device()})));
        const Outcome r = run();
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.messages, c.messages);
        // contents counts every frame the simulator received, the refused one included.
        EXPECT_EQ(sim.contents().size(), c.frames);
    }
}

TEST_F(ProgramTest, PriceDivisorOfOlvadoIni) {
    struct Case {
        const char* ini;
        QByteArray acbcPrice;
        QByteArray astraPrice;
    } cases[] = {
        {"DIV3000=0\r\n", "01250", QByteArray::fromHex("00001250")},
        {"", "01250", QByteArray::fromHex("00001250")},
        {"DBASEPATH=C:\\Kora\r\nDIV3000=3\r\n", "00416", QByteArray::fromHex("00000417")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        AcBc3000Sim scale1;
        AstraSim scale3;
        scale1.start();
        scale3.start();
        // Needed because an empty `ini` in files() writes nothing, which would leave the previous
        // case's Olvado.INI in place.
        QFile::remove(dir.filePath("Olvado.INI"));
        files({networkRecord(1, "AC/BC", 1, 1), networkRecord(3, "Astra", 3, 3)}, {plu(42).line()},
              c.ini);
        ASSERT_TRUE(writeFile(dir.filePath("Olvado.Ports"),
                              crlf({"COM1=" + scale1.device(), "COM3=" + scale3.device()})));
        const Outcome r = run();
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0);
        ASSERT_EQ(scale1.bodies().size(), 1);
        // For divisor 1 the AC/BC body holds the five-character price at offset 17. In the layout
        // shown in PluNumberItemCodeAndPriceRules, "3700", plu, "00", item and one character take
        // offsets 0 to 16.
        EXPECT_EQ(scale1.bodies()[0].mid(17, 5), c.acbcPrice);
        ASSERT_EQ(scale3.contents().size(), 3);
        // contents()[1] is the PLU record between the "1I" query and "1E". Three bytes come before
        // the data, then a 3-byte packed PLU number and two single bytes, so the 4-byte packed
        // price starts at 3 + 5.
        EXPECT_EQ(scale3.contents()[1].mid(3 + 5, 4), c.astraPrice);
    }
}

TEST_F(ProgramTest, OrderlyStops) {
    struct Case {
        const char* what;
        std::function<void(const QDir&)> prepare;
        int exitCode;
        QString message;
    } cases[] = {
        {"NETWORK.DEF missing", [](const QDir& d) { QFile::remove(d.filePath("NETWORK.DEF")); }, 2,
         "NETWORK.DEF Bulunamadı."},
        {"Kora.Cmd missing", [](const QDir& d) { QFile::remove(d.filePath("Kora.CMD")); }, 3,
         "Komut Dosyası 'Kora.Cmd' Bulunamadı. İşlem Durduruluyor..."},
        {"port missing",
         [](const QDir& d) { writeFile(d.filePath("Olvado.Ports"), "COM1=/dev/no-such-port\r\n"); },
         4, "COM1: (/dev/no-such-port) açılamadı"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files({networkRecord(1, "AC/BC", 1, 1)}, {plu(42).line()});
        c.prepare(QDir(dir.path()));
        const Outcome r = run();
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, c.exitCode);
        ASSERT_EQ(r.messages.size(), 1);
        EXPECT_TRUE(r.messages[0].startsWith(c.message)) << r.messages[0].toStdString();
    }
    // Checked after all cases: none of these stops sent a byte to the fixture's AC/BC simulator.
    EXPECT_TRUE(acbc.log().isEmpty());
}

TEST_F(ProgramTest, APortAboveSixteenIsServedUpToCom35) {
    // PORT 17 of the machine dialog is written as AsynPort 18.
    files({networkRecord(1, "AC/BC", 18, 1)}, {plu(42).line()});
    ASSERT_TRUE(writeFile(dir.filePath("Olvado.Ports"), crlf({"COM18=" + acbc.device()})));
    const Outcome r = run();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.messages.join("|").toStdString();
    EXPECT_EQ(acbc.bodies(), QList<QByteArray>{goldenBody("acbc_plu42_weighed")});
}

TEST_F(ProgramTest, AScaleEntryThatCannotBeServedIsSaidAndTheRunFails) {
    // Entry 2 names port 36, which this test expects the program not to serve. Entry 1 is still
    // served, yet the run ends non-zero with one message naming #2.
    files({networkRecord(1, "AC/BC", 1, 1), networkRecord(2, "AC/BC", 36, 2)}, {plu(42).line()});
    const Outcome r = run();
    ASSERT_TRUE(r.finished);
    EXPECT_NE(r.exitCode, 0);
    ASSERT_EQ(r.messages.size(), 1) << r.messages.join("|").toStdString();
    EXPECT_TRUE(r.messages[0].startsWith("NETWORK.DEF kaydındaki terazi hizmet dışı kaldı: #2 "))
        << r.messages[0].toStdString();
    // The scale that can be served still is.
    EXPECT_EQ(acbc.bodies(), QList<QByteArray>{goldenBody("acbc_plu42_weighed")});
}

TEST_F(ProgramTest, NoScaleServedWhileTheCommandFileHoldsWorkIsAFailure) {
    // An empty NETWORK.DEF and one with a stray line and a lone "#1 Type" line both yield no scale
    // while Kora.CMD holds a PLU.
    for (const QByteArray& def : {QByteArray(), QByteArray("garbage\r\n#1 Type:[AC/BC]\r\n")}) {
        SCOPED_TRACE(def.toStdString());
        // Writes no NETWORK.DEF; the next line writes the case's content instead.
        files({}, {plu(42).line()});
        ASSERT_TRUE(writeFile(dir.filePath("NETWORK.DEF"), def));
        const Outcome r = run();
        ASSERT_TRUE(r.finished);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(
            r.messages.contains("Komut dosyasındaki bilgiler hiçbir teraziye gönderilemedi."))
            << r.messages.join("|").toStdString();
    }
}

TEST_F(ProgramTest, APluNumberWiderThanTheScaleFieldIsLeftOutAndSaid) {
    // The scale program's folder, where Status.log lies.
    QTemporaryDir program;
    // DBASEPATH points at the temporary program folder, so Status.log is written there. The line
    // name "Paketleme" shows up upper-cased in both messages.
    files({networkRecord(1, "AC/BC", 1, 1, "9600,N,8,1", "Paketleme")},
          {plu(12345).line(), plu(42).line()},
          "DBASEPATH=" + program.path().toLocal8Bit() + "\r\nDIV3000=1\r\n");
    const Outcome r = run();
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 1);
    // PLU 12345 would have gone out as 1234, another article: only PLU 42 went.
    EXPECT_EQ(acbc.bodies(), QList<QByteArray>{goldenBody("acbc_plu42_weighed")});
    EXPECT_TRUE(r.messages.contains(
        "1 PLU COM1 PAKETLEME teraziye gönderilemedi: PLU numarası alana sığmıyor (012345)."))
        << r.messages.join("|").toStdString();
    // The expected log text holds bytes that are not valid UTF-8, so the log is compared as raw
    // bytes and not as a QString.
    const QByteArray log = readFile(program.filePath("Status.log"));
    EXPECT_TRUE(
        log.contains("012345 nolu PLU COM1 PAKETLEME teraziye g\xF6nderilmedi: PLUKODU alana "
                     "s\xFD\xF0m\xFDyor !\r\n"))
        << log.toStdString();
}

// A line another run holds (its lock taken here) is never opened: after the wait the run ends
// with exit code 4, says which line and who holds it, and keeps that reason for the scale in
// Olvado.Results. Once the line is free, the same files go through.
TEST_F(ProgramTest, ALineAnotherRunHoldsIsNeverOpenedAndTheRunFailsClearly) {
    files({networkRecord(1, "AC/BC", 1, 1)}, {plu(42).line()});
    // The test process itself takes the lock the program will look for; tryLock(0) must succeed at
    // once or the test stops.
    QLockFile held(PortLocks::path(locks.path(), acbc.device()));
    ASSERT_TRUE(held.tryLock(0));
    // The holder's pid is this test's own pid, and the 1 second is the wait passed to run() below.
    const QString why = QString("başka bir gönderim kullanıyor (süreç %1), 1 sn beklendi")
                            .arg(QCoreApplication::applicationPid());
    Outcome r = run(60000, 1);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 4);
    EXPECT_EQ(r.messages, QStringList({"COM1: (" + acbc.device() + ") kullanılamadı: " + why +
                                       " İşlem Durduruluyor..."}));
    // While the line is held, not one byte reaches the simulator.
    EXPECT_TRUE(acbc.received().isEmpty());
    // The row contains Turkish letters, so it is compared in the cp1254 bytes the program writes.
    EXPECT_EQ(readFile(dir.filePath("Olvado.Results")),
              cp1254::encode("1;failed;0;0;COM1 kullanılamadı: " + why + "\r\n"));

    // After unlock the same files and the same simulator must give a normal run.
    held.unlock();
    r = run(60000, 1);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.messages.join("|").toStdString();
    EXPECT_EQ(acbc.bodies(), QList<QByteArray>{goldenBody("acbc_plu42_weighed")});
}

// Two runs started together for one line (each from its own folder): the second waits for the
// first, so the scale receives the whole conversation of one run and then the whole of the
// other, each exactly what one run alone sends.
TEST_F(ProgramTest, TwoRunsForOneLineTakeItInTurn) {
    // Four PLUs give four frames per run, which keeps a run on the line long enough for the other
    // to overlap it.
    const QStringList commands = {plu(1).line(), plu(2).line(), plu(3).line(), plu(4).line()};
    files({networkRecord(1, "AC/BC", 1, 1)}, commands);
    // A solo run first records the log of one whole conversation as the reference.
    ASSERT_TRUE(run().exitCode == 0);
    const QStringList alone = acbc.log();
    ASSERT_EQ(acbc.bodies().size(), 4);

    // A separate simulator shared by both runs, so its log holds only their traffic.
    AcBc3000Sim shared;
    // Slow acknowledgements keep the first run on the line while the second one starts.
    shared.setFrameReply([](int, const QByteArray&) {
        QThread::msleep(100);
        return QByteArray(1, 0x06);
    });
    shared.start();
    QDir root(dir.path());
    QProcess runs[2];
    // Both processes start back to back, each in its own folder with its own files but the same
    // device. start() gives both the same locks folder.
    for (int i = 0; i < 2; ++i) {
        const QString folder = root.filePath(QString("run%1").arg(i));
        ASSERT_TRUE(root.mkpath(folder));
        ASSERT_TRUE(
            writeFile(folder + "/NETWORK.DEF", networkDef({networkRecord(1, "AC/BC", 1, 1)})));
        ASSERT_TRUE(writeFile(folder + "/Kora.CMD", crlf(commands)));
        ASSERT_TRUE(writeFile(folder + "/Olvado.Ports", crlf({"COM1=" + shared.device()})));
        start(runs[i], folder);
    }
    for (QProcess& p : runs) {
        const Outcome r = finish(p);
        ASSERT_TRUE(r.finished);
        EXPECT_EQ(r.exitCode, 0) << r.messages.join("|").toStdString();
    }
    // One whole conversation followed by the other. Any interleaving of the two runs would make
    // this comparison fail.
    EXPECT_EQ(shared.log(), alone + alone);
}

// A run that was killed leaves its lock file behind; the next run takes the line over at once,
// as the process that held it is gone.
TEST_F(ProgramTest, ALockLeftByAKilledRunIsTakenOver) {
    files({networkRecord(1, "AC/BC", 1, 1)}, {plu(42).line()});
    QProcess gone;
    // A short-lived process supplies a pid whose process has exited and been reaped before the
    // lock is written.
    gone.start("/bin/sleep", {"60"});
    ASSERT_TRUE(gone.waitForStarted(10000));
    const qint64 pid = gone.processId();
    gone.kill();
    ASSERT_TRUE(gone.waitForFinished(10000));
    // Written in the pid, application name, host name layout QLockFile uses, so the holder can be
    // recognised as no longer running.
    ASSERT_TRUE(writeFile(
        PortLocks::path(locks.path(), acbc.device()),
        QByteArray::number(pid) + "\nOlvado\n" + QSysInfo::machineHostName().toUtf8() + "\n"));
    const Outcome r = run(60000, 1);
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0) << r.messages.join("|").toStdString();
    EXPECT_EQ(acbc.bodies(), QList<QByteArray>{goldenBody("acbc_plu42_weighed")});
    // The program removes the lock file once its run is done.
    EXPECT_FALSE(QFile::exists(PortLocks::path(locks.path(), acbc.device())));
}

// SIGTERM (the scale program stopping its sending) stops the run as the stop button does: exit
// code 1, the scale being served keeps in Olvado.Results the rows it took before the stop, and
// the line's lock goes with the run.
TEST_F(ProgramTest, SigtermStopsTheRunInOrder) {
    files({networkRecord(1, "AC/BC", 1, 1)},
          {plu(1).line(), plu(2).line(), plu(3).line(), plu(4).line()});
    // 300 ms per acknowledgement slows the run so that the termination lands partway through the
    // four PLUs.
    acbc.setFrameReply([](int, const QByteArray&) {
        QThread::msleep(300);
        return QByteArray(1, 0x06);
    });
    acbc.start();
    QProcess p;
    start(p, dir.path());
    // Waits for at least two bodies, so the program is mid-list when it is terminated.
    ASSERT_TRUE(waitUntil([&] { return acbc.bodies().size() >= 2; }, 30000));
    // On Unix, terminate() sends SIGTERM.
    p.terminate();
    const Outcome r = finish(p);
    ASSERT_TRUE(r.finished);
    // NormalExit shows the program caught SIGTERM and exited by itself rather than dying from the
    // signal.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 1);
    const QString results = cp1254::decode(readFile(dir.filePath("Olvado.Results")));
    // Four rows are planned. Group 1 is the count taken and group 2 the count in the message; they
    // must agree, lie between 1 and 3, and not exceed the bodies the simulator received.
    const QRegularExpression line(R"(^1;failed;4;(\d);İşlem durduruldu \((\d) / 4\)\.\r\n$)");
    const QRegularExpressionMatch m = line.match(results);
    ASSERT_TRUE(m.hasMatch()) << results.toStdString();
    EXPECT_EQ(m.captured(1), m.captured(2));
    EXPECT_GE(m.captured(1).toInt(), 1);
    EXPECT_LT(m.captured(1).toInt(), 4);
    EXPECT_LE(m.captured(1).toInt(), acbc.bodies().size());
    EXPECT_FALSE(QFile::exists(PortLocks::path(locks.path(), acbc.device())));
}
