// The scales of a branch served at the same time: every family against simulated scales on
// loopback addresses and a real temporary database.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <functional>
#include <limits>

#include "data/StopRequest.h"
#include "tests/transfer/TransferRunFixture.h"
#include "tools/scalesim/SimAClas.h"
#include "tools/scalesim/SimAcBc4000.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/TTrnAClas.h"
#include "transfer/TTrnAcBc4000.h"
#include "transfer/TTrnAstraXT.h"
#include "ui/Messages.h"

using scalesim::Fault;

namespace {

// Loopback addresses of this test binary: 127.0.33.x.
QString addr(int n) {
    return loopbackAddress(33, n);
}

enum class Kind { AstraXT, AcBc4000, AClas };

const char* nameOf(Kind k) {
    return k == Kind::AstraXT ? "AstraXT" : k == Kind::AcBc4000 ? "AcBc4000" : "AClas";
}

// A simulated scale of any family: what it received, unit by unit (a connection's bytes for the
// TCP families, a datagram for ACLAS).
class AnySim {
public:
    AnySim(Kind kind, const QString& address, quint16 port, Fault fault, int param) {
        if (kind == Kind::AClas) {
            udp_ = std::make_unique<scalesim::SimAClas>();
            ok_ = udp_->start(address, port);
            if (fault != Fault::None) udp_->setFault(fault, param);
            return;
        }
        if (kind == Kind::AstraXT) {
            auto xt = std::make_unique<scalesim::SimAstraXT>();
            xt_ = xt.get();
            tcp_ = std::move(xt);
        } else {
            tcp_ = std::make_unique<scalesim::SimAcBc4000>();
        }
        ok_ = tcp_->start(address, port);
        if (fault != Fault::None) tcp_->setFault(fault, param);
    }
    bool ok() const { return ok_; }
    QList<QByteArray> units() const { return udp_ ? udp_->datagrams() : tcp_->connections(); }
    // The PLU records received.
    int plus() const {
        if (xt_) return xt_->pluRecords().size();
        int n = 0;
        if (udp_) {
            // Four 64-byte records a datagram; the unused places are zero.
            for (const QByteArray& d : udp_->datagrams())
                if (d.startsWith('\x0B'))
                    for (int o = 3; o + 64 <= d.size(); o += 64)
                        if (d.mid(o, 64) != QByteArray(64, '\0')) ++n;
            return n;
        }
        for (const scalesim::ReceivedFrame& f : tcp_->frames()) {
            if (!f.bytes.startsWith(QByteArray::fromHex("1001"))) continue;
            for (int o = 8; o + 8 <= f.bytes.size(); ++n)
                o += 8 + static_cast<int>(qFromBigEndian<quint32>(f.bytes.constData() + o + 4));
        }
        return n;
    }
    // Whether a unit carries PLU records.
    static bool isPluUnit(Kind kind, const QByteArray& unit) {
        switch (kind) {
            case Kind::AstraXT:
                return unit.startsWith('\x30');
            case Kind::AcBc4000:
                return unit.startsWith(QByteArray::fromHex("1001"));
            case Kind::AClas:
                return unit.startsWith('\x0B');
        }
        return false;
    }
    // Called in the scale's thread for every unit received, with its bytes.
    void observeUnits(const std::function<void(const QByteArray&)>& fn) {
        if (udp_)
            udp_->setObserver(fn);
        else
            tcp_->setObserver([fn](const scalesim::ReceivedFrame& f) { fn(f.bytes); });
    }
    // Called in the scale's thread for every unit received.
    void observe(const std::function<void()>& fn) {
        if (udp_)
            udp_->setObserver([fn](const QByteArray&) { fn(); });
        else
            tcp_->setObserver([fn](const scalesim::ReceivedFrame&) { fn(); });
    }

private:
    std::unique_ptr<scalesim::SimTcpScale> tcp_;
    std::unique_ptr<scalesim::SimAClas> udp_;
    scalesim::SimAstraXT* xt_ = nullptr;
    bool ok_ = false;
};

class ParallelSend : public TransferRunFixture, public ::testing::WithParamInterface<Kind> {
protected:
    ParallelSend()
        : TransferRunFixture(addr(1), GetParam() == Kind::AClas ? Link::Udp : Link::Tcp) {}
    void SetUp() override {
        TransferRunFixture::SetUp();
        if (HasFatalFailure()) return;
        clock.fixedNow = QDateTime(QDate(2026, 12, 13), QTime(9, 5, 41));
        clock.udpReplyMs = 300;
        sql << "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')"
            << "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'Şube 2')"
            << "INSERT INTO MESAJLAR (MESAJTIP, KODU, MSGFONT, MESAJ) VALUES (2, 1, 0, 'Afiyet "
               "olsun')"
            << "INSERT INTO MESAJLAR (MESAJTIP, KODU, MSGFONT, MESAJ) VALUES (3, 2, 0, 'Taze')";
    }
    void TearDown() override {
        sims.clear();
        stoprequest::reset();
        TransferRunFixture::TearDown();
    }
    int makTipi() const {
        return GetParam() == Kind::AstraXT ? 3 : GetParam() == Kind::AcBc4000 ? 0 : 6;
    }
    void scale(int sube, int mak) {
        sql << QStringLiteral(
                   "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, "
                   "PORT, DESCRIPTION, NOTWORK, NOTSEND) VALUES (%1, 0, 0, %2, %3, '%4', %5, "
                   "'Tartı %2', 0, 0)")
                   .arg(sube)
                   .arg(mak)
                   .arg(makTipi())
                   .arg(addr(mak))
                   .arg(port);
    }
    void plus(int sube, int count) {
        for (int n = 1; n <= count; ++n)
            sql << QStringLiteral(
                       "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, "
                       "PRICE, WEIGHT_MODE, RECCHANGED, SHELF_LIFE) VALUES (%1, 1, %2, "
                       "'Ürün %2', '%3', %2.5, 0, 1, 13)")
                       .arg(sube)
                       .arg(n)
                       .arg(2000000 + n);
    }
    AnySim& sim(int n, Fault fault = Fault::None, int param = 0) {
        sims.push_back(std::make_unique<AnySim>(GetParam(), addr(n), port, fault, param));
        EXPECT_TRUE(sims.back()->ok()) << addr(n).toStdString();
        return *sims.back();
    }
    bool run(TransferSettings settings) {
        settings.AutoMode = true;
        settings.SendMessages = true;
        switch (GetParam()) {
            case Kind::AstraXT: {
                TTrnAstraXT t(context(), settings, &view, &clock);
                t.ScalePort = port;
                return t.RunSend();
            }
            case Kind::AcBc4000: {
                TTrnAcBc4000 t(context(), settings, &view, &clock);
                return t.RunSend();
            }
            case Kind::AClas: {
                TTrnAClas t(context(), settings, &view, &clock);
                t.ScalePort = port;
                return t.RunSend();
            }
        }
        return false;
    }
    int plusReceived(const AnySim& s) const { return s.plus(); }
    QString summaryLog() const {
        return readCp1254File(db.dir() +
                              (GetParam() == Kind::AcBc4000 ? "Status.log" : "TStatus.log"));
    }

    std::vector<std::unique_ptr<AnySim>> sims;
};

// The time stamps of the logs ("Tarih : ... Saat : ...") differ between two runs.
QString withoutTimes(QString log) {
    log.remove(QRegularExpression(QStringLiteral("Tarih : [^\\r\\n]*")));
    return log;
}

}  // namespace

// Eight scales of a branch served at once each get exactly the units one scale of another branch
// gets alone, also when the first of them answers slowly and finishes last.
TEST_P(ParallelSend, EachOfEightScalesGetsWhatOneGetsAlone) {
    for (int m = 1; m <= 8; ++m) scale(1, m);
    scale(2, 9);
    plus(1, 120);
    plus(2, 120);
    sql << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('77', '1', 1)"
        << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('77', '1', 2)";
    open();
    for (int m = 1; m <= 9; ++m) sim(m);
    sims[0]->observe([] { QThread::msleep(3); });
    TransferSettings settings;
    settings.SendDeleted = true;
    settings.Parallel = 16;
    EXPECT_TRUE(run(settings));
    const QList<QByteArray> alone = sims[8]->units();
    ASSERT_FALSE(alone.isEmpty());
    EXPECT_EQ(plusReceived(*sims[8]), 120);
    for (int m = 1; m <= 8; ++m) {
        const QList<QByteArray> got = sims[m - 1]->units();
        ASSERT_EQ(got.size(), alone.size()) << "scale " << m;
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(hexOf(got[i]), hexOf(alone[i])) << "scale " << m << " unit " << i;
        EXPECT_EQ(notSend(m), 0) << m;
    }
    // One line per scale in the order of the scales, whatever order they finished in.
    const QString log = summaryLog();
    int at = 0;
    for (int m = 1; m <= 9; ++m) {
        const int next = log.indexOf(addr(m) + QStringLiteral(" Tartı %1\t teraziye (").arg(m));
        EXPECT_GT(next, at) << m;
        at = next;
    }
    ASSERT_EQ(view.scaleLines().size(), 1);  // the last branch's one scale
    EXPECT_EQ(view.scaleLines()[0].state, QStringLiteral("bitti"));
}

// One connection at a time is the order of old: the same bytes to every scale, and the same two
// logs, as eight connections at once.
TEST_P(ParallelSend, ParallelOneGivesTheSameBytesAndLogs) {
    for (int m = 1; m <= 8; ++m) scale(1, m);
    plus(1, 60);
    open();
    for (int m = 1; m <= 8; ++m) sim(m);
    sims[0]->observe([] { QThread::msleep(2); });
    auto units = [this] {
        QList<QList<QByteArray>> all;
        for (auto& s : sims) all << s->units();
        return all;
    };
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.Parallel = 1;
    EXPECT_TRUE(run(settings));
    const QList<QList<QByteArray>> serial = units();
    const QString serialStatus = statusLog(), serialSummary = summaryLog();
    QFile::remove(db.dir() + "Status.log");
    QFile::remove(db.dir() + "TStatus.log");
    sims.clear();
    for (int m = 1; m <= 8; ++m) sim(m);
    sims[0]->observe([] { QThread::msleep(2); });
    settings.Parallel = 8;
    EXPECT_TRUE(run(settings));
    const QList<QList<QByteArray>> parallel = units();
    for (int m = 0; m < 8; ++m) {
        ASSERT_EQ(parallel[m].size(), serial[m].size()) << m;
        for (int i = 0; i < serial[m].size(); ++i)
            EXPECT_EQ(hexOf(parallel[m][i]), hexOf(serial[m][i])) << m << " " << i;
    }
    EXPECT_EQ(withoutTimes(statusLog()).toStdString(), withoutTimes(serialStatus).toStdString());
    EXPECT_EQ(withoutTimes(summaryLog()).toStdString(), withoutTimes(serialSummary).toStdString());
}

// Record by record (XTONEORALL 1) three scales of a branch are served at once: each gets the
// very units a scale of another branch gets alone, and no scale receives a unit of PLU records
// before every scale received the one before it (seen from the scales' side, in the order their
// threads took the units in; each unit is answered before the transfer goes on, so the order
// does not depend on timing). The first scale is slow, so a scale that ran ahead would show.
TEST_P(ParallelSend, RecordOrderKeepsEachRecordAcrossTheBranchBeforeTheNext) {
    for (int m = 1; m <= 3; ++m) scale(1, m);
    scale(2, 4);
    plus(1, 120);
    plus(2, 120);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)"
        << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('77', '1', 1)"
        << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('78', '1', 1)"
        << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('77', '1', 2)"
        << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('78', '1', 2)";
    open();
    std::atomic<int> sequence{0};
    QMutex mutex;
    QList<QList<int>> arrivals(3);  // per scale of branch 1, when each PLU unit came
    for (int m = 1; m <= 4; ++m) {
        AnySim& s = sim(m);
        if (m == 4) continue;
        s.observeUnits([&, m](const QByteArray& unit) {
            if (!AnySim::isPluUnit(GetParam(), unit)) return;
            if (m == 1) QThread::msleep(3);
            QMutexLocker lock(&mutex);
            arrivals[m - 1] << ++sequence;
        });
    }
    TransferSettings settings;
    settings.SendDeleted = true;
    settings.Parallel = 16;
    EXPECT_TRUE(run(settings));
    const QList<QByteArray> alone = sims[3]->units();
    ASSERT_FALSE(alone.isEmpty());
    for (int m = 1; m <= 3; ++m) {
        const QList<QByteArray> got = sims[m - 1]->units();
        ASSERT_EQ(got.size(), alone.size()) << "scale " << m;
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(hexOf(got[i]), hexOf(alone[i])) << "scale " << m << " unit " << i;
        EXPECT_EQ(notSend(m), 0) << m;
    }
    ASSERT_GT(arrivals[0].size(), 1);
    for (int m = 1; m < 3; ++m) ASSERT_EQ(arrivals[m].size(), arrivals[0].size()) << m;
    for (int u = 1; u < arrivals[0].size(); ++u) {
        int firstOfNext = std::numeric_limits<int>::max(), lastOfThis = 0;
        for (int m = 0; m < 3; ++m) {
            firstOfNext = std::min(firstOfNext, arrivals[m][u]);
            lastOfThis = std::max(lastOfThis, arrivals[m][u - 1]);
        }
        EXPECT_GT(firstOfNext, lastOfThis) << "unit " << u;
    }
    // The summary still has one line per scale in the order of the scales.
    const QString log = summaryLog();
    int at = 0;
    for (int m = 1; m <= 4; ++m) {
        const int next = log.indexOf(addr(m) + QStringLiteral(" Tartı %1\t teraziye (").arg(m));
        EXPECT_GT(next, at) << m;
        at = next;
    }
}

// Record by record, one connection at a time is the order of old; served at once, every scale
// still gets the same bytes.
TEST_P(ParallelSend, RecordOrderParallelOneAndAtOnceSendTheSameBytes) {
    for (int m = 1; m <= 3; ++m) scale(1, m);
    plus(1, 101);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)"
        << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('77', '1', 1)";
    open();
    for (int m = 1; m <= 3; ++m) sim(m);
    auto units = [this] {
        QList<QList<QByteArray>> all;
        for (auto& s : sims) all << s->units();
        return all;
    };
    TransferSettings settings;
    settings.SendDeleted = true;
    settings.Parallel = 1;
    EXPECT_TRUE(run(settings));
    const QList<QList<QByteArray>> serial = units();
    sims.clear();
    for (int m = 1; m <= 3; ++m) sim(m);
    settings.Parallel = 16;
    EXPECT_TRUE(run(settings));
    const QList<QList<QByteArray>> parallel = units();
    for (int m = 0; m < 3; ++m) {
        ASSERT_FALSE(serial[m].isEmpty()) << m;
        ASSERT_EQ(parallel[m].size(), serial[m].size()) << m;
        for (int i = 0; i < serial[m].size(); ++i)
            EXPECT_EQ(hexOf(parallel[m][i]), hexOf(serial[m][i])) << m << " " << i;
        EXPECT_EQ(notSend(m + 1), 0) << m;
    }
}

// Record by record, a scale that never answers holds the others at the first record; a stop
// request (what SIGTERM and SIGINT make) ends every worker, those waiting for it too, and no
// scale is reported served.
TEST_P(ParallelSend, RecordOrderStopEndsWorkersHeldForASilentScale) {
    for (int m = 1; m <= 4; ++m) scale(1, m);
    plus(1, 200);
    sql << "INSERT INTO VARPARAM (XTONEORALL) VALUES (1)";
    open();
    clock.readTimeoutMs = clock.probeConnectMs = clock.connectMs = 600000;
    clock.udpReplyMs = 600000;
    sim(1, Fault::Silent);
    std::atomic<int> units{0};
    for (int m = 2; m <= 4; ++m)
        sim(m).observe([&units] {
            if (++units == 3) stoprequest::request();
        });
    TransferSettings settings;
    settings.Parallel = 16;
    EXPECT_FALSE(run(settings));
    const QString log = summaryLog();
    for (int m = 1; m <= 4; ++m) {
        EXPECT_EQ(notSend(m), 1) << m;
        EXPECT_FALSE(log.contains(addr(m) + QStringLiteral(" Tartı %1\t teraziye (").arg(m))) << m;
        // Held before their second record: an ACLAS scale that does not answer takes the
        // opening command, and its first record is the one it never confirms.
        if (m > 1) {
            EXPECT_LE(plusReceived(*sims[m - 1]), 1) << m;
        }
    }
}

// A silent and a dropping scale among six healthy ones: the six get everything while the two
// wait out their own time-outs, the two are marked, the run says so.
TEST_P(ParallelSend, SilentAndDroppingScalesCostOnlyTheirOwnTime) {
    for (int m = 1; m <= 8; ++m) scale(1, m);
    plus(1, 120);
    open();
    // A silent ACLAS scale waits out the time-out of every command.
    const int timeout = GetParam() == Kind::AClas ? 2000 : 3000;
    clock.readTimeoutMs = timeout;
    clock.udpReplyMs = timeout;
    QElapsedTimer since;
    QMutex mutex;
    QList<qint64> healthyLast(8, 0);
    sim(1, Fault::Silent);
    sim(2, Fault::DropMidBatch, 10);
    for (int m = 3; m <= 8; ++m)
        sim(m).observe([&, m] {
            QMutexLocker lock(&mutex);
            healthyLast[m - 1] = since.elapsed();
        });
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.Parallel = 16;
    since.start();
    EXPECT_FALSE(run(settings));
    EXPECT_EQ(notSend(1), 1);
    EXPECT_EQ(notSend(2), 1);
    const int whole = 120;
    for (int m = 3; m <= 8; ++m) {
        EXPECT_EQ(plusReceived(*sims[m - 1]), whole) << m;
        EXPECT_EQ(notSend(m), 0) << m;
        // Served while the silent scale still waited for its first answer: one after another
        // they would have started only after that wait.
        EXPECT_LT(healthyLast[m - 1], timeout) << m;
    }
    const QString log = summaryLog();
    EXPECT_TRUE(log.contains(addr(1) + " Tartı 1\t teraziye bilgi gönderilemedi !"));
    EXPECT_TRUE(log.contains(addr(2) + " Tartı 2\t teraziye bilgi gönderilemedi !"));
    for (const TransferView::ScaleLine& line : view.scaleLines())
        EXPECT_EQ(line.state.startsWith(QStringLiteral("gönderilemedi")),
                  line.scale.startsWith(addr(1) + " ") || line.scale.startsWith(addr(2) + " "))
            << line.scale.toStdString() << ": " << line.state.toStdString();
}

// A stop request (what SIGTERM and SIGINT make) mid-run ends every worker, also one waiting for
// a scale that never answers (its time-out here is ten minutes); a scale that did not confirm
// everything keeps its mark and no line says it was served.
TEST_P(ParallelSend, StopMidRunEndsEveryWorker) {
    for (int m = 1; m <= 6; ++m) scale(1, m);
    plus(1, 200);
    open();
    clock.readTimeoutMs = 600000;
    clock.udpReplyMs = 600000;
    sim(1, Fault::Silent);
    std::atomic<int> units{0};
    for (int m = 2; m <= 6; ++m)
        sim(m).observe([&units] {
            if (++units == 12) stoprequest::request();
        });
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.Parallel = 16;
    EXPECT_FALSE(run(settings));
    const QString log = summaryLog();
    const int whole = 200;
    for (int m = 1; m <= 6; ++m) {
        if (m > 1 && plusReceived(*sims[m - 1]) == whole) continue;
        EXPECT_EQ(notSend(m), 1) << m;
        EXPECT_FALSE(log.contains(addr(m) + QStringLiteral(" Tartı %1\t teraziye (").arg(m))) << m;
    }
}

// A scale whose address never answers a connect (a listener that never accepts, its queue
// full: the kernel drops every later SYN) holds its worker in the connect, here for ten
// minutes; a stop request mid-run ends that worker too, and the scale keeps its mark.
TEST_P(ParallelSend, StopMidRunEndsAConnectThatNeverAnswers) {
    if (GetParam() == Kind::AClas) GTEST_SKIP() << "ACLAS has no connect";
    for (int m = 1; m <= 4; ++m) scale(1, m);
    plus(1, 200);
    open();
    clock.connectMs = clock.probeConnectMs = clock.readTimeoutMs = 600000;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ASSERT_EQ(::inet_pton(AF_INET, addr(1).toLatin1().constData(), &a.sin_addr), 1);
    const int deaf = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(deaf, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    ASSERT_EQ(::listen(deaf, 0), 0);
    const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(::connect(filler, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0);
    std::atomic<int> units{0};
    for (int m = 2; m <= 4; ++m)
        sim(m).observe([&units] {
            if (++units == 6) stoprequest::request();
        });
    TransferSettings settings;
    settings.BranchNo = 1;
    settings.Parallel = 16;
    EXPECT_FALSE(run(settings));
    ::close(filler);
    ::close(deaf);
    EXPECT_EQ(notSend(1), 1);
    const QString log = summaryLog();
    EXPECT_FALSE(log.contains(addr(1) + QStringLiteral(" Tartı 1\t teraziye (")))
        << log.toStdString();
    for (int m = 2; m <= 4; ++m) {
        if (plusReceived(*sims[m - 2]) != 200) {
            EXPECT_EQ(notSend(m), 1) << m;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ParallelSend,
                         ::testing::Values(Kind::AstraXT, Kind::AcBc4000, Kind::AClas),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(nameOf(info.param));
                         });
