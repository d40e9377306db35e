/*
 * Empties chosen tables in one unit of work. tables() fixes the six offered tables and their
 * order, and statements() turns the ticked names into DELETE statements in that order. clean()
 * runs them on the transaction connection and accepts the work only after all of them succeed.
 */
#include "admin/TableCleaner.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "admin/AdminWork.h"
#include "data/DbError.h"
#include "data/LockWait.h"
#include "data/TKoraDM.h"

const QVector<TableCleaner::Table>& TableCleaner::tables() {
    static const QVector<Table> t = {
        {"ChkPLU", "PLU tanımları", "PLUTABLE"},
        {"ChkSilPLU", "Silinmiş PLU'lar", "DELETEDPLU"},
        {"ChkOnTan", "Ön hafıza tanımları", "PRESETDEFS"},
        {"ChkSatis", "Satış toplamları", "SALES"},
        {"ChkTrans", "Rapor sonuçları", "TRANSTABLE"},
        {"ChkMesaj", "Mesaj tanımları", "MESAJLAR"},
    };
    return t;
}

QStringList TableCleaner::statements(const QStringList& ticked) {
    QStringList out;
    // Ticked names that are not in tables() are ignored, and the order follows tables(), not
    // `ticked`.
    for (const Table& t : tables())
        if (ticked.contains(QLatin1String(t.table)))
            out << QStringLiteral(" DELETE FROM ") + QLatin1String(t.table);
    return out;
}

bool TableCleaner::clean(TKoraDM& dm, const QStringList& ticked, QString* error) {
    const QStringList sql = statements(ticked);
    // With nothing ticked there is nothing to run, and that counts as success.
    if (sql.isEmpty()) return true;
    try {
        AdminWork work(dm);
        QSqlDatabase d = QSqlDatabase::database(dm.transParamConnection(), false);
        for (const QString& s : sql) {
            QSqlQuery q(d);
            if (!q.exec(s)) {
                // The statement ends with the table name, so its last space-separated section
                // gives it back, for example "SALES".
                const QString table = s.section(QLatin1Char(' '), -1);
                throw DbError(QStringLiteral("%1 tablosu temizlenemedi, hiçbir tablo silinmedi: %2")
                                  .arg(table, lockwait::describe(q)));
            }
        }
        // Reached only when every statement ran; a throw leaves `work` without accept().
        work.accept();
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    return true;
}
