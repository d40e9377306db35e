// tarvik-scalesim: simulated scales of every kind, to try a setup without hardware.
//
//   tarvik-scalesim [--seconds N] [--ports-file FILE] SCALE...
//
//   SCALE  astraxt@ADDRESS[:PORT][/FAULT]  Ishida Astra XT on TCP (port 50021 by default)
//          acbc4000@ADDRESS[:PORT]    Ishida AC/BC 4000 on TCP (port 4031)
//          aclas@ADDRESS[:PORT]       ACLAS on UDP (port 5001)
//          acbc3000@COMn              Ishida AC/BC 3000 on a pseudo-terminal standing for COMn
//          astra@COMn                 Ishida Astra on a pseudo-terminal standing for COMn
//
// A network scale can misbehave on purpose: /refuse, /silent, /drop=N (after N PLU records of a
// batch), /count (acknowledges one record less), /malformed (a cut reply).
// Network scales listen on loopback addresses (127.0.0.0/8). For the serial kinds the line
// "COMn=DEVICE" is written to the --ports-file (the serial link program's Olvado.Ports). Every
// unit a scale receives is printed as one line; after "ready" the scales run until a signal
// (INT, TERM) or the given number of seconds, then a summary line per scale is printed.
#include <csignal>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "seriallink/sim/AcBc3000Sim.h"
#include "seriallink/sim/AstraSim.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"
#include "tools/scalesim/SimDescribe.h"

namespace {

std::atomic<bool> stopRequested{false};
void onSignal(int) {
    stopRequested = true;
}

void out(const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Printable form of received bytes: text as it is, other bytes as <hh>.
QString readable(const QByteArray& bytes, int limit = 160) {
    QString s;
    for (int i = 0; i < bytes.size() && i < limit; ++i) {
        const unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (b >= 0x20 && b < 0x7f)
            s += QLatin1Char(static_cast<char>(b));
        else
            s += QStringLiteral("<%1>").arg(b, 2, 16, QLatin1Char('0'));
    }
    if (bytes.size() > limit) s += QStringLiteral("... (%1 bytes)").arg(bytes.size());
    return s;
}

// One running scale: how to report what it received since the last look, and its summary.
struct Running {
    QString name;
    std::function<QStringList()> newLines;
    std::function<QString()> summary;
    std::shared_ptr<void> keep;
};

bool parseFault(const QString& text, scalesim::Fault* fault, int* param) {
    using scalesim::Fault;
    const QString name = text.section('=', 0, 0).toLower();
    *param = text.section('=', 1, 1).toInt();
    if (name.isEmpty())
        *fault = Fault::None;
    else if (name == QLatin1String("refuse"))
        *fault = Fault::Refuse;
    else if (name == QLatin1String("silent"))
        *fault = Fault::Silent;
    else if (name == QLatin1String("drop"))
        *fault = Fault::DropMidBatch;
    else if (name == QLatin1String("count"))
        *fault = Fault::CountMismatch;
    else if (name == QLatin1String("malformed"))
        *fault = Fault::MalformedReply;
    else
        return false;
    return true;
}

template <class Sim>
Running tcpScale(const QString& kind, const QString& address, quint16 port,
                 QString (*describe)(const QByteArray&), scalesim::Fault fault, int faultParam,
                 QString* error) {
    auto sim = std::make_shared<Sim>();
    Running r;
    if (!sim->start(address, port)) {
        *error = QStringLiteral("%1: cannot listen on %2:%3").arg(kind, address).arg(port);
        return r;
    }
    // After the start: a scale that refuses stops listening on the address it was given (a fault
    // set before would be undone by the start).
    sim->setFault(fault, faultParam);
    r.name = QStringLiteral("%1 %2:%3").arg(kind, address).arg(sim->port());
    auto seen = std::make_shared<int>(0);
    r.newLines = [sim, seen, describe, name = r.name] {
        QStringList lines;
        const auto frames = sim->frames();
        for (int i = *seen; i < frames.size(); ++i)
            lines << QStringLiteral("%1 #%2 %3")
                         .arg(name, QString::number(frames[i].connection),
                              describe(frames[i].bytes));
        *seen = frames.size();
        return lines;
    };
    r.summary = [sim, name = r.name, udp = kind == QLatin1String("aclas")] {
        // A datagram scale has no connections: its units are its datagrams.
        const QString links = udp ? QString()
                                  : QStringLiteral("%1 connections (at most %2 at once), ")
                                        .arg(sim->connectionCount())
                                        .arg(sim->maxSimultaneous());
        return QStringLiteral("%1: %2%3 units, %4 bytes")
            .arg(name, links, QString::number(sim->frames().size()),
                 QString::number(sim->received().size()));
    };
    r.keep = sim;
    return r;
}

Running serialScale(const QString& kind, int com, QString* error) {
    Running r;
    std::shared_ptr<SimScale> sim;
    std::function<QStringList()> items;
    if (kind == QLatin1String("acbc3000")) {
        auto s = std::make_shared<AcBc3000Sim>();
        items = [s] { return s->log(); };
        sim = s;
    } else {
        auto s = std::make_shared<AstraSim>();
        items = [s] {
            QStringList l;
            for (const QByteArray& c : s->contents()) l << readable(c);
            return l;
        };
        sim = s;
    }
    if (!sim->ok()) {
        *error = QStringLiteral("%1: no pseudo-terminal").arg(kind);
        return r;
    }
    sim->start();
    r.name = QStringLiteral("%1 COM%2 %3").arg(kind).arg(com).arg(sim->device());
    auto seen = std::make_shared<int>(0);
    r.newLines = [items, seen, name = r.name] {
        const QStringList all = items();
        QStringList lines;
        for (int i = *seen; i < all.size(); ++i) lines << name + QStringLiteral(" ") + all[i];
        *seen = all.size();
        return lines;
    };
    r.summary = [sim, items, name = r.name] {
        return QStringLiteral("%1: %2 units, %3 bytes")
            .arg(name, QString::number(items().size()), QString::number(sim->bytesReceived()));
    };
    r.keep = sim;
    return r;
}

int usage() {
    std::fputs(
        "usage: tarvik-scalesim [--seconds N] [--ports-file FILE] KIND@WHERE...\n"
        "  KIND@WHERE: astraxt@ADDR[:PORT][/FAULT] acbc4000@ADDR[:PORT][/FAULT]\n"
        "              aclas@ADDR[:PORT][/FAULT] acbc3000@COMn astra@COMn\n"
        "  FAULT:      refuse silent drop=N count malformed\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int seconds = 0;
    QString portsFile;
    std::vector<Running> scales;
    QStringList portLines;
    for (int i = 0; i < args.size(); ++i) {
        const QString a = args[i];
        if (a == QLatin1String("--seconds") && i + 1 < args.size()) {
            seconds = args[++i].toInt();
            continue;
        }
        if (a == QLatin1String("--ports-file") && i + 1 < args.size()) {
            portsFile = args[++i];
            continue;
        }
        const int at = a.indexOf(QLatin1Char('@'));
        if (at <= 0) return usage();
        const QString kind = a.left(at).toLower();
        QString where = a.mid(at + 1);
        QString error;
        Running r;
        if (kind == QLatin1String("acbc3000") || kind == QLatin1String("astra")) {
            if (!where.startsWith(QLatin1String("COM"), Qt::CaseInsensitive)) return usage();
            const int com = where.mid(3).toInt();
            r = serialScale(kind, com, &error);
            if (r.keep)
                portLines << QStringLiteral("COM%1=%2").arg(com).arg(r.name.section(' ', 2, 2));
        } else {
            scalesim::Fault fault = scalesim::Fault::None;
            int faultParam = 0;
            if (!parseFault(where.section('/', 1), &fault, &faultParam)) {
                std::fprintf(stderr, "%s: unknown fault\n", a.toLocal8Bit().constData());
                return usage();
            }
            where = where.section('/', 0, 0);
            const QString address = where.section(':', 0, 0);
            const QHostAddress host(address);
            if (host.isNull() || !host.isLoopback()) {
                std::fprintf(stderr, "%s: only loopback addresses (127.0.0.0/8)\n",
                             a.toLocal8Bit().constData());
                return 2;
            }
            const bool hasPort = where.contains(QLatin1Char(':'));
            auto port = [&](quint16 def) {
                return hasPort ? static_cast<quint16>(where.section(':', 1, 1).toUInt()) : def;
            };
            if (kind == QLatin1String("astraxt")) {
                r = tcpScale<scalesim::SimAstraXT>(kind, address, port(50021),
                                                   scalesim::DescribeAstraXT, fault, faultParam,
                                                   &error);
            } else if (kind == QLatin1String("acbc4000")) {
                r = tcpScale<scalesim::SimAcBc4000>(kind, address, port(4031),
                                                    scalesim::DescribeAcBc4000, fault, faultParam,
                                                    &error);
            } else if (kind == QLatin1String("aclas")) {
                r = tcpScale<scalesim::SimAClas>(kind, address, port(5001), scalesim::DescribeAClas,
                                                 fault, faultParam, &error);
            } else {
                std::fprintf(stderr, "%s: unknown kind\n", a.toLocal8Bit().constData());
                return usage();
            }
        }
        if (!r.keep) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return 1;
        }
        out(QStringLiteral("listening: ") + r.name);
        scales.push_back(std::move(r));
    }
    if (scales.empty()) return usage();
    if (!portsFile.isEmpty()) {
        // The lines of other ports stay; a port simulated now replaces its earlier line, which
        // names a pseudo-terminal that is gone (the serial link program takes the first match).
        QStringList lines;
        {
            QFile old(portsFile);
            if (old.open(QIODevice::ReadOnly | QIODevice::Text))
                for (const QString& l : QString::fromLocal8Bit(old.readAll()).split('\n')) {
                    const QString key = l.section('=', 0, 0).trimmed();
                    bool replaced = false;
                    for (const QString& mine : portLines)
                        replaced = replaced ||
                                   key.compare(mine.section('=', 0, 0), Qt::CaseInsensitive) == 0;
                    if (!l.trimmed().isEmpty() && !replaced) lines << l;
                }
        }
        lines += portLines;
        QSaveFile f(portsFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Text))
            for (const QString& l : lines) f.write((l + QLatin1Char('\n')).toLocal8Bit());
        if (!f.commit()) {
            std::fprintf(stderr, "cannot write %s\n", portsFile.toLocal8Bit().constData());
            return 1;
        }
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    out(QStringLiteral("ready"));

    QElapsedTimer clock;
    clock.start();
    while (!stopRequested && (seconds <= 0 || clock.elapsed() < seconds * 1000LL)) {
        QThread::msleep(100);
        for (auto& s : scales)
            for (const QString& l : s.newLines()) out(l);
    }
    for (auto& s : scales)
        for (const QString& l : s.newLines()) out(l);
    for (auto& s : scales) out(QStringLiteral("summary: ") + s.summary());
    scales.clear();
    return 0;
}
