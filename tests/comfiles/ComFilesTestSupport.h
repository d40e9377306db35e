#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

#include "data/KoraContext.h"
#include "tests/support/TempDatabase.h"
#include "ui/Messages.h"

// Column values of one row to insert; a null QVariant stores NULL.
using Row = std::vector<std::pair<const char*, QVariant>>;

// SQL text of one literal (tests only: the values are the tests' own).
inline QString sqlLiteral(const QVariant& v) {
    if (v.isNull()) return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QString)
        return QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
               QLatin1Char('\'');
    return v.toString();
}

inline QString insertSql(const char* table, const Row& row) {
    QStringList cols, vals;
    for (const auto& [c, v] : row) {
        cols << QLatin1String(c);
        vals << sqlLiteral(v);
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), cols.join(QLatin1Char(',')), vals.join(QLatin1Char(',')));
}

// A fresh database, a comms folder, the context the writers are handed and the scripted message
// boxes for each test.
class ComFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db_.ok()) << db_.error().toStdString();
        ASSERT_TRUE(comms_.isValid());
        ctx_.MX100_Path = comms_.path() + QLatin1Char('/');
        msg::setScript([](const QString&, msg::Buttons) { return msg::Answer::Ok; });
        msg::clearShown();
    }
    void TearDown() override {
        msg::clearScript();
        ctx_.KoraDM = nullptr;
        dm_.reset();
    }

    // Inserts committed rows, then opens the data module on them.
    void load(const std::vector<std::pair<const char*, Row>>& rows) {
        ctx_.KoraDM = nullptr;
        dm_.reset();
        QStringList sql;
        for (const auto& [table, row] : rows) sql << insertSql(table, row);
        if (!sql.isEmpty()) {
            ASSERT_TRUE(db_.exec(sql)) << db_.error().toStdString();
        }
        open();
    }
    void open() {
        dm_ = db_.openModule();
        ASSERT_TRUE(dm_) << db_.error().toStdString();
        ctx_.KoraDM = dm_.get();
    }

    QString commsFile(const QString& name) const { return ctx_.MX100_Path + name; }
    QByteArray read(const QString& name) const {
        QFile f(commsFile(name));
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
        return f.readAll();
    }
    static QByteArray fixture(const QString& name) {
        QFile f(QString::fromLocal8Bit(qgetenv("TARVIK_TEST_DATA")) + QStringLiteral("/comfiles/") +
                name);
        if (!f.open(QIODevice::ReadOnly)) return QByteArray("<no fixture>");
        return f.readAll();
    }
    // Lines joined with CR LF after each, as Windows-1254 bytes.
    static QByteArray crlf(const QStringList& lines);
    QStringList commsEntries() const {
        return QDir(comms_.path())
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }

    TempDatabase db_;
    QTemporaryDir comms_;
    std::unique_ptr<TKoraDM> dm_;
    KoraContext ctx_;
};

#include "data/Cp1254.h"

inline QByteArray ComFilesTest::crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines) out += cp1254::encode(l) + "\r\n";
    return out;
}

// Failing comparisons of file contents show the bytes as text, CR and LF spelled out.
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << QByteArray(b).replace("\r", "\\r").replace("\n", "\\n\n").toStdString() << '"';
}
