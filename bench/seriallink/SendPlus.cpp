// Sends 1,000 PLU records to a simulated AC/BC 3000 that answers at once, at 57600 baud over a
// pseudo-terminal pair, and prints the wall time next to the line time of the bytes (10 bits a
// byte). A pseudo-terminal does not pace at the baud rate, so the line time is computed from the
// byte count: it is what the same bytes take on a real 57600 baud line. The second half repeats
// the run with a scale that holds each answer back for the line time of the frame and of its
// ACK, which shows the program's own overhead on top of a line that paces.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

#include "seriallink/Clock.h"
#include "seriallink/OlvadoFlow.h"
#include "seriallink/QtSerialLine.h"
#include "seriallink/sim/AcBc3000Sim.h"

namespace {

constexpr int kPlus = 1000;
constexpr int kBaud = 57600;

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray commandFile() {
    QByteArray out;
    for (int i = 1; i <= kPlus; ++i) {
        const QString name =
            QStringLiteral(" URUN %1 KG").arg(i).leftJustified(24, QLatin1Char(' '), true);
        out +=
            QStringLiteral(
                "\"APL\",\"1\",\"%1\",\"%2\",\" "
                "%3\",\"V\",\"0\",\"V\",\"0\",\"007\",\"%4\",\"%5\",\"1\",\"00\",\" \",\" \"\r\n")
                .arg(i, 6, 10, QLatin1Char('0'))
                .arg(name)
                .arg(200000 + i)
                .arg(100 + i * 7, 6, 10, QLatin1Char('0'))
                .arg(i % 3 ? QStringLiteral("T") : QStringLiteral("A"))
                .toLatin1();
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 2;
    std::printf(
        "bench_seriallink: %d PLU records to a simulated AC/BC 3000 at %d baud (pty pair)\n", kPlus,
        kBaud);
    std::printf("%4s %10s %10s %11s %11s %8s %8s\n", "run", "sent B", "recv B", "wall ms",
                "line ms", "wall/line", "frames");
    double best = 1e30;
    for (int run = 1; run <= 2 * runs; ++run) {
        const bool paced = run > runs;
        if (run == runs + 1) {
            std::printf(
                "best wall/line ratio, scale answering at once: %.3f (target at most 1.25)\n",
                best);
            std::printf("scale holding each answer for the line time of frame and ACK:\n");
            best = 1e30;
        }
        QTemporaryDir dir;
        AcBc3000Sim scale;
        if (!scale.ok()) {
            std::fprintf(stderr, "no pseudo-terminal\n");
            return 1;
        }
        if (paced)
            scale.setFrameReply([](int, const QByteArray& body) {
                const qint64 bytes = body.size() + 3 + 1;
                QThread::usleep(static_cast<unsigned long>(bytes * 10 * 1000000 / kBaud));
                return QByteArray(1, '\x06');
            });
        scale.start();
        const QByteArray def =
            QStringLiteral(
                " \r\n#1 Type:[AC/BC] AsynPort:[01] Settings:[%1,N,8,1    ] AttachedDep:[1] "
                "Machine:[1] Desc:[%2] Div:[0000] DSwitch:[H]\r\n \r\n")
                .arg(kBaud)
                .arg(QStringLiteral("Terazi").leftJustified(30))
                .toLatin1();
        if (!write(dir.filePath("NETWORK.DEF"), def) ||
            !write(dir.filePath("Kora.Cmd"), commandFile()) ||
            !write(dir.filePath("Olvado.Ports"), "COM1=" + scale.device().toLatin1() + "\r\n"))
            return 1;

        QtSerialLine port;
        SteadyClock clock;
        OlvadoView view;
        OlvadoFlow flow(dir.path(), port, clock, view, Timings::headless());
        flow.ReadIniFile();
        QElapsedTimer wall;
        wall.start();
        const int code = flow.RunAllScales();
        const double wallMs = wall.nsecsElapsed() / 1e6;
        scale.stop();
        if (code != OlvadoFlow::Delivered || scale.bodies().size() != kPlus) {
            std::fprintf(stderr, "run failed: exit code %d, %d frames\n", code,
                         static_cast<int>(scale.bodies().size()));
            return 1;
        }
        const qint64 sent = scale.bytesReceived();
        const qint64 received = scale.bytesSent();
        const double lineMs = (paced ? sent + received : sent) * 10.0 * 1000.0 / kBaud;
        best = std::min(best, wallMs / lineMs);
        std::printf("%4d %10lld %10lld %11.1f %11.1f %8.3f %8d\n", run,
                    static_cast<long long>(sent), static_cast<long long>(received), wallMs, lineMs,
                    wallMs / lineMs, static_cast<int>(scale.bodies().size()));
    }
    std::printf("best wall/line ratio, paced scale: %.3f (line time here counts both directions)\n",
                best);
    return 0;
}
