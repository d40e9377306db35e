// Serves N simulated AC/BC 3000 scales, each on a serial line of its own (pseudo-terminal pairs),
// with the real Olvado program, two ways: one run whose NETWORK.DEF lists every line (a sending
// served line after line), and one run per line started together (CallOlvadoRuns, as a sending
// serves separate lines). Each scale holds every answer back for the line time of its frame and
// ACK at the baud rate, as a real line paces; a pseudo-terminal does not pace by itself. Prints
// the wall time of each way next to one scale alone, and checks that every scale got every frame.
//
//   bench_serial_lines [PLUS_PER_SCALE] [SCALES...]     (default 300 PLUs, 1 2 4 scales)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <memory>
#include <vector>

#include "comfiles/ProgramRun.h"
#include "seriallink/sim/AcBc3000Sim.h"

namespace {

constexpr int kBaud = 57600;

bool write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray commandFile(int plus) {
    QByteArray out;
    for (int i = 1; i <= plus; ++i)
        out += QStringLiteral(
                   "\"APL\",\"1\",\"%1\",\"%2\",\" 200%1\",\"V\",\"0\",\"V\",\"0\",\"007\",\"%3\","
                   "\"T\",\"1\",\"00\",\" \",\" \"\r\n")
                   .arg(i, 6, 10, QLatin1Char('0'))
                   .arg(QStringLiteral(" URUN %1 KG").arg(i).leftJustified(24, u' ', true))
                   .arg(100 + i * 7, 6, 10, QLatin1Char('0'))
                   .toLatin1();
    return out;
}

QByteArray record(int n) {
    return QStringLiteral(
               " \r\n#%1 Type:[AC/BC] AsynPort:[%2] Settings:[%3,N,8,1    ] AttachedDep:[1] "
               "Machine:[%1] Desc:[%4] Div:[0000] DSwitch:[H]\r\n \r\n")
        .arg(n)
        .arg(n, 2, 10, QLatin1Char('0'))
        .arg(kBaud)
        .arg(QStringLiteral("Terazi %1").arg(n).leftJustified(30))
        .toLatin1();
}

struct Lines {
    std::vector<std::unique_ptr<AcBc3000Sim>> scales;
    QByteArray ports;
    explicit Lines(int n) {
        for (int i = 1; i <= n; ++i) {
            auto s = std::make_unique<AcBc3000Sim>();
            s->setFrameReply([](int, const QByteArray& body) {
                const qint64 bytes = body.size() + 3 + 1;
                QThread::usleep(static_cast<unsigned long>(bytes * 10 * 1000000 / kBaud));
                return QByteArray(1, '\x06');
            });
            s->start();
            ports += QStringLiteral("COM%1=%2\r\n").arg(i).arg(s->device()).toLatin1();
            scales.push_back(std::move(s));
        }
    }
    bool allGot(int plus) const {
        for (const auto& s : scales)
            if (s->bodies().size() != plus) return false;
        return true;
    }
};

// One run, NETWORK.DEF listing every line: the lines one after another.
double oneRun(int n, int plus) {
    QTemporaryDir dir;
    Lines lines(n);
    QByteArray def;
    for (int i = 1; i <= n; ++i) def += record(i);
    if (!write(dir.filePath("NETWORK.DEF"), def) ||
        !write(dir.filePath("Kora.Cmd"), commandFile(plus)) ||
        !write(dir.filePath("Olvado.Ports"), lines.ports))
        return -1;
    QElapsedTimer t;
    t.start();
    const bool ok = CallOlvado(dir.path() + QLatin1Char('/'));
    const double ms = t.nsecsElapsed() / 1e6;
    return ok && lines.allGot(plus) ? ms : -1;
}

// A run per line, all started together.
double runPerLine(int n, int plus) {
    QTemporaryDir dir;
    Lines lines(n);
    QVector<OlvadoRun> runs;
    for (int i = 1; i <= n; ++i) {
        const QString folder = dir.filePath(QStringLiteral("COM%1").arg(i)) + QLatin1Char('/');
        if (!QDir().mkpath(folder) || !write(folder + "NETWORK.DEF", record(i)) ||
            !write(folder + "Kora.Cmd", commandFile(plus)) ||
            !write(folder + "Olvado.Ports", lines.ports))
            return -1;
        runs.push_back({folder, QStringLiteral("COM%1").arg(i)});
    }
    QElapsedTimer t;
    t.start();
    CallOlvadoRuns(dir.path() + QLatin1Char('/'), runs);
    const double ms = t.nsecsElapsed() / 1e6;
    for (const OlvadoRun& r : runs)
        if (!r.ok) return -1;
    return lines.allGot(plus) ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    const int plus = argc > 1 ? std::max(1, atoi(argv[1])) : 300;
    QVector<int> counts;
    for (int i = 2; i < argc; ++i) counts << std::max(1, atoi(argv[i]));
    if (counts.isEmpty()) counts = {1, 2, 4};
    std::printf(
        "bench_serial_lines: %d PLUs to each simulated AC/BC 3000, %d baud paced, "
        "one line per scale\n",
        plus, kBaud);
    std::printf("%7s %16s %16s %9s %12s\n", "scales", "one run ms", "run per line ms", "speed-up",
                "per line/1");
    double alone = 0;
    for (int n : counts) {
        const double before = oneRun(n, plus);
        const double after = runPerLine(n, plus);
        if (before < 0 || after < 0) {
            std::fprintf(stderr, "%d scales: a run failed or a scale missed frames\n", n);
            return 1;
        }
        if (alone == 0) alone = n == 1 ? before : 0;
        std::printf("%7d %16.1f %16.1f %9.2f %12s\n", n, before, after, before / after,
                    alone > 0 ? QByteArray::number(after / alone, 'f', 2).constData() : "-");
    }
    return 0;
}
