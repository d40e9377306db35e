// Speed of the host file import against a plain prepared-statement loop on the same rows.
//
//   import_bench [lines]     (default 100000)
//
// Rebuild: the file into an empty table (PLU_REFRESH 0) against a loop of INSERTs of the rows
// the import writes. Update: the same file over a table holding those rows (PLU_REFRESH 1)
// against a loop of UPDATEs by key. Each side runs three times in turn, each time on a database
// of its own; the best time counts. Wall times follow the machine's load and disk (the database
// syncs every page write); CPU times are the steadier figure.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "bench/common/BenchSupport.h"
#include "data/DataSet.h"
#include "import/ImportEngine.h"
#include "tests/import/ImportTestUtil.h"
#include "tests/support/TempDatabase.h"

namespace {

using importtest::hostLine;
using importtest::kLen;
using importtest::kStart;

// What the import writes for line i of the generated file.
struct Row {
    int dept, plu;
    QString name, item, text2;
    QString price, fixWeight, tare, shelf;
    bool counted;
    qlonglong code;
};

Row rowFor(int i) {
    Row r;
    r.plu = i;
    r.dept = 1 + i % 5;
    r.counted = i % 4 == 0;
    r.name = QStringLiteral("ÜRÜN %1 ŞİŞE ÇAĞ").arg(i);
    r.item = QStringLiteral("869%1").arg(i, 10, 10, QLatin1Char('0'));
    r.text2 = QStringLiteral("Ağırlık");
    r.price = QStringLiteral("%1.%2").arg(i % 9000 + 1).arg(i % 100, 2, 10, QLatin1Char('0'));
    r.fixWeight = QString::number(i % 500);
    r.tare = QString::number(i % 20);
    r.shelf = QString::number(1 + i % 30);
    r.code = 1000000000LL + i;
    return r;
}

QByteArray fileLine(const Row& r) {
    return hostLine({QString::number(r.plu), r.item, r.price, QString::number(r.dept),
                     r.counted ? "1" : "0", r.fixWeight, "0", "1", r.name, r.text2, "", r.shelf,
                     r.tare, "1", "20", r.counted ? QString::number(r.code) : QString()});
}

QString dec(const QString& whole) {
    return whole.contains('.') ? whole : whole + ".0000";
}

const char* kInsert =
    "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, FIXWEIGHT, TAREKODU, TARE, "
    "SHELF_LIFE, PRICE, WEIGHT_MODE, ISHIDA_KIND, BERKEL_KIND, ARTICLETXT2, ARTICLETXT3, "
    "ARTICLEFNT1, ARTICLEFNT2, ARTICLEFNT3, SALESMES1, SALESMES2, LABELFORMAT, RECCHANGED, "
    "SELECTED, BARTYPE, POSCODE, POSFLAG, POSBARKOD, TARIHTIPI, FUTPLU_INT1) "
    "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?, ?, ?, ?, ?, ?, "
    "?)";
const char* kUpdate =
    "UPDATE PLUTABLE SET PLUISMI = ?, ITEMKOD = ?, FIXWEIGHT = ?, TARE = ?, SHELF_LIFE = ?, "
    "PRICE = ?, WEIGHT_MODE = ?, ISHIDA_KIND = ?, BERKEL_KIND = ?, ARTICLETXT2 = ?, "
    "ARTICLETXT3 = ?, ARTICLEFNT1 = ?, ARTICLEFNT2 = ?, ARTICLEFNT3 = ?, SALESMES1 = ?, "
    "SALESMES2 = ?, LABELFORMAT = 1, RECCHANGED = 1, SELECTED = ?, BARTYPE = ?, POSCODE = ?, "
    "POSFLAG = ?, POSBARKOD = ?, TARIHTIPI = ?, FUTPLU_INT1 = ? "
    "WHERE SUBENO = ? AND DEPKODU = ? AND PLUKODU = ?";

// The values of every row, bound in statement order (not timed): the key columns lead the
// insert and close the update, the PLU columns between are the same for both.
QVariantList pluValues(const Row& r, int selected) {
    return {r.name,
            r.item,
            dec(r.fixWeight),
            dec(r.tare),
            dec(r.shelf),
            dec(r.price),
            r.counted ? 1 : 0,
            0,
            1,
            r.text2,
            QString(),
            3,
            3,
            3,
            0,
            0,
            selected,
            r.counted ? 4 : 1,
            r.counted ? 15 : 7,
            20,
            r.counted ? QVariant(r.code) : QVariant(QMetaType::fromType<qlonglong>()),
            4,
            r.counted ? 9 : 7};
}
QVector<QVariantList> insertValues(const QVector<Row>& rows, int selected) {
    QVector<QVariantList> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back(QVariantList{0, r.dept, r.plu} + pluValues(r, selected));
    return out;
}
QVector<QVariantList> updateValues(const QVector<Row>& rows, int selected) {
    QVector<QVariantList> out;
    out.reserve(rows.size());
    for (const Row& r : rows)
        out.push_back(pluValues(r, selected) + QVariantList{0, r.dept, r.plu});
    return out;
}

// Wall time and the process's CPU time (the embedded database engine runs inside the process,
// so its work counts too). On a busy machine the CPU time is the steadier figure.
struct Cost {
    qint64 wallMs = INT64_MAX;
    qint64 cpuMs = INT64_MAX;
    void keepBest(const Cost& c) {
        wallMs = std::min(wallMs, c.wallMs);
        cpuMs = std::min(cpuMs, c.cpuMs);
    }
};

qint64 cpuNowMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

class Meter {
public:
    Meter() : cpu0_(cpuNowMs()) { wall_.start(); }
    Cost done() const { return {wall_.elapsed(), cpuNowMs() - cpu0_}; }

private:
    QElapsedTimer wall_;
    qint64 cpu0_;
};

Cost plainLoop(const QString& connection, const char* sql, const QVector<QVariantList>& values) {
    QSqlQuery q(QSqlDatabase::database(connection, false));
    if (!q.prepare(QString::fromLatin1(sql))) qFatal("%s", qPrintable(q.lastError().text()));
    Meter m;
    for (const QVariantList& v : values) {
        for (int i = 0; i < v.size(); ++i) q.bindValue(i, v[i]);
        if (!q.exec()) qFatal("%s", qPrintable(q.lastError().text()));
    }
    return m.done();
}

Cost importRun(TKoraDM& dm, const QString& file, int expectedLines) {
    ImportEngine e(dm);
    Meter m;
    const auto r = e.run(0, file);
    const Cost ms = m.done();
    if (r.status != ImportEngine::Result::Status::Completed || r.lines != expectedLines)
        qFatal("import: %s (%d lines)", qPrintable(r.message), r.lines);
    return ms;
}

void setParams(TKoraDM& dm, int pluRefresh) {
    DataSet& p = dm.IBTblParam;
    if (p.isEmpty())
        p.append();
    else
        p.edit();
    for (int i = 0; i < 16; ++i) {
        const QString n = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        p.setValue("START" + n, kStart[i]);
        p.setValue("STOP" + n, kLen[i]);
    }
    p.setValue("PLU_REFRESH", pluRefresh);
    p.setValue("PLU_AUTO", 1);
    p.setValue("DIV100", 2);
    p.setValue("TARTI_FLAG", 0);
    p.setValue("ADET_FLAG", 1);
    p.setValue("XTTARBARKTIPI", 4);
    p.setValue("XTCNTPOSCODE", 15);
    p.setValue("XTWGTPOSCODE", 7);
    p.setValue("FUT_INT1", 9);
    p.setValue("FUT_INT2", 7);
    p.post();
    dm.commit();
}

// A fresh database with the module open and the layout set.
struct Fresh {
    explicit Fresh(int pluRefresh) {
        if (!db.ok()) qFatal("database: %s", qPrintable(db.error()));
        dm = db.openModule();
        if (!dm) qFatal("module: %s", qPrintable(db.error()));
        setParams(*dm, pluRefresh);
    }
    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? atoi(argv[1]) : 100000;
    QTemporaryDir dir;

    QVector<Row> rows;
    rows.reserve(n);
    QByteArray bytes;
    for (int i = 1; i <= n; ++i) {
        rows.push_back(rowFor(i));
        bytes += fileLine(rows.back()) + "\r\n";
    }
    const QString file = dir.path() + "/PLU.TXT";
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file));
    f.close();
    QFile load("/proc/loadavg");
    const QByteArray loadAvg = load.open(QIODevice::ReadOnly) ? load.readLine().trimmed() : "?";
    std::printf("host file: %d lines, %.1f MB; load average %s\n", n, bytes.size() / 1e6,
                loadAvg.constData());
    const auto ins = insertValues(rows, 1);
    const auto upd = updateValues(rows, 2);

    // Every measurement on a database of its own, so that none pays for another's garbage.
    Cost plainIns, impIns, plainUpd, impUpd;
    for (int round = 0; round < 3; ++round) {
        {
            Fresh x(0);
            plainIns.keepBest(plainLoop(x.dm->transParamConnection(), kInsert, ins));
        }
        {
            Fresh x(0);
            impIns.keepBest(importRun(*x.dm, file, n));
        }
        {
            Fresh x(1);
            plainLoop(x.dm->transParamConnection(), kInsert, ins);
            x.dm->commit();
            plainUpd.keepBest(plainLoop(x.dm->transParamConnection(), kUpdate, upd));
        }
        {
            Fresh x(1);
            plainLoop(x.dm->transParamConnection(), kInsert, ins);
            x.dm->commit();
            impUpd.keepBest(importRun(*x.dm, file, n));
        }
    }

    const auto rate = [n](qint64 ms) { return ms > 0 ? n * 1000.0 / ms : 0.0; };
    const auto report = [&](const char* what, const char* loop, const Cost& imp, const Cost& plain,
                            double target) {
        std::printf("%s wall: import %lld ms (%.0f lines/s), plain %s loop %lld ms, ratio %.2f\n",
                    what, (long long)imp.wallMs, rate(imp.wallMs), loop, (long long)plain.wallMs,
                    double(imp.wallMs) / plain.wallMs);
        std::printf(
            "%s cpu:  import %lld ms (%.0f lines/s), plain %s loop %lld ms, ratio %.2f "
            "(target <= %.1f)\n",
            what, (long long)imp.cpuMs, rate(imp.cpuMs), loop, (long long)plain.cpuMs,
            double(imp.cpuMs) / plain.cpuMs, target);
    };
    report("rebuild", "INSERT", impIns, plainIns, 1.5);
    report("update ", "UPDATE", impUpd, plainUpd, 2.0);
    std::printf(
        "target >= 20000 lines/s; peak memory of the benchmark process (with its "
        "precomputed rows) %ld MB\n",
        peakRssKb() / 1024);
    return 0;
}
