// A store far from its database server: the demo store's unattended run and an editor save
// through a relay that holds every packet a moment each way, against the same store reached
// straight. Both leave the same rows and send the scales the same bytes, and the round trips
// of the run grow with its branches and scales, not with its PLU rows.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <memory>

#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "scale/PluEditorCore.h"
#include "tests/support/DemoStore.h"
#include "tests/support/ScaleProgram.h"
#include "tests/support/TempDatabase.h"
#include "tools/relay/DelayRelay.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"

namespace {

constexpr quint16 kServerPort = 3050;
constexpr int kBranches = 2;
constexpr int kScales = 4;  // two Astra XT, an AC/BC 4000, an ACLAS

struct Outcome {
    int exitCode = -1;
    QString messages;
    QStringList rows;             // every table, addresses and times left out
    QList<QByteArray> received;   // each scale's bytes
    long long runRoundTrips = 0;  // the unattended run's
    long long saveRoundTrips = 0;
};

// Every row of every table of the store, as text: the scales' addresses stand as NET and the
// store's folder as HOME/ (each run has its own), times as T (they differ by nature).
QStringList everyRow(TempDatabase& db, const QString& net) {
    const QString home = db.dir();
    QStringList out;
    auto dm = db.openModule();
    if (!dm) return {db.error()};
    QSqlDatabase d = QSqlDatabase::database(dm->trnParamConnection());
    for (const QString& table : d.tables()) {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        const int columns = d.record(table).count();
        QStringList order;
        for (int i = 1; i <= columns; ++i) order << QString::number(i);
        if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order.join(", "))))
            return {table + ": " + q.lastError().text()};
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < columns; ++i) {
                const QVariant v = q.value(i);
                if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate ||
                    v.typeId() == QMetaType::QTime)
                    values << "T";
                else
                    values << (v.isNull()
                                   ? "NULL"
                                   : v.toString().replace(net, "NET").replace(home, "HOME/"));
            }
            out << table + ": " + values.join('|');
        }
    }
    return out;
}

// The demo store (network scales only) with `plus` PLUs a branch, run once by "TarvikScale
// auto" and then edited once in the PLU editor, straight or through a relay.
Outcome runStore(int plus, bool far, const QString& net) {
    Outcome o;
    TempDatabase db;
    EXPECT_TRUE(db.ok()) << db.error().toStdString();
    const QString home = db.dir();
    EXPECT_TRUE(demostore::writeHostFile(home + "SUBE1.TXT", 1, plus));
    EXPECT_TRUE(demostore::writeHostFile(home + "SUBE2.TXT", 2, plus));
    EXPECT_TRUE(db.exec(demostore::storeRows(home, net, false))) << db.error().toStdString();
    scalesim::SimAstraXT xt1, xt2;
    scalesim::SimAcBc4000 acbc;
    scalesim::SimAClas aclas;
    EXPECT_TRUE(xt1.start(net + ".11", 50021));
    EXPECT_TRUE(xt2.start(net + ".12", 50021));
    EXPECT_TRUE(acbc.start(net + ".21", 4031));
    EXPECT_TRUE(aclas.start(net + ".31", 5001));
    // A short delay: the count of round trips is what is measured, not the time.
    DelayRelay relay(kServerPort, 2, 2);
    std::string error;
    EXPECT_TRUE(relay.start(&error)) << error;
    const QString server = far ? QStringLiteral("127.0.0.1/%1").arg(relay.port())
                               : QString::fromLocal8Bit(qgetenv("TARVIK_TEST_SERVER"));
    {
        QFile ini(home + "Tarvik.ini");
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[Database]\nServer=%1\n").arg(server).toUtf8());
    }
    relay.resetCounts();
    QProcess run;
    startScaleProgram(run, home, "auto");
    EXPECT_TRUE(run.waitForFinished(120000));
    o.exitCode = run.exitCode();
    o.messages = programMessages(run);
    o.runRoundTrips = relay.counts().roundTrips;

    // The PLU editor saves a new price and name of PLU 7 of branch 2.
    {
        app::DbSettings settings = db.settings();
        settings.server = server;
        TKoraDM dm(db.path(), settings);
        QString openError;
        EXPECT_TRUE(dm.open(&openError)) << openError.toStdString();
        PluEditorCore editor(dm);
        DataSet& plu = dm.IBPLU;
        EXPECT_TRUE(plu.locate({"SUBENO", "DEPKODU", "PLUKODU"}, {2, 2, 7}));
        PluEditorCore::Picks picks = editor.load();
        relay.resetCounts();
        plu.edit();
        plu.setValue("PRICE", 123.45);
        plu.setValue("PLUISMI", QStringLiteral("Şeftali kurusu"));
        try {
            EXPECT_EQ(editor.save(picks), QString());
        } catch (const DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        o.saveRoundTrips = relay.counts().roundTrips;
    }
    o.rows = everyRow(db, net);
    // The ACLAS scale is first sent the clock (0E 01, then year, month, day, hour, minute,
    // second at bytes 7-12): the time is left out.
    QByteArray aclasBytes;
    for (QByteArray d : aclas.datagrams()) {
        if (d.startsWith("\x0e\x01") && d.size() >= 13) d.replace(7, 6, QByteArray(6, 'T'));
        aclasBytes += d;
    }
    o.received = {xt1.received(), xt2.received(), acbc.received(), aclasBytes};
    return o;
}

}  // namespace

TEST(FarServer, ARunThroughASlowLineLeavesWhatAStraightRunLeavesInFewRoundTrips) {
    if (qEnvironmentVariableIsEmpty("TARVIK_TEST_SERVER"))
        GTEST_SKIP() << "needs a database server (TARVIK_TEST_SERVER)";
    // More PLUs a branch than one block of the import carries.
    constexpr int kPlus = 300;
    const Outcome straight = runStore(kPlus, false, "127.0.45");
    const Outcome far = runStore(kPlus, true, "127.0.46");
    ASSERT_EQ(straight.exitCode, 0) << straight.messages.toStdString();
    ASSERT_EQ(far.exitCode, 0) << far.messages.toStdString();
    EXPECT_EQ(far.rows, straight.rows);
    for (int i = 0; i < std::min(far.rows.size(), straight.rows.size()); ++i)
        if (far.rows[i] != straight.rows[i]) {
            ADD_FAILURE() << "first row that differs:\n"
                          << far.rows[i].toStdString() << "\n"
                          << straight.rows[i].toStdString();
            break;
        }
    EXPECT_GT(straight.rows.filter("PLUTABLE: ").size(), 2 * kPlus - 1);
    // The editor's save is among them.
    EXPECT_EQ(straight.rows.filter(QStringLiteral("PLUTABLE: 2|2|7|Şeftali kurusu|")).size(), 1);
    ASSERT_EQ(far.received.size(), straight.received.size());
    for (int i = 0; i < straight.received.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(straight.received[i].size(), kPlus);
        EXPECT_EQ(far.received[i], straight.received[i]);
    }

    // A run with twice the PLUs takes hardly more round trips: they follow the branches and
    // scales (a query and a few statements each), not the rows. (Writing the rows one by one,
    // or a few at a time, would add hundreds; the slack is for the history writer's thread,
    // whose connections follow its timing.)
    const Outcome bigger = runStore(2 * kPlus, true, "127.0.47");
    ASSERT_EQ(bigger.exitCode, 0) << bigger.messages.toStdString();
    std::printf("round trips: %lld with %d PLUs a branch, %lld with %d; editor save %lld\n",
                far.runRoundTrips, kPlus, bigger.runRoundTrips, 2 * kPlus, far.saveRoundTrips);
    EXPECT_LE(far.runRoundTrips, 70 + 25 * kBranches + 40 * kScales);
    EXPECT_LE(bigger.runRoundTrips, far.runRoundTrips + 10 * kBranches);
    // The save: two commits, the row read again and its update (the scales of the branch were
    // read when the editor stood on the row); never a read of the whole table (which took 24
    // with these 600 rows, and grows with them).
    EXPECT_LE(far.saveRoundTrips, 10);
}
