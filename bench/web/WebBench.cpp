// tarvik-web over a chain of 1,000 scales in 50 branches: 100 requests of "/" and of
// "/api/status" in a row, each on a connection of its own; median and worst latency.
//   bench_web [scales [hours]]   (defaults 1000 scales, 24 hourly attempts each)
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bench/common/BenchSupport.h"
#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/web/WebProgram.h"

namespace {

constexpr int kBranches = 50;

bool fill(const QString& path, int scales, int hours) {
    QSqlDatabase d = openBenchDatabase(path, "bench-fill");
    QSqlQuery q(d);
    q.prepare("INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (?, ?)");
    for (int b = 1; b <= kBranches; ++b) {
        q.bindValue(0, b);
        q.bindValue(1, QString("Şube %1 Çarşı").arg(b));
        if (!q.exec()) return false;
    }
    const int perBranch = (scales + kBranches - 1) / kBranches;
    const int types[] = {0, 1, 3, 6, 7};
    q.prepare(
        "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
        "DESCRIPTION, NOTWORK, NOTSEND) VALUES (?, 0, ?, ?, ?, ?, 50021, ?, 0, 0)");
    for (int i = 0; i < scales; ++i) {
        const int b = 1 + i / perBranch;
        q.bindValue(0, b);
        q.bindValue(1, b);
        q.bindValue(2, 1 + i % perBranch);
        q.bindValue(3, types[i % 5]);
        q.bindValue(4, QString("10.%1.0.%2").arg(b).arg(1 + i % perBranch));
        q.bindValue(5, QString("Reyon %1 <%2>").arg(i % perBranch).arg(i));
        if (!q.exec()) return false;
    }
    // Changed PLUs waiting in every branch.
    q.prepare(
        "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, RECCHANGED) "
        "VALUES (?, 1, ?, 'Ürün', 1)");
    for (int p = 1; p <= 20000; ++p) {
        q.bindValue(0, 1 + p % kBranches);
        q.bindValue(1, p);
        if (!q.exec()) return false;
    }
    d.commit();
    d = QSqlDatabase();
    QSqlDatabase::removeDatabase("bench-fill");

    // Hourly attempts; one scale in 20 failed its last one.
    QString error;
    QSqlDatabase c = status::openConnection("bench-history", path, app::DbSettings(), &error);
    if (!c.isValid()) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return false;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int h = hours; h >= 1; --h) {
        QVector<status::Attempt> round;
        for (int i = 0; i < scales; ++i) {
            status::Attempt a;
            a.scale.branch = 1 + i / perBranch;
            a.scale.group = a.scale.branch;
            a.scale.machine = 1 + i % perBranch;
            a.at = now.addSecs(-3600 * h);
            a.operation = status::kPlu;
            a.by = status::kByAuto;
            a.toSend = 400;
            a.ok = !(h == 1 && i % 20 == 7);
            a.acked = a.ok ? 400 : 12;
            if (!a.ok)
                a.error = QString("Terazi cevap vermedi (10.%1.0.%2)")
                              .arg(a.scale.branch)
                              .arg(a.scale.machine);
            round.push_back(a);
        }
        if (!status::writeAttempts(c, round, 90, &error, now)) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return false;
        }
    }
    c = QSqlDatabase();
    status::closeConnection("bench-history");
    return true;
}

struct Figures {
    double median = 0, worst = 0;
    qint64 bytes = 0;
    int failures = 0;
};

Figures measure(quint16 port, const QByteArray& target, int requests) {
    QVector<double> ms;
    Figures f;
    for (int i = 0; i < requests; ++i) {
        QElapsedTimer t;
        t.start();
        const HttpReply r = httpRequest(port, target);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (r.status != 200) ++f.failures;
        f.bytes = r.body.size();
    }
    std::sort(ms.begin(), ms.end());
    f.median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
    f.worst = ms.last();
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int scales = argc > 1 ? std::max(1, atoi(argv[1])) : 1000;
    const int hours = argc > 2 ? std::max(1, atoi(argv[2])) : 24;
    if (qEnvironmentVariableIsEmpty("TARVIK_BIN"))
        qputenv("TARVIK_BIN", QCoreApplication::applicationDirPath().toLocal8Bit());

    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777));
    const QString home = dir.path() + "/";
    if (!createBenchDatabase(home + "Olvado.GDB")) return 1;
    QElapsedTimer t;
    t.start();
    if (!fill(home + "Olvado.GDB", scales, hours)) {
        std::fprintf(stderr, "bench_web: could not fill the database\n");
        return 1;
    }
    std::printf(
        "bench_web: %d scales in %d branches, %d hourly attempts each (%d history rows), "
        "filled in %.1f s\n",
        scales, kBranches, hours, scales * hours, t.elapsed() / 1000.0);

    // As installed (one read serves the requests of a few seconds), then reading the database
    // for every request.
    for (const int cache : {-1, 0}) {
        QFile ini(home + "Tarvik.ini");
        if (!ini.open(QIODevice::WriteOnly)) return 1;
        if (cache >= 0) ini.write(QString("[Web]\nCacheSeconds=%1\n").arg(cache).toUtf8());
        ini.close();
        WebProgram web;
        if (!web.start(home)) {
            std::fprintf(stderr, "bench_web: tarvik-web did not start: %s\n",
                         web.errors.toLocal8Bit().constData());
            return 1;
        }
        std::printf("bench_web: %s\n", cache < 0 ? "[Web] CacheSeconds= default (5 s)"
                                                 : "[Web] CacheSeconds=0 (a read per request)");
        httpRequest(web.port, "/");  // the first connection to the database
        for (const QByteArray& target : {QByteArray("/"), QByteArray("/api/status")}) {
            const Figures f = measure(web.port, target, 100);
            std::printf(
                "bench_web:   100 x GET %-12s median %7.2f ms  worst %7.2f ms  "
                "(%lld bytes, %d not 200)\n",
                target.constData(), f.median, f.worst, f.bytes, f.failures);
        }
    }
    std::printf("bench_web: target: median < 50 ms, worst < 200 ms\n");
    return 0;
}
