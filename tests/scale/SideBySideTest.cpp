// The scale program's windows, the built unattended run and the administration program's work on
// one database at the same time: what a window saved is durable at once, nothing waits without
// bound for another program's row, and a sending reads the machine rows as they are.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <csignal>

#include "admin/AdminWork.h"
#include "admin/TableCleaner.h"
#include "data/LockWait.h"
#include "data/TKoraDM.h"
#include "scale/windows/TFormSendTerazi.h"
#include "scale/windows/TFrmScaleMain.h"
#include "scale/windows/TPluEditView.h"
#include "scale/windows/TPluListView.h"
#include "tests/support/QueryCount.h"
#include "tests/support/TempDatabase.h"
#include "tools/scalesim/SimAstraXT.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/TransferClock.h"
#include "ui/Messages.h"

namespace {

// Short waits: nothing here waits for a scale that answers.
class QuickClock : public TransferClock {
public:
    QuickClock() {
        probeConnectMs = 300;
        connectMs = 300;
        readTimeoutMs = 1000;
    }
};

// PLU 1-4, barcode 5-17 (eight digits, which an Astra XT carries), price 18-23 (cents), sale
// type 24, name 25-44.
QByteArray hostLine(int plu, int cents) {
    return QString("%1%2%3%4%5\r\n")
        .arg(plu, 4, 10, QChar('0'))
        .arg(20000000 + plu, 13, 10, QChar(' '))
        .arg(cents, 6, 10, QChar('0'))
        .arg(1)
        .arg(QString("Urun %1").arg(plu), -20)
        .toLatin1();
}

// The unattended run as a process of its own.
struct RunEnd {
    int exitCode = -1;  // -1: still running at the deadline (then killed)
    QString messages;
};

QProcess* startScale(const QString& home, const QString& argument) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(home);
    p->start(qEnvironmentVariable("TARVIK_BIN") + "/TarvikScale", {argument});
    p->waitForStarted(10000);
    return p;
}

RunEnd finish(QProcess* p, int ms) {
    RunEnd r;
    // The window's event loop keeps going while the other program runs.
    QElapsedTimer t;
    t.start();
    while (p->state() != QProcess::NotRunning && t.elapsed() < ms) {
        QCoreApplication::processEvents();
        p->waitForFinished(50);
    }
    if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
    } else {
        r.exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2;
    }
    r.messages = QString::fromUtf8(p->readAllStandardError());
    delete p;
    return r;
}

RunEnd runAuto(const QString& home, int ms = 60000) {
    return finish(startScale(home, "auto"), ms);
}

class SideBySide : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        home = db.dir();
        qputenv("TARVIK_HOME", home.toLocal8Bit());
        // One file for every branch (branch 0), kept rows, the import sends the changed PLUs.
        ASSERT_TRUE(db.exec({
            QString("INSERT INTO VARPARAM (START01, STOP01, START02, STOP02, START03, STOP03, "
                    "START05, STOP05, START09, STOP09, TARTI_FLAG, ADET_FLAG, DIV100, PLU_AUTO, "
                    "PLU_REFRESH, "
                    "MULTIFILEMODE, OTO_GONDER, PLUGONTIPI, IMPORTDOSYA) VALUES (1, 4, 5, 13, 18, "
                    "6, 24, 1, 25, 20, 1, 2, 1, 1, 1, 0, 1, 1, '%1PLU.TXT')")
                .arg(home),
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI) "
            "VALUES (0, 0, 0, 0, 3)",
            "INSERT INTO NETPARAM (SUBENO, DEPKODU, GRUPKODU, MAKKODU, MAKTIPI, IP, PORT, "
            "TIMEOUT, NOTSEND) VALUES (0, 0, 0, 1, 3, '127.0.0.72', 50021, 5, 0)",
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, "
            "RECCHANGED, SELECTED, WEIGHT_MODE, SHELF_LIFE) "
            "VALUES (0, 0, 5, 'Elma', '869005', 3.5, 0, 0, 0, 5)",
            "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, "
            "RECCHANGED, SELECTED, WEIGHT_MODE, SHELF_LIFE) "
            "VALUES (0, 0, 100, 'Yüz', '869100', 1.5, 0, 0, 0, 5)",
        })) << db.error().toStdString();
        answer = msg::Answer::Yes;
        msg::clearShown();
        msg::setScript([this](const QString&, msg::Buttons b) {
            if (b == msg::Buttons::Ok) return msg::Answer::Ok;
            if (b == msg::Buttons::OkCancel)
                return answer == msg::Answer::Yes ? msg::Answer::Ok : msg::Answer::Cancel;
            return answer;
        });
    }
    void TearDown() override {
        msg::clearScript();
        lockwait::setTimeout(lockwait::kWindowSeconds);
        qunsetenv("TARVIK_HOME");
    }
    void lockTimeout(int seconds) {
        QFile ini(home + "Tarvik.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QString("[Database]\nLockTimeout=%1\n").arg(seconds).toLatin1());
    }
    void hostFile(const QList<QPair<int, int>>& plus) {
        QFile f(home + "PLU.TXT");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const auto& [plu, cents] : plus) f.write(hostLine(plu, cents));
    }
    std::unique_ptr<TFrmScaleMain> window() {
        auto w = std::make_unique<TFrmScaleMain>();
        EXPECT_FALSE(w->failed()) << w->failureMessage().toStdString();
        w->FormShow();
        return w;
    }
    void edit(TFrmScaleMain& w, int sube, int dep, int no) {
        w.action("APLUEkran")->trigger();
        ASSERT_TRUE(w.pluList()->selectPlu(sube, dep, no));
        w.action("APLUEdit")->trigger();
        ASSERT_EQ(w.currentView(), w.pluEdit());
        ASSERT_EQ(w.pluEdit()->EdtPluNo->text(), QString::number(no));
    }
    void type(QLineEdit* e, const QString& text) {
        e->selectAll();
        QTest::keyClicks(e, text);
    }
    void save(TFrmScaleMain& w) { w.pluEdit()->action("AKaydet")->trigger(); }
    // The clerk opens a PLU of branch 0, types a price and saves.
    void savePrice(TFrmScaleMain& w, int plu, const QString& price) {
        edit(w, 0, 0, plu);
        type(w.pluEdit()->EdtFiyat, price);
        save(w);
    }
    // "Sadece değişen PLU'ları gönder" from the open window's send dialog; its result.
    bool sendChangedByHand(TFrmScaleMain& w) {
        QuickClock clock;
        StoreSendTargets targets(w.context(), false, &clock);
        TFormSendTerazi d(w.context(), nullptr, &targets);
        d.RadChangeOnly->setChecked(true);
        d.BtnSendClick();
        return d.SendResult();
    }
    QString value(const QString& sql) {
        auto dm = db.openModule();
        QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
        if (!q.exec(sql) || !q.next()) return QStringLiteral("<none>");
        return q.value(0).toString();
    }
    // Whether another connection runs a statement now (the monitoring tables show it).
    bool anotherStatementRuns() {
        return value(
                   "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                   "MON$ATTACHMENT_ID <> CURRENT_CONNECTION") != "0";
    }
    // Waits until another program's statement runs, at most `ms` of `t`.
    void waitForAnotherStatement(const QElapsedTimer& t, qint64 ms) {
        while (!anotherStatementRuns() && t.elapsed() < ms) QThread::msleep(50);
    }
    // The Astra XT record of a PLU as the database holds it now, as it goes on the wire.
    QByteArray expectedRecord(int plu) {
        auto dm = db.openModule();
        EXPECT_TRUE(dm->IBPLU.locate({"SUBENO", "PLUKODU"}, {0, plu}));
        return astraxt::ToWire(astraxt::PluRecord(PluFields::fromDataSet(dm->IBPLU),
                                                  dm->IBTblParam.value("FIATCHANGE")));
    }
    // Another program that changed a PLU row and has not committed: the row is locked.
    std::unique_ptr<TKoraDM> holdPlu(int plu) {
        auto other = std::make_unique<TKoraDM>(db.path(), db.settings());
        QString error;
        EXPECT_TRUE(other->open(&error)) << error.toStdString();
        EXPECT_TRUE(other->IBPLU.locate({"SUBENO", "PLUKODU"}, {0, plu}));
        other->IBPLU.edit();
        other->IBPLU.setValue("PLUISMI", "Tutulan");
        other->IBPLU.post();
        return other;
    }
    static bool has(const QList<QByteArray>& records, const QByteArray& r) {
        return records.contains(r);
    }

    TempDatabase db;
    QString home;
    msg::Answer answer = msg::Answer::Yes;
};

}  // namespace

// The clerk saves a price and leaves the editor open on that PLU; the timer's run imports, sends
// the new price to the scale and clears the mark without waiting for the window.
TEST_F(SideBySide, EditorSaveThenTimerRunWhileTheEditorStaysOpen) {
    scalesim::SimAstraXT scale;
    ASSERT_TRUE(scale.start("127.0.0.72", 50021));
    auto w = window();
    savePrice(*w, 5, "7,25");
    ASSERT_TRUE(msg::shown().isEmpty()) << msg::shown().join("|").toStdString();
    EXPECT_EQ(value("SELECT PRICE || '/' || RECCHANGED FROM PLUTABLE WHERE PLUKODU = 5"),
              "7.2500/1");
    // Still open on the row, even with an edit begun.
    type(w->pluEdit()->EdtAdi, "Elma (yarim)");
    ASSERT_EQ(w->pluEdit()->EdtPluNo->text(), "5");

    hostFile({{200, 990}});
    const RunEnd r = runAuto(home);
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    EXPECT_TRUE(has(scale.pluRecords(), expectedRecord(5)));
    EXPECT_TRUE(has(scale.pluRecords(), expectedRecord(200)));
    EXPECT_TRUE(QFile::exists(home + "PLUTXT.YDK"));

    answer = msg::Answer::Cancel;  // the begun edit is not wanted
    w->pluEdit()->action("AListeyeDon")->trigger();
    w->close();
    w.reset();
    EXPECT_EQ(value("SELECT PRICE || '/' || RECCHANGED || '/' || PLUISMI FROM PLUTABLE "
                    "WHERE PLUKODU = 5"),
              "7.2500/0/Elma");
}

// Another program holds a row the host file changes: the timer's run gives up after the
// time-out with the message and keeps nothing (the host file stays for the next run); a window
// save gets the message, keeps the user's values and saves once the row is free.
TEST_F(SideBySide, HeldRowEndsTheRunAndTheWindowSaveKeepsItsValues) {
    lockTimeout(2);
    scalesim::SimAstraXT scale;
    ASSERT_TRUE(scale.start("127.0.0.72", 50021));
    hostFile({{100, 250}, {201, 990}});
    auto holder = holdPlu(100);
    const QString before = value(
        "SELECT LIST(PLUKODU || ':' || PRICE || ':' || RECCHANGED) "
        "FROM PLUTABLE");
    const RunEnd r = runAuto(home);
    EXPECT_EQ(r.exitCode, 1) << r.messages.toStdString();
    EXPECT_TRUE(r.messages.contains("PLUTABLE tablosundaki bir kaydı şu anda başka bir program"))
        << r.messages.toStdString();
    EXPECT_TRUE(r.messages.contains("PLU.TXT aktarılamadı")) << r.messages.toStdString();
    EXPECT_FALSE(r.messages.contains("deadlock")) << r.messages.toStdString();
    EXPECT_EQ(value("SELECT LIST(PLUKODU || ':' || PRICE || ':' || RECCHANGED) FROM PLUTABLE"),
              before);
    EXPECT_TRUE(QFile::exists(home + "PLU.TXT"));
    EXPECT_FALSE(QFile::exists(home + "PLUTXT.YDK"));
    EXPECT_TRUE(scale.pluRecords().isEmpty());

    auto w = window();
    edit(*w, 0, 0, 100);
    type(w->pluEdit()->EdtFiyat, "4,75");
    type(w->pluEdit()->EdtAdi, "Yuz gram");
    msg::clearShown();
    save(*w);
    ASSERT_EQ(msg::shown().size(), 1);
    EXPECT_TRUE(msg::shown()[0].startsWith("PLUTABLE tablosundaki bir kaydı"))
        << msg::shown()[0].toStdString();
    EXPECT_EQ(w->pluEdit()->EdtFiyat->text(), "4,75");
    EXPECT_EQ(w->pluEdit()->EdtAdi->text(), "Yuz gram");
    EXPECT_EQ(value("SELECT PRICE || '' FROM PLUTABLE WHERE PLUKODU = 100"), "1.5000");

    // The administration program's cleaning meets the same row: it empties nothing and says why.
    {
        auto admin = db.openModule();
        QString error;
        EXPECT_FALSE(TableCleaner::clean(*admin, {"DELETEDPLU", "PLUTABLE"}, &error));
        EXPECT_TRUE(
            error.startsWith("PLUTABLE tablosu temizlenemedi, hiçbir tablo silinmedi: "
                             "PLUTABLE tablosundaki bir kaydı şu anda başka bir program"))
            << error.toStdString();
        EXPECT_FALSE(error.contains("deadlock")) << error.toStdString();
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE"), "2");

    holder->rollback();
    msg::clearShown();
    save(*w);
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join("|").toStdString();
    EXPECT_EQ(value("SELECT PRICE || '/' || PLUISMI FROM PLUTABLE WHERE PLUKODU = 100"),
              "4.7500/Yuz gram");
    // The next timer run takes the file that stayed.
    const RunEnd again = runAuto(home);
    EXPECT_EQ(again.exitCode, 0) << again.messages.toStdString();
    EXPECT_TRUE(has(scale.pluRecords(), expectedRecord(201)));
}

// Two windows on one PLU: each save is its own short transaction, so neither waits for the other
// and neither loses what the other saved.
TEST_F(SideBySide, TwoWindowsSaveOnePlu) {
    auto a = window();
    auto b = window();
    edit(*a, 0, 0, 5);
    edit(*b, 0, 0, 5);
    type(a->pluEdit()->EdtFiyat, "8");
    type(b->pluEdit()->EdtAdi, "Kirmizi elma");
    save(*a);
    save(*b);
    EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join("|").toStdString();
    EXPECT_EQ(value("SELECT PRICE || '/' || PLUISMI FROM PLUTABLE WHERE PLUKODU = 5"),
              "8.0000/Kirmizi elma");
    // The first window, saving again, keeps the second's name.
    type(a->pluEdit()->EdtFiyat, "9");
    save(*a);
    EXPECT_EQ(value("SELECT PRICE || '/' || PLUISMI FROM PLUTABLE WHERE PLUKODU = 5"),
              "9.0000/Kirmizi elma");
}

// A sending by hand from the window, then the timer's run: the marks the sending cleared are
// committed with it, so the run neither waits nor sends them again.
TEST_F(SideBySide, SendingByHandThenTimerRun) {
    scalesim::SimAstraXT scale;
    ASSERT_TRUE(scale.start("127.0.0.72", 50021));
    auto w = window();
    savePrice(*w, 5, "6,5");
    EXPECT_TRUE(sendChangedByHand(*w));
    ASSERT_EQ(scale.pluRecords().size(), 1);
    EXPECT_EQ(scale.pluRecords()[0], expectedRecord(5));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), "0");

    hostFile({{300, 120}});
    const RunEnd r = runAuto(home);
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    ASSERT_EQ(scale.pluRecords().size(), 2);
    EXPECT_EQ(scale.pluRecords()[1], expectedRecord(300));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), "0");
}

// The administration program moves the scale to another address while the scale program is
// open: the next sending from the open window reaches the new address.
TEST_F(SideBySide, AddressChangedByTheAdministrationReachesTheOpenWindowsSending) {
    scalesim::SimAstraXT oldScale, newScale;
    ASSERT_TRUE(oldScale.start("127.0.0.72", 50021));
    ASSERT_TRUE(newScale.start("127.0.0.79", 50021));
    auto w = window();
    {
        // As the administration program saves a machine: its own transaction, committed.
        auto admin = db.openModule();
        ASSERT_TRUE(admin->IBTblDefs.locate({"GRUPKODU", "MAKKODU"}, {0, 1}));
        admin->IBTblDefs.edit();
        admin->IBTblDefs.setValue("IP", "127.0.0.79");
        admin->IBTblDefs.post();
        admin->commit();
    }
    ASSERT_TRUE(db.exec({"UPDATE PLUTABLE SET RECCHANGED = 1 WHERE PLUKODU = 5"}));
    EXPECT_TRUE(sendChangedByHand(*w));
    EXPECT_EQ(newScale.pluRecords().size(), 1);
    EXPECT_TRUE(oldScale.connections().isEmpty());
    QFile log(home + "TStatus.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << QDir(home).entryList().join(" ").toStdString();
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("127.0.0.79")) << text.constData();
    EXPECT_FALSE(text.contains("127.0.0.72")) << text.constData();
}

// The window program started with KORA runs its start round and stays open; the timer's run
// and the administration program's cleaning then do their work without waiting for it.
TEST_F(SideBySide, KoraStartRoundThenTimerRunAndCleaning) {
    scalesim::SimAstraXT scale;
    ASSERT_TRUE(scale.start("127.0.0.72", 50021));
    hostFile({{400, 110}, {401, 120}});
    QProcess* kora = startScale(home, "KORA");
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(home + "PLUTXT.YDK") && t.elapsed() < 60000) QThread::msleep(100);
    ASSERT_TRUE(QFile::exists(home + "PLUTXT.YDK"));
    while (scale.pluRecords().size() < 2 && t.elapsed() < 60000) QThread::msleep(100);
    QThread::msleep(500);  // the round's last step: the marks
    ASSERT_EQ(kora->state(), QProcess::Running);

    hostFile({{402, 130}});
    const RunEnd r = runAuto(home);
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    EXPECT_TRUE(has(scale.pluRecords(), expectedRecord(402)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), "0");

    // "Veri tabani temizle" of the administration program.
    auto admin = db.openModule();
    QString error;
    EXPECT_TRUE(TableCleaner::clean(*admin, {"PLUTABLE", "DELETEDPLU"}, &error))
        << error.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE"), "0");

    ::kill(kora->processId(), SIGTERM);
    const RunEnd k = finish(kora, 10000);
    EXPECT_GE(k.exitCode, 0) << k.messages.toStdString();
}

// SIGTERM ends a run that waits for a row another program holds at once, keeping nothing.
TEST_F(SideBySide, SigtermWhileWaitingForAHeldRow) {
    lockTimeout(600);
    hostFile({{100, 250}});
    auto holder = holdPlu(100);
    const QString before = value("SELECT LIST(PLUKODU || ':' || PRICE) FROM PLUTABLE");
    QProcess* p = startScale(home, "auto");
    // Until the run waits on the row: its statement shows in the monitoring tables.
    QElapsedTimer t;
    t.start();
    waitForAnotherStatement(t, 60000);
    ASSERT_TRUE(anotherStatementRuns());
    ::kill(p->processId(), SIGTERM);
    // Ended within 5 s of the signal, though its time-out is ten minutes.
    const RunEnd r = finish(p, 5000);
    EXPECT_EQ(r.exitCode, 1) << r.messages.toStdString();
    holder->rollback();
    EXPECT_EQ(value("SELECT LIST(PLUKODU || ':' || PRICE) FROM PLUTABLE"), before);
    EXPECT_TRUE(QFile::exists(home + "PLU.TXT"));
}

// The administration program saves a machine while the window program started with KORA works
// through a large host file: the save does not wait for the round, and the round completes.
TEST_F(SideBySide, AdministrationSavesWhileKoraRuns) {
    scalesim::SimAstraXT scale;
    ASSERT_TRUE(scale.start("127.0.0.72", 50021));
    QList<QPair<int, int>> many;
    for (int i = 1000; i < 9000; ++i) many.append({i, 100 + i % 500});
    hostFile(many);
    QProcess* kora = startScale(home, "KORA");
    QElapsedTimer t;
    t.start();
    // Until its import runs: its statements show in the monitoring tables.
    waitForAnotherStatement(t, 30000);
    QElapsedTimer saving;
    saving.start();
    {
        auto admin = db.openModule();
        AdminWork work(*admin);
        ASSERT_TRUE(admin->IBTblDefs.locate({"GRUPKODU", "MAKKODU"}, {0, 1}));
        admin->IBTblDefs.edit();
        admin->IBTblDefs.setValue("DESCRIPTION", "Kasa yanı");
        admin->IBTblDefs.post();
        work.accept();
    }
    std::printf("administration save took %lld ms while KORA ran\n",
                static_cast<long long>(saving.elapsed()));
    while (!QFile::exists(home + "PLUTXT.YDK") && t.elapsed() < 120000) QThread::msleep(100);
    while (scale.pluRecords().size() < many.size() && t.elapsed() < 120000) QThread::msleep(100);
    QThread::msleep(500);
    ::kill(kora->processId(), SIGTERM);
    const RunEnd k = finish(kora, 10000);
    std::printf("KORA said:\n%s\n", k.messages.toLocal8Bit().constData());
    EXPECT_EQ(value("SELECT DESCRIPTION FROM NETPARAM WHERE MAKKODU = 1"), "Kasa yanı");
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE WHERE PLUKODU >= 1000"), "8000");
    EXPECT_EQ(scale.pluRecords().size(), many.size());
}

// The timer's run imports while the clerk sends by hand: neither waits without bound, nothing
// raw reaches the user, and after the timer's run every PLU the scale took has lost its mark.
TEST_F(SideBySide, TimerRunDuringASendingByHand) {
    scalesim::SimAstraXT scale;
    ASSERT_TRUE(scale.start("127.0.0.72", 50021));
    auto w = window();
    savePrice(*w, 5, "6,5");
    QList<QPair<int, int>> many = {{5, 700}};
    for (int i = 1000; i < 6000; ++i) many.append({i, 100 + i % 500});
    hostFile(many);
    QProcess* run = startScale(home, "auto");
    QElapsedTimer t;
    t.start();
    waitForAnotherStatement(t, 30000);
    msg::clearShown();
    QElapsedTimer sending;
    sending.start();
    const bool result = sendChangedByHand(*w);
    std::printf("sending by hand: result %d after %lld ms, messages: %s\n", int(result),
                static_cast<long long>(sending.elapsed()),
                msg::shown().join(" | ").toLocal8Bit().constData());
    for (const QString& m : msg::shown()) EXPECT_FALSE(m.contains("deadlock")) << m.toStdString();
    const RunEnd r = finish(run, 120000);
    std::printf("timer run: exit %d\n%s\n", r.exitCode, r.messages.toLocal8Bit().constData());
    EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    EXPECT_EQ(value("SELECT COUNT(*) FROM PLUTABLE WHERE RECCHANGED = 1"), "0");
    EXPECT_TRUE(has(scale.pluRecords(), expectedRecord(5)));
}
