#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>
#include <ostream>

#include "data/TKoraDM.h"
#include "import/ImportEngine.h"
#include "tests/support/TempDatabase.h"

// Readable QString values in test failures.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace importtest {

// The layout the fixtures are written in: field n starts at kStart[n-1], kLen[n-1] characters.
extern const int kStart[16];
extern const int kLen[16];
constexpr quint32 kImpNo = 777;

// Fields 1-16 of one line, each padded to its column; missing fields are blank.
QByteArray hostLine(const QStringList& fields);
// Bytes of a fixture under tests/data/import/.
QByteArray fixture(const QString& name);

// A fresh database with the data module open and the layout above in VARPARAM.
class ImportEnv {
public:
    ImportEnv();
    bool ok() const { return dm_ != nullptr; }
    TKoraDM& dm() { return *dm_; }
    TempDatabase& db() { return db_; }
    QString folder() const { return dir_.path() + QLatin1Char('/'); }

    // Sets VARPARAM columns (a null QVariant makes the column null) and commits.
    void setParams(const QMap<QString, QVariant>& values);
    // Runs statements in their own committed transaction, then re-reads the tables.
    void sql(const QStringList& statements);
    // Writes a host file into the temporary folder; returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes);
    QString writeLines(const QString& name, const QList<QByteArray>& lines);

    // One run with import number kImpNo on branch `sube`; the run's transaction stays open.
    ImportEngine::Result run(const QString& file, int sube = 0, bool batch = true);

    // Rows of a table as text, one per row, every column "NAME=value" (null: NAME=null),
    // ordered by the key. Reads through the module's transaction.
    QStringList dump(const QString& table, const QString& where = QString());
    // One column of one PLU row as text ("null" for null); "" when the row is missing.
    QString plu(int plu, const QString& column, int dept = 1, int sube = 0);
    int count(const QString& table, const QString& where = QString());

private:
    TempDatabase db_;
    std::unique_ptr<TKoraDM> dm_;
    QTemporaryDir dir_;
};

}  // namespace importtest
