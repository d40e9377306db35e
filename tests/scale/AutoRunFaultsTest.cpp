// The built scale program run as its own process, "auto" and "KORA", on bad host files, two runs
// at once and signals: a run that does not complete changes nothing and says so.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <csignal>
#include <ostream>

#include "data/Cp1254.h"
#include "tests/support/TempDatabase.h"

// Readable values in failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Layout: PLU 1-6, barcode 7-19, price 20-25 (cents), sale type 26, name 27-46.
QByteArray hostLine(int plu, const QString& name = QString(), const QByteArray& price = "001250") {
    return QString("%1%2").arg(plu, 6, 10, QChar('0')).arg(2700000000000LL + plu).toLatin1() +
           price + "1" +
           cp1254::encode((name.isEmpty() ? QString("Urun %1").arg(plu) : name).leftJustified(20));
}

QByteArray hostFile(int from, int to) {
    QByteArray b;
    for (int i = from; i <= to; ++i) b += hostLine(i) + "\r\n";
    return b;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

struct Outcome {
    int exitCode = -1;
    QString messages;  // standard error
};

QProcess* start(const QString& home, const QString& argument,
                const QMap<QString, QString>& extra = {}) {
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    for (auto it = extra.begin(); it != extra.end(); ++it) env.insert(it.key(), it.value());
    p->setProcessEnvironment(env);
    p->setWorkingDirectory(home);
    p->start(qEnvironmentVariable("TARVIK_BIN") + "/TarvikScale", {argument});
    p->waitForStarted(10000);
    return p;
}

Outcome finish(QProcess* p, int ms = 180000) {
    Outcome r;
    if (!p->waitForFinished(ms)) {
        p->kill();
        p->waitForFinished();
    } else {
        r.exitCode = p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2;
    }
    r.messages = QString::fromUtf8(p->readAllStandardError());
    delete p;
    return r;
}

Outcome runAuto(const QString& home) {
    return finish(start(home, "auto"));
}

// Everything an import may touch, as text.
QStringList tables(TempDatabase& db) {
    QStringList out;
    auto dm = db.openModule();
    QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
    q.exec(
        "SELECT SUBENO, DEPKODU, PLUKODU, PLUISMI, ITEMKOD, PRICE, RECCHANGED, SELECTED "
        "FROM PLUTABLE ORDER BY SUBENO, DEPKODU, PLUKODU");
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < 8; ++i) row << q.value(i).toString();
        out << row.join('|');
    }
    q.exec("SELECT SUBENO, PLUNO FROM DELETEDPLU ORDER BY SUBENO, PLUNO");
    while (q.next()) out << "DEL " + q.value(0).toString() + "|" + q.value(1).toString();
    return out;
}

// Names and bytes of the files of a folder (a link by its target).
QMap<QString, QByteArray> folder(const QString& path) {
    QMap<QString, QByteArray> out;
    const QDir dir(path);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::Files | QDir::System | QDir::Hidden)) {
        if (fi.isSymLink()) {
            out[fi.fileName()] = "-> " + fi.symLinkTarget().toUtf8();
            continue;
        }
        QFile f(fi.filePath());
        out[fi.fileName()] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
    }
    return out;
}

class AutoRunFaults : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        home = db.dir();
        in = home + "in/";
        ASSERT_TRUE(QDir().mkpath(in));
        QStringList setup = {
            QString("INSERT INTO VARPARAM (START01, STOP01, START02, STOP02, START03, STOP03, "
                    "START05, STOP05, START09, STOP09, TARTI_FLAG, ADET_FLAG, DIV100, PLU_AUTO, "
                    "PLU_REFRESH, MULTIFILEMODE, OTO_GONDER, IMPORTDOSYA) "
                    "VALUES (1, 6, 7, 13, 20, 6, 26, 1, 27, 20, 1, 2, 1, 1, 0, 0, 1, '%1PLU.TXT')")
                .arg(in),
            QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES (1, 'Bir', "
                    "'%1SUBE1.TXT')")
                .arg(in),
        };
        for (int i = 1; i <= 5; ++i)
            for (const int branch : {0, 1})
                setup << QString(
                             "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI, "
                             "ITEMKOD, PRICE, RECCHANGED, SELECTED) "
                             "VALUES (%1, 0, %2, 'Eski %2', '869%2', 3.5, 0, 0)")
                             .arg(branch)
                             .arg(i * 100);
        setup << "INSERT INTO DELETEDPLU (PLUNO, DEPKOD, SUBENO) VALUES ('7', '1', 0)";
        ASSERT_TRUE(db.exec(setup)) << db.error().toStdString();
        writeFile(in + "ImportOK.txt", "earlier run\r\n");
    }

    TempDatabase db;
    QString home, in;
};

}  // namespace

// Each bad host file leaves the database, the host file and ImportOK.txt as they were; the run
// ends with exit code 1 and names the file.
TEST_F(AutoRunFaults, BadHostFilesChangeNothing) {
    QByteArray garbage(4096, 0);
    QRandomGenerator gen(42);
    for (char& c : garbage) c = char(gen.bounded(256));
    const QByteArray longLine =
        hostLine(1) + "\r\n" + QByteArray(1 << 20, 'X') + "\r\n" + hostLine(3);
    const struct {
        const char* name;
        bool multiFile;
        QByteArray bytes;
        const char* linkTo;  // the host file is a link to this (a file that cannot be read)
        bool needsNonRoot;   // permissions do not stop root
    } cases[] = {
        {"malformed line", false,
         hostFile(1, 2) + "00X003" + hostLine(3).mid(6) + "\r\n" + hostFile(4, 9)},
        {"binary garbage", false, garbage},
        {"1 MB line", false, longLine},
        {"empty file, rebuild", false, QByteArray()},
        {"empty file, multi-file", true, QByteArray()},
        {"blank lines, multi-file", true, "\r\n   \r\n"},
        {"UTF-8 names", false,
         hostLine(1) + "\r\n" + hostLine(2).left(26) + QString("Şeftali Üzüm").toUtf8() + "\r\n"},
        {"negative price", false, hostFile(1, 3) + hostLine(4, "Eksi", "-01250") + "\r\n"},
        {"unreadable (read fails)", false, QByteArray(), "/proc/self/mem"},
        {"unreadable (no permission)", false, hostFile(1, 3), nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && ::geteuid() == 0) {
            std::printf("skipped case \"%s\": root reads every file\n", c.name);
            continue;
        }
        ASSERT_TRUE(db.exec({QString("UPDATE VARPARAM SET MULTIFILEMODE = %1").arg(c.multiFile)}));
        const QString host = in + (c.multiFile ? "SUBE1.TXT" : "PLU.TXT");
        if (c.linkTo)
            ASSERT_TRUE(QFile::link(c.linkTo, host));
        else
            writeFile(host, c.bytes);
        if (c.needsNonRoot) QFile::setPermissions(host, QFileDevice::Permissions());
        const QStringList before = tables(db);
        const auto files = folder(in);

        const Outcome r = runAuto(home);
        EXPECT_EQ(r.exitCode, 1) << r.messages.toStdString();
        EXPECT_TRUE(r.messages.contains(host + " aktarılamadı")) << r.messages.toStdString();
        EXPECT_EQ(tables(db), before);
        QFile::setPermissions(host, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(folder(in), files);
        QFile::remove(host);
    }
}

// A branch file that is gone by the time its turn comes: the run stops there with exit code 1,
// the branch keeps its PLUs and nothing is sent (the first branch's new PLUs keep their marks).
TEST_F(AutoRunFaults, BranchFileThatVanishesBeforeItsTurn) {
    ASSERT_TRUE(db.exec({"UPDATE VARPARAM SET MULTIFILEMODE = 1",
                         QString("INSERT INTO SUBETANIM (SUBEKODU, TANIMI, SUBEIMPDOSYA) VALUES "
                                 "(2, 'Iki', '%1b2/SUBE2.TXT')")
                             .arg(in),
                         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES "
                         "(2, 0, 1, 'Kalir')"}));
    ASSERT_TRUE(QDir().mkpath(in + "b2"));
    writeFile(in + "SUBE1.TXT", hostFile(1, 60000));
    writeFile(in + "b2/SUBE2.TXT", hostFile(1, 10));
    QProcess* p = start(home, "auto");
    // Branch 1's run has opened its file once its marker is gone.
    QElapsedTimer t;
    t.start();
    while (QFile::exists(in + "ImportOK.txt") && t.elapsed() < 60000) QThread::msleep(10);
    ASSERT_TRUE(QFile::remove(in + "b2/SUBE2.TXT"));
    const Outcome r = finish(p);
    EXPECT_EQ(r.exitCode, 1) << r.messages.toStdString();
    EXPECT_TRUE(r.messages.contains(in + "b2/SUBE2.TXT aktarılamadı")) << r.messages.toStdString();
    const QStringList after = tables(db);
    EXPECT_EQ(after.filter(QRegularExpression("^2\\|")), QStringList{"2|0|1|Kalir||0|0|0"});
    EXPECT_EQ(after.filter(QRegularExpression("^1\\|")).size(), 60000);
    EXPECT_EQ(after.filter(QRegularExpression("^1\\|.*\\|1\\|\\d+$")).size(), 60000);  // not sent
    EXPECT_TRUE(QFile::exists(in + "SUBE1TXT.YDK"));
}

// Two runs started together on one program folder: one waits for the other (or gives up with a
// clear message); every PLU is there once and the host file is backed up exactly once.
TEST_F(AutoRunFaults, TwoRunsAtOnce) {
    const QByteArray bytes = hostFile(1, 20000);
    writeFile(in + "PLU.TXT", bytes);
    QProcess* a = start(home, "auto");
    QProcess* b = start(home, "auto");
    const Outcome ra = finish(a);
    const Outcome rb = finish(b);
    const QString both = ra.messages + rb.messages;
    for (const Outcome& r : {ra, rb}) {
        EXPECT_TRUE(r.exitCode == 0 ||
                    (r.exitCode == 1 && r.messages.contains("başka bir TarvikScale çalışması")))
            << r.exitCode << " " << r.messages.toStdString();
    }
    EXPECT_FALSE(both.contains("aktarılamadı")) << both.toStdString();
    const QStringList rows = tables(db);
    EXPECT_EQ(rows.filter(QRegularExpression("^0\\|")).size(), 20000);
    EXPECT_FALSE(QFile::exists(in + "PLU.TXT"));
    QFile backup(in + "PLUTXT.YDK");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), bytes);

    // A run that finds the folder taken for longer than it waits ends with exit code 1 and says
    // why on standard error.
    writeFile(in + "PLU.TXT", hostFile(1, 3));
    QProcess holder;
    holder.start("flock", {home + "TarvikScale.lock", "sleep", "5"});
    ASSERT_TRUE(holder.waitForStarted());
    QThread::msleep(300);
    const Outcome refused = finish(start(home, "auto", {{"TARVIK_LOCK_WAIT", "1"}}));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.messages.contains(
        "Bu program klasöründe başka bir TarvikScale çalışması sürüyor (" + home +
        "TarvikScale.lock); 1 saniye beklendi, bu çalışma yapılmadı."))
        << refused.messages.toStdString();
    EXPECT_TRUE(QFile::exists(in + "PLU.TXT"));
    holder.waitForFinished();
}

// SIGTERM in the middle of a long import: the run is rolled back, the file and the marker stay,
// exit code 1.
TEST_F(AutoRunFaults, SigtermDuringALongImport) {
    writeFile(in + "PLU.TXT", hostFile(1, 250000));
    const QStringList before = tables(db);
    const auto files = folder(in);
    QProcess* p = start(home, "auto");
    QElapsedTimer t;
    t.start();
    while (QFile::exists(in + "ImportOK.txt") && t.elapsed() < 60000) QThread::msleep(10);
    QThread::msleep(500);
    ASSERT_EQ(p->state(), QProcess::Running);
    ::kill(pid_t(p->processId()), SIGTERM);
    const Outcome r = finish(p, 60000);
    EXPECT_EQ(r.exitCode, 1) << r.messages.toStdString();
    EXPECT_TRUE(r.messages.contains("Import durduruldu")) << r.messages.toStdString();
    EXPECT_EQ(tables(db), before);
    EXPECT_EQ(folder(in), files);
}

// "KORA" keeps running until it is told to end: SIGTERM and SIGINT end it within seconds.
TEST_F(AutoRunFaults, SignalsEndTheKoraProgram) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QProcess* p = start(home, "KORA");
        QThread::msleep(2000);
        ASSERT_EQ(p->state(), QProcess::Running) << p->readAllStandardError().toStdString();
        ::kill(pid_t(p->processId()), sig);
        const Outcome r = finish(p, 5000);
        EXPECT_EQ(r.exitCode, 0) << r.messages.toStdString();
    }
}
