// Every number and code of Tarvik.ini that a program reads, with a bad value: the value used
// instead and the Turkish message naming the file, the section, the key and the value; or, where
// no value can stand in (the store's branches), the refusal that ends the run.
#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <functional>

#include "data/LockWait.h"
#include "data/StoreBranches.h"
#include "status/ScaleHistory.h"
#include "status/StatusConnection.h"
#include "tests/support/TempDatabase.h"
#include "transfer/AClasRecords.h"
#include "transfer/TTrnBase.h"
#include "ui/Messages.h"

namespace {

// A program folder of its own for one case: its Tarvik.ini holds `text`.
struct Home {
    // The folder and its Tarvik.ini exist only for as long as one case lasts.
    QTemporaryDir dir;
    explicit Home(const QByteArray& text) {
        // The variable is set before any read, so the code under test finds this folder's
        // Tarvik.ini rather than the one of a real installation.
        qputenv("TARVIK_HOME", dir.path().toLocal8Bit());
        QFile f(ini());
        // A file that fails to open is recorded as a failure, but the case still runs, so its own
        // expectations also report the missing file.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f leaves scope at the end of the constructor, so the text is on
        // disk before the case reads anything.
        f.write(text);
    }
    // The destructor body runs before dir removes the folder, so the variable never points at a
    // deleted folder.
    ~Home() { qunsetenv("TARVIK_HOME"); }
    QString ini() const { return dir.path() + "/Tarvik.ini"; }
};

// Catches every message a case shows, so nothing waits for a user.
struct Shown {
    Shown() {
        // Each prompt is answered Ok, so any message the checked code shows returns at once.
        msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
        // The record starts empty, so a case sees only the messages it caused itself.
        msg::clearShown();
    }
    ~Shown() { msg::clearScript(); }
};

}  // namespace

TEST(SettingsCheck, EveryCheckedNumberWithABadValueSaysWhatItUses) {
    // These cases cover three things. An empty value, as in Parallel=, gives the default and no
    // message. A value at its bound, as LockTimeout=32767, is taken as it stands. For LockTimeout,
    // the value used instead is the argument given to configuredTimeout, which is 60 in some cases
    // and 10 in another.
    const struct {
        const char* text;  // the Tarvik.ini
        // Runs the code under test and returns the value it settled on, as text, so numbers and
        // hex codes compare alike.
        std::function<QString()> read;
        const char* used;
        const char* message;  // after "<file>: "; null: nothing is said
    } cases[] = {
        {"[Sending]\nParallel=0\n", [] { return QString::number(TTrnBase::configuredParallel()); },
         "16",
         "[Sending] Parallel=0 geçerli değil (1 ile 1000 arasında bir tam sayı olmalı); 16 "
         "kullanılıyor."},
        {"[Sending]\nParallel=-1\n", [] { return QString::number(TTrnBase::configuredParallel()); },
         "16",
         "[Sending] Parallel=-1 geçerli değil (1 ile 1000 arasında bir tam sayı olmalı); 16 "
         "kullanılıyor."},
        {"[Sending]\nParallel=abc\n",
         [] { return QString::number(TTrnBase::configuredParallel()); }, "16",
         "[Sending] Parallel=abc geçerli değil (1 ile 1000 arasında bir tam sayı olmalı); 16 "
         "kullanılıyor."},
        // A value is shown as it stands, whatever it holds.
        {"[Sending]\nParallel=%5%7\n",
         [] { return QString::number(TTrnBase::configuredParallel()); }, "16",
         "[Sending] Parallel=%5%7 geçerli değil (1 ile 1000 arasında bir tam sayı olmalı); 16 "
         "kullanılıyor."},
        {"[Sending]\nParallel=1\n", [] { return QString::number(TTrnBase::configuredParallel()); },
         "1", nullptr},
        {"[Sending]\nParallel=\n", [] { return QString::number(TTrnBase::configuredParallel()); },
         "16", nullptr},
        {"[Database]\nLockTimeout=32768\n",
         [] { return QString::number(lockwait::configuredTimeout(60)); }, "60",
         "[Database] LockTimeout=32768 geçerli değil (1 ile 32767 arasında bir tam sayı olmalı); "
         "60 kullanılıyor."},
        {"[Database]\nLockTimeout=0\n",
         [] { return QString::number(lockwait::configuredTimeout(10)); }, "10",
         "[Database] LockTimeout=0 geçerli değil (1 ile 32767 arasında bir tam sayı olmalı); 10 "
         "kullanılıyor."},
        {"[Database]\nLockTimeout=on\n",
         [] { return QString::number(lockwait::configuredTimeout(60)); }, "60",
         "[Database] LockTimeout=on geçerli değil (1 ile 32767 arasında bir tam sayı olmalı); 60 "
         "kullanılıyor."},
        {"[Database]\nLockTimeout=32767\n",
         [] { return QString::number(lockwait::configuredTimeout(60)); }, "32767", nullptr},
        {"[Status]\nKeepDays=0\n", [] { return QString::number(status::keepDays()); }, "90",
         "[Status] KeepDays=0 geçerli değil (1 ile 36500 arasında bir tam sayı olmalı); 90 "
         "kullanılıyor."},
        {"[Status]\nKeepDays=2 weeks\n", [] { return QString::number(status::keepDays()); }, "90",
         "[Status] KeepDays=2 weeks geçerli değil (1 ile 36500 arasında bir tam sayı olmalı); 90 "
         "kullanılıyor."},
        {"[Status]\nKeepDays=30\n", [] { return QString::number(status::keepDays()); }, "30",
         nullptr},
        {"[ACLAS]\nAccessCodeA=1234\n", [] { return QString(aclas::AccessCodeA().toHex()); },
         "00000000",
         "[ACLAS] AccessCodeA=1234 geçerli değil (sekiz onaltılık hane olmalı); 00000000 "
         "kullanılıyor."},
        {"[ACLAS]\nAccessCodeB=0A0B0C0G\n", [] { return QString(aclas::AccessCodeB().toHex()); },
         "00000000",
         "[ACLAS] AccessCodeB=0A0B0C0G geçerli değil (sekiz onaltılık hane olmalı); 00000000 "
         "kullanılıyor."},
        {"[ACLAS]\nAccessCodeA=0a0B0c0D\n", [] { return QString(aclas::AccessCodeA().toHex()); },
         "0a0b0c0d", nullptr},
    };
    // Home and Shown are made fresh for each case. They are destroyed in reverse order, so the
    // script is cleared before the variable is unset.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Home home(c.text);
        Shown shown;
        // For example, Parallel=0 lies outside 1 to 1000, so 16 is used, and the message quotes
        // the 0 exactly as it was written.
        EXPECT_EQ(c.read(), QString::fromUtf8(c.used));
        // The comparison is with a one-element list, so exactly one message may appear, and it
        // must start with the full path of this case's ini file.
        if (c.message)
            EXPECT_EQ(msg::shown(), QStringList{home.ini() + ": " + QString::fromUtf8(c.message)});
        else
            EXPECT_TRUE(msg::shown().isEmpty()) << msg::shown().join("\n").toStdString();
        // Once a run: the next read of the same value says nothing more.
        msg::clearShown();
        // The value itself is not compared here, because the first read already checked it; only
        // the silence is tested.
        c.read();
        EXPECT_TRUE(msg::shown().isEmpty());
    }
}

TEST(SettingsCheck, StoreBranchesThatAreNoBranchOfTheTableEndTheRun) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // Only branches 1 and 2 are defined, so codes 5 and 7 below fail the table check, while 0 and
    // abc fail before the table is consulted.
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (1, 'Merkez')",
                         "INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (2, 'Sahil')"}));
    QString error;
    // The connection is opened under a name of its own, and that same name closes it at the end.
    QSqlDatabase conn = status::openConnection("branches-test", db.path(), db.settings(), &error);
    ASSERT_TRUE(conn.isOpen()) << error.toStdString();
    // Entries may be separated by commas or spaces. The codes come back ascending whatever order
    // they were written in, so "2, 1" gives {1, 2}. An empty list succeeds with no codes.
    const struct {
        const char* text;
        bool ok;
        QVector<int> codes;
        const char* message;  // after "<file>: "
    } cases[] = {
        {"[Store]\nBranches=2, 1\n", true, {1, 2}, nullptr},
        {"[Store]\nBranches=\n", true, {}, nullptr},
        {"[Store]\nBranches=5\n",
         false,
         {},
         "[Store] Branches= içindeki 5 nolu şube şube "
         "tablosunda (SUBETANIM) tanımlı değil !"},
        {"[Store]\nBranches=1 7\n",
         false,
         {},
         "[Store] Branches= içindeki 7 nolu şube şube "
         "tablosunda (SUBETANIM) tanımlı değil !"},
        {"[Store]\nBranches=abc\n",
         false,
         {},
         "[Store] Branches= içindeki 'abc' bir şube kodu "
         "değil (1 - 32767) !"},
        {"[Store]\nBranches=0\n",
         false,
         {},
         "[Store] Branches= içindeki '0' bir şube kodu değil "
         "(1 - 32767) !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Home home(c.text);
        QVector<int> codes;
        QString message;
        // The codes are compared only on success and the message only on refusal. On refusal, the
        // message carries the ini path as its prefix.
        EXPECT_EQ(storebranches::readDefined(conn, &codes, &message), c.ok);
        if (c.ok) {
            EXPECT_EQ(codes, c.codes);
        } else {
            EXPECT_EQ(message, home.ini() + ": " + QString::fromUtf8(c.message));
        }
    }
    // The last copy of the handle is dropped first, because Qt warns when a connection is removed
    // while a QSqlDatabase still refers to it.
    conn = QSqlDatabase();
    status::closeConnection("branches-test");
}
