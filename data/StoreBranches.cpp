/*
 * Reads the branch codes of [Store] Branches= from the ini file and checks them against SUBETANIM.
 * readDefined runs read and, only when that succeeds, runs allDefined on the codes read.
 */
#include "data/StoreBranches.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

#include "data/AppSettings.h"

namespace storebranches {

bool read(QVector<int>* out, QString* error) {
    out->clear();
    const QString file = app::iniFileName();
    // A missing ini file counts as no codes rather than an error: out stays empty and true comes
    // back.
    if (!QFileInfo::exists(file)) return true;
    QSettings ini(file, QSettings::IniFormat);
    // "1, 2" reads as a list, "1 2" as one text: both are taken.
    const QStringList items = ini.value(QStringLiteral("Store/Branches")).toStringList();
    for (const QString& item : items) {
        for (const QString& part :
             item.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int code = part.toInt(&ok);
            if (!ok || code < 1 || code > 32767) {
                *error = file + QStringLiteral(": [Store] Branches= içindeki '") + part +
                         QStringLiteral("' bir şube kodu değil (1 - 32767) !");
                // The list is cleared on the first bad part, so the caller never sees a partial
                // list.
                out->clear();
                return false;
            }
            // Duplicates are dropped here; the sort below leaves "3, 1 ,3" as 1, 3.
            if (!out->contains(code)) out->push_back(code);
        }
    }
    std::sort(out->begin(), out->end());
    return true;
}

bool allDefined(QSqlDatabase db, const QVector<int>& codes, QString* error) {
    // An empty list succeeds without a query.
    if (codes.isEmpty()) return true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT SUBEKODU FROM SUBETANIM"))) {
        *error = q.lastError().databaseText().trimmed();
        return false;
    }
    QSet<int> defined;
    while (q.next()) defined.insert(q.value(0).toInt());
    // Codes arrive sorted from read, so the message names the lowest code missing from SUBETANIM.
    for (int code : codes) {
        if (defined.contains(code)) continue;
        *error = app::iniFileName() + QStringLiteral(
                                          ": [Store] Branches= içindeki %1 nolu şube "
                                          "şube tablosunda (SUBETANIM) tanımlı değil !")
                                          .arg(code);
        return false;
    }
    return true;
}

bool readDefined(QSqlDatabase db, QVector<int>* out, QString* error) {
    return read(out, error) && allDefined(db, *out, error);
}

}  // namespace storebranches
