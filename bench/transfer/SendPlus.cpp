// Sends N PLUs scale by scale to simulated network scales on loopback and prints the wall time
// next to the sum of the pauses the protocol itself prescribes (10 ms after each reply, ...).
// bench_transfer_send [PLUS] [SCALES]   (defaults 10000 and 3)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>
#include <vector>

#include "data/DatabaseFile.h"
#include "data/TKoraDM.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/TTrnAstraXT.h"

namespace {

bool fill(const QString& path, const app::DbSettings& s, int plus, int scales, quint16 port) {
    QSqlDatabase d = QSqlDatabase::addDatabase("QIBASE", "fill");
    d.setDatabaseName(path);
    d.setUserName(s.user);
    d.setPassword(s.password);
    d.setConnectOptions("ISC_DPB_LC_CTYPE=UTF8");
    if (!d.open()) return false;
    d.transaction();
    QSqlQuery q(d);
    q.exec("INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')");
    q.exec(
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) VALUES (1, 0, 0, 0, "
        "3)");
    for (int m = 1; m <= scales; ++m)
        q.exec(
            QStringLiteral("INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
                           "PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (1, 0, 0, %1, 3, "
                           "'127.0.6.%1', %2, 'Tartı %1', 0, 0)")
                .arg(m)
                .arg(port));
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

// Counts the pauses without sleeping them: what is left is the cost of the code and the link.
class NoSleepClock : public TransferClock {
protected:
    void sleep(int) override {}
};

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
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress("127.0.6.1"), 0);
        port = probe.serverPort();
    }
    if (!dbfile::create(path, settings, &error) || !fill(path, settings, plus, scales, port)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 2;
    }
    QSqlDatabase::removeDatabase("fill");

    std::vector<std::unique_ptr<scalesim::SimAstraXT>> sims;
    for (int m = 1; m <= scales; ++m) {
        sims.push_back(std::make_unique<scalesim::SimAstraXT>());
        if (!sims.back()->start(QStringLiteral("127.0.6.%1").arg(m), port)) {
            std::fprintf(stderr, "cannot listen on 127.0.6.%d:%u\n", m, port);
            return 2;
        }
    }

    TKoraDM dm(path, settings);
    if (!dm.open(&error)) {
        std::fprintf(stderr, "database: %s\n", qPrintable(error));
        return 2;
    }
    KoraDM = &dm;

    // First without sleeping the pauses (the cost of the code and the link alone), then with the
    // protocol's own values really slept.
    NoSleepClock bare;
    QElapsedTimer wall;
    wall.start();
    {
        TTrnAstraXT t(nullptr, &bare);
        t.ScalePort = port;
        t.BranchNo = 1;
        t.AutoMode = true;
        t.RunSend();
    }
    const qint64 bareMs = wall.elapsed();
    if (qEnvironmentVariableIsSet("BENCH_DETAIL")) {
        TTrnAstraXT t(nullptr, &bare);
        t.ScalePort = port;
        t.CurrentBranch = 1;
        wall.restart();
        t.WritePluFile();
        std::printf("  staging file               %8lld ms\n",
                    static_cast<long long>(wall.elapsed()));
        dm.IBTblDefs.locate({"MAKKODU"}, {1});
        wall.restart();
        t.SendPluFile(true);
        std::printf("  one scale, file sent       %8lld ms\n",
                    static_cast<long long>(wall.elapsed()));
    }
    for (const auto& s : sims) s->clearRecording();

    TransferClock clock;
    wall.restart();
    bool ok = false;
    {
        TTrnAstraXT t(nullptr, &clock);
        t.ScalePort = port;
        t.BranchNo = 1;
        t.AutoMode = true;
        ok = t.RunSend();
    }
    const qint64 ms = wall.elapsed();
    const qint64 pauses = clock.pausedMs();
    int received = 0;
    for (const auto& s : sims) received += s->pluRecords().size();

    std::printf(
        "Astra XT, scale by scale: %d PLUs to %d simulated scales (%d records received)%s\n", plus,
        scales, received, ok ? "" : "  RUN FAILED");
    std::printf("  wall time                 %8lld ms\n", static_cast<long long>(ms));
    std::printf("  prescribed pauses         %8lld ms\n", static_cast<long long>(pauses));
    std::printf("  same run, pauses not slept%8lld ms\n", static_cast<long long>(bareMs));
    std::printf("  wall / pauses             %8.3f   (target <= 1.200: %s)\n",
                pauses > 0 ? double(ms) / double(pauses) : 0.0,
                pauses > 0 && ms <= pauses * 1.2 ? "met" : "NOT met");
    return ok && received == plus * scales ? 0 : 1;
}
