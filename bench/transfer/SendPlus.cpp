// Sends N PLUs scale by scale to simulated network scales on loopback (Astra XT, AC/BC 4000 and
// ACLAS in turn) and prints the wall time next to the sum of the pauses the protocol itself
// prescribes (10 ms after each reply, ...). Each family runs twice: once with the pauses counted
// but not slept (the cost of the code and the link alone), once with them really slept.
// bench_transfer_send [PLUS] [SCALES]   (defaults 10000 and 3)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "data/DatabaseFile.h"
#include "data/TKoraDM.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"

namespace {

// Overrides only sleep, so the transfer runs without waiting while the rest of the clock's
// behaviour stays as in the base class.
class NoSleepClock : public TransferClock {
protected:
    void sleep(int) override {}
};

// The last octet is family × 10 + m; for example, family 2, scale 3 gives 127.0.6.23. Addresses
// stay distinct across families while SCALES is at most 10.
QString scaleAddress(int family, int m) {
    return QStringLiteral("127.0.6.%1").arg(family * 10 + m);
}

// Opens its own "fill" connection with the UTF8 character set and writes everything in one
// transaction. Each family gets a MAKKODU 0 row carrying only its group and type, followed by one
// row per scale with the family's port. It returns false at the first failing PLU insert, before
// any commit.
bool fill(const QString& path, const app::DbSettings& s, int plus, int scales,
          const quint16 ports[3]) {
    QSqlDatabase d = QSqlDatabase::addDatabase("QIBASE", "fill");
    d.setDatabaseName(path);
    d.setUserName(s.user);
    d.setPassword(s.password);
    d.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    if (!d.open()) return false;
    d.transaction();
    QSqlQuery q(d);
    q.exec("INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')");
    const int types[3] = {3, 0, 6};
    for (int fam = 0; fam < 3; ++fam) {
        q.exec(QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) "
                              "VALUES (1, 0, %1, 0, %2)")
                   .arg(fam)
                   .arg(types[fam]));
        for (int m = 1; m <= scales; ++m)
            q.exec(QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, "
                                  "MAKTIPI, IP, PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, "
                                  "%1, %2, %3, '%4', %5, 'Tartı %2', 0, 0)")
                       .arg(fam)
                       .arg(m)
                       .arg(types[fam])
                       .arg(scaleAddress(fam, m))
                       .arg(ports[fam]));
    }
    q.prepare(
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, FIXWEIGHT, "
        "TARE, SHELF_LIFE, WEIGHT_MODE, RECCHANGED, SELECTED, BARTYPE, POSCODE, ARTICLEFNT1, "
        "POSBARKOD) VALUES (1, 1, ?, ?, ?, ?, 0, 0, 5, 0, 1, 0, 1, 7, 3, ?)");
    for (int i = 1; i <= plus; ++i) {
        q.bindValue(0, i);
        q.bindValue(1, QStringLiteral("Ürün adı %1 şeftali").arg(i));
        q.bindValue(2, QString::number(2000000 + i));
        q.bindValue(3, 12.5 + i % 100);
        q.bindValue(4, qint64(1000000 + i));
        if (!q.exec()) return false;
    }
    d.commit();
    d.close();
    return true;
}

// With setPort false the transfer keeps whatever port it uses by default. The NETPARAM rows still
// carry the port found for that family.
template <class Transfer>
bool runOnce(const KoraContext& ctx, TransferClock& clock, quint16 port, bool setPort) {
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.AutoMode = true;
    Transfer t(ctx, settings, nullptr, &clock);
    if (setPort) t.ScalePort = port;
    return t.RunSend();
}

// Prints the wall time against the prescribed pauses. For example, 11500 ms of wall time against
// 10000 ms of pauses gives 1.150, within the 1.2 target. With no prescribed pause the ratio is
// left out.
void report(const char* family, int plus, int scales, int received, bool ok, qint64 bareMs,
            qint64 ms, qint64 pauses) {
    std::printf("%s, scale by scale: %d PLUs to %d simulated scales (%d records received)%s\n",
                family, plus, scales, received, ok ? "" : "  RUN FAILED");
    std::printf("  wall time                   %8lld ms\n", static_cast<long long>(ms));
    std::printf("  prescribed pauses           %8lld ms\n", static_cast<long long>(pauses));
    std::printf("  same run, pauses not slept  %8lld ms\n", static_cast<long long>(bareMs));
    if (pauses > 0)
        std::printf("  wall / pauses               %8.3f   (target <= 1.200: %s)\n",
                    double(ms) / double(pauses), ms <= pauses * 1.2 ? "met" : "NOT met");
    else
        std::printf("  no pause is prescribed: every datagram waits for the scale's answer\n");
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qputenv("TARVIK_UNATTENDED", "1");
    const int plus = argc > 1 ? atoi(argv[1]) : 10000;
    const int scales = argc > 2 ? atoi(argv[2]) : 3;

    QTemporaryDir dir;
    qputenv("TARVIK_HOME", dir.path().toLocal8Bit());
    const QString path = dir.path() + "/Olvado.GDB";
    app::DbSettings settings;
    QString error;
    // Finds a free port for each family by listening on port 0 at that family's first scale
    // address. The servers close at the end of the block, so the simulators can then bind those
    // ports.
    quint16 ports[3] = {0, 0, 0};
    {
        QTcpServer a, b;
        a.listen(QHostAddress(scaleAddress(0, 1)), 0);
        b.listen(QHostAddress(scaleAddress(1, 1)), 0);
        ports[0] = a.serverPort();
        ports[1] = b.serverPort();
        QUdpSocket c;
        c.bind(QHostAddress(scaleAddress(2, 1)), 0);
        ports[2] = c.localPort();
    }
    // fill sets no error text, so a failed fill prints "database:" with an empty message.
    if (!dbfile::create(path, settings, &error) || !fill(path, settings, plus, scales, ports)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 2;
    }
    QSqlDatabase::removeDatabase("fill");

    std::vector<std::unique_ptr<scalesim::SimAstraXT>> xt;
    std::vector<std::unique_ptr<scalesim::SimAcBc4000>> acbc;
    std::vector<std::unique_ptr<scalesim::SimAClas>> aclas;
    for (int m = 1; m <= scales; ++m) {
        xt.push_back(std::make_unique<scalesim::SimAstraXT>());
        acbc.push_back(std::make_unique<scalesim::SimAcBc4000>());
        aclas.push_back(std::make_unique<scalesim::SimAClas>());
        if (!xt.back()->start(scaleAddress(0, m), ports[0]) ||
            !acbc.back()->start(scaleAddress(1, m), ports[1]) ||
            !aclas.back()->start(scaleAddress(2, m), ports[2])) {
            std::fprintf(stderr, "cannot listen on the loopback addresses 127.0.6.x\n");
            return 2;
        }
    }

    TKoraDM dm(path, settings);
    if (!dm.open(&error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 2;
    }
    KoraContext ctx;
    ctx.KoraDM = &dm;

    int failures = 0;
    auto measure = [&](const char* name, const std::function<bool(TransferClock&)>& run,
                       const std::function<int()>& received, const std::function<void()>& clear) {
        // Runs once on a clock that does not sleep, then clears the recordings, so the record
        // count comes only from the slept run. That run's clock supplies the prescribed pauses
        // through pausedMs.
        NoSleepClock bare;
        QElapsedTimer wall;
        wall.start();
        run(bare);
        const qint64 bareMs = wall.elapsed();
        clear();
        TransferClock clock;
        wall.restart();
        const bool ok = run(clock);
        const qint64 ms = wall.elapsed();
        const int got = received();
        report(name, plus, scales, got, ok, bareMs, ms, clock.pausedMs());
        // A run counts as failed when RunSend reports failure or the scales received other than
        // PLUS × SCALES records.
        if (!ok || got != plus * scales) ++failures;
    };

    measure(
        "Astra XT", [&](TransferClock& c) { return runOnce<TTrnAstraXT>(ctx, c, ports[0], true); },
        [&] {
            int n = 0;
            for (auto& s : xt) n += s->pluRecords().size();
            return n;
        },
        [&] {
            for (auto& s : xt) s->clearRecording();
        });
    measure(
        "AC/BC 4000", [&](TransferClock& c) { return runOnce<TTrnAcBc4000>(ctx, c, 0, false); },
        [&] {
            int n = 0;
            for (auto& s : acbc) n += s->records().size();
            return n;
        },
        [&] {
            for (auto& s : acbc) s->clearRecording();
        });
    measure(
        "ACLAS", [&](TransferClock& c) { return runOnce<TTrnAClas>(ctx, c, ports[2], true); },
        [&] {
            int n = 0;
            // A PLU is counted for each non-zero 64-byte slot from offset 3 in datagrams starting
            // with 0x0B; a shorter trailing part is skipped.
            for (auto& s : aclas)
                for (const QByteArray& d : s->datagrams())
                    if (!d.isEmpty() && d[0] == 0x0B) {
                        for (int o = 3; o + 64 <= d.size(); o += 64)
                            if (d.mid(o, 64) != QByteArray(64, '\0')) ++n;
                    }
            return n;
        },
        [&] {
            for (auto& s : aclas) s->clearRecording();
        });
    // Exits with 1 if any family's slept run failed or came up short.
    return failures == 0 ? 0 : 1;
}
