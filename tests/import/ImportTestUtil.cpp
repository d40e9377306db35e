/*
 * Helpers for the import tests: they build fixed-column host lines, read fixture files, and give
 * each test a fresh database with the data module open. ImportEnv sets the column layout and flags
 * in the parameter row, writes host files into a temporary folder, and runs the engine with a
 * fixed import number. dump, plu and count read the tables back as text through the module's
 * transaction connection. sql and setParams commit around their work, so later dumps see their
 * rows.
 */
#include "tests/import/ImportTestUtil.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include "data/Cp1254.h"
#include "data/DataSet.h"

namespace importtest {

const int kStart[16] = {1, 7, 20, 30, 33, 34, 38, 40, 42, 62, 72, 82, 86, 90, 91, 93};
const int kLen[16] = {6, 13, 10, 3, 1, 4, 2, 2, 20, 10, 10, 4, 4, 1, 2, 10};

// Starts from 102 blanks, which is exactly where field 16 ends (93 + 10 - 1). Each field is
// encoded to code page 1254, cut to its width and written at its 1-based start; replace swaps
// f.size() bytes for f.size() bytes, so the line stays 102 long. For example "869" as field 2
// fills bytes 7-9. Fields past the sixteenth are ignored.
QByteArray hostLine(const QStringList& fields) {
    QByteArray line(102, ' ');
    for (int i = 0; i < fields.size() && i < 16; ++i) {
        const QByteArray f = cp1254::encode(fields[i]).left(kLen[i]);
        line.replace(kStart[i] - 1, f.size(), f);
    }
    return line;
}

QByteArray fixture(const QString& name) {
    QFile f(QString::fromLocal8Bit(qgetenv("TARVIK_TEST_DATA")) + "/import/" + name);
    // A missing file, or an unset data variable, yields an empty array rather than a failure.
    if (!f.open(QIODevice::ReadOnly)) return QByteArray();
    return f.readAll();
}

ImportEnv::ImportEnv() {
    // On either early return dm_ stays null, so ok() reports false and the test's SetUp assertion
    // stops the test.
    if (!db_.ok()) return;
    dm_ = db_.openModule();
    if (!dm_) return;
    QMap<QString, QVariant> p;
    for (int i = 0; i < 16; ++i) {
        // Zero-padded to two digits, giving the names START01 to STOP16.
        const QString n = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        p["START" + n] = kStart[i];
        p["STOP" + n] = kLen[i];
    }
    // Field 14 (cancel flag) stays unconfigured unless a test configures it.
    p["START14"] = 0;
    p["STOP14"] = 0;
    p["TARTI_FLAG"] = 0;
    p["ADET_FLAG"] = 1;
    p["PLU_AUTO"] = 1;
    p["PLU_REFRESH"] = 1;
    p["DIV100"] = 2;
    setParams(p);
}

void ImportEnv::setParams(const QMap<QString, QVariant>& values) {
    // The parameters live in a single row: it is appended on first use and edited afterwards. Only
    // the given columns change.
    DataSet& p = dm_->IBTblParam;
    if (p.isEmpty())
        p.append();
    else
        p.edit();
    for (auto it = values.begin(); it != values.end(); ++it) p.setValue(it.key(), it.value());
    p.post();
    dm_->commit();
}

void ImportEnv::sql(const QStringList& statements) {
    // Commits before and after: the statements run outside the module's open transaction, and the
    // module's next reads start fresh. A failing statement aborts the whole test program.
    dm_->commit();
    if (!db_.exec(statements)) qFatal("%s", qPrintable(db_.error()));
    dm_->commit();
}

QString ImportEnv::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = folder() + name;
    QFile f(path);
    // An empty path means the file could not be created. QFile closes and flushes the file when it
    // goes out of scope.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return QString();
    f.write(bytes);
    return path;
}

QString ImportEnv::writeLines(const QString& name, const QList<QByteArray>& lines) {
    QByteArray all;
    // Every line, the last one included, ends with CR LF.
    for (const QByteArray& l : lines) all += l + "\r\n";
    return writeFile(name, all);
}

ImportEngine::Result ImportEnv::run(const QString& file, int sube, bool batch) {
    ImportEngine e(*dm_);
    e.batchWrites = batch;
    // A fixed import number keeps the rows the run writes comparable between tests.
    e.drawImpNo = [] { return kImpNo; };
    return e.run(sube, file);
}

QStringList ImportEnv::dump(const QString& table, const QString& where) {
    // Passing false looks up the module's existing connection without opening it again.
    QSqlDatabase d = QSqlDatabase::database(dm_->transParamConnection(), false);
    const QSqlRecord rec = d.record(table);
    QStringList cols;
    for (int i = 0; i < rec.count(); ++i) {
        const QString c = rec.fieldName(i);
        // Decimals as the database writes them.
        cols << (rec.field(i).metaType().id() == QMetaType::Double
                     ? QStringLiteral("CAST(%1 AS VARCHAR(40))").arg(c)
                     : c);
    }
    // A fixed order makes two dumps of the same data compare equal; other tables sort by their
    // first column.
    const QString order = table == "PLUTABLE"     ? "SUBENO, DEPKODU, PLUKODU"
                          : table == "DELETEDPLU" ? "SUBENO, PLUNO"
                                                  : "1";
    QSqlQuery q(d);
    q.setForwardOnly(true);
    const QString sql =
        QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4")
            .arg(cols.join(", "), table, where.isEmpty() ? QString() : " WHERE " + where, order);
    if (!q.exec(sql)) qFatal("dump: %s", qPrintable(sql));
    QStringList rows;
    while (q.next()) {
        QStringList parts;
        for (int i = 0; i < rec.count(); ++i) {
            const QVariant v = q.value(i);
            parts << rec.fieldName(i) + "=" + (v.isNull() ? QStringLiteral("null") : v.toString());
        }
        rows << parts.join(QStringLiteral(" | "));
    }
    return rows;
}

QString ImportEnv::plu(int plu, const QString& column, int dept, int sube) {
    const QStringList rows =
        dump("PLUTABLE", QStringLiteral("SUBENO = %1 AND DEPKODU = %2 AND PLUKODU = %3")
                             .arg(sube)
                             .arg(dept)
                             .arg(plu));
    if (rows.isEmpty()) return QString();
    // Matches "COLUMN=" at the start of each part, so a column name that is a prefix of another
    // cannot match it. "?" means the row exists but has no such column.
    for (const QString& part : rows.first().split(QStringLiteral(" | "))) {
        if (part.startsWith(column + "=")) return part.mid(column.size() + 1);
    }
    return QStringLiteral("?");
}

int ImportEnv::count(const QString& table, const QString& where) {
    QSqlQuery q(QSqlDatabase::database(dm_->transParamConnection(), false));
    q.exec(QStringLiteral("SELECT COUNT(*) FROM %1%2")
               .arg(table, where.isEmpty() ? QString() : " WHERE " + where));
    // -1 when the query failed or returned no row.
    return q.next() ? q.value(0).toInt() : -1;
}

}  // namespace importtest
