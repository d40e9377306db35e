/*
 * Reads every scale of NETPARAM together with its last send state from SCALESTATE and the number
 * of changed PLUs still waiting for it, then renders that list as JSON, as a text table for a
 * terminal, or as a process exit code. readStatus runs three queries on the one connection, in
 * order: the VARPARAM flag that decides how pending PLUs are counted, the grouped changed-PLU
 * counts, and the joined scale list. The counts are gathered once into hashes and looked up for
 * each scale. readStoreStatus narrows readStatus's list to the branches storebranches reports.
 * Times are held as UTC and turned to local time only when shown, and stored texts reach the table
 * through visibleText.
 */
#include "status/ScaleStatus.h"

#include <QHash>
#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <algorithm>

#include "data/MachineTypes.h"
#include "data/StoreBranches.h"

namespace status {
namespace {

// Prefers the server's own message and falls back to Qt's text when the driver gives none.
QString reason(const QSqlQuery& q) {
    QString r = q.lastError().databaseText().trimmed();
    return r.isEmpty() ? q.lastError().text().trimmed() : r;
}

// The stored value is taken as UTC: its date and time are kept as they are and only relabelled,
// not shifted. A NULL column gives an invalid QDateTime, which the rest of the code treats as
// "never".
QDateTime fromUtc(const QVariant& v) {
    if (v.isNull()) return QDateTime();
    const QDateTime t = v.toDateTime();
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

bool serialType(int t) {
    return machinetypes::isFamily(t, machinetypes::Family::SerialLink);
}

QJsonValue timeValue(const QDateTime& t) {
    return t.isValid() ? QJsonValue(isoTime(t)) : QJsonValue(QJsonValue::Null);
}

}  // namespace

// Never shares the fall-through return, so a value outside the three cases also reads as "never".
QString resultName(LastResult r) {
    switch (r) {
        case LastResult::Ok:
            return QStringLiteral("ok");
        case LastResult::Failed:
            return QStringLiteral("failed");
        case LastResult::Never:
            break;
    }
    return QStringLiteral("never");
}

QString isoTime(const QDateTime& t) {
    if (!t.isValid()) return QString();
    const QDateTime local = t.toLocalTime();
    // Pinning the current local offset onto the value makes the ISO text carry it, e.g. "+03:00".
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

bool readStatus(QSqlDatabase db, QVector<ScaleStatus>* out, QString* error) {
    out->clear();
    // Every failure path returns through this, so *error always holds the failing query's reason.
    // A null `error` is allowed.
    auto failed = [&](const QSqlQuery& q) {
        if (error) *error = reason(q);
        return false;
    };
    // Changed PLUs by branch and department, counted once for every scale.
    bool byDepartment = false;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Only the first VARPARAM row counts; with no row the per-branch count is used.
        if (!q.exec(QStringLiteral("SELECT FIRST 1 PLUFORDEPT FROM VARPARAM"))) return failed(q);
        if (q.next()) byDepartment = q.value(0).toInt() == 1;
    }
    QHash<int, int> changedInBranch;
    QHash<QPair<int, int>, int> changedInDepartment;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // One grouped pass over PLUTABLE instead of one count per scale.
        if (!q.exec(QStringLiteral("SELECT SUBENO, DEPKODU, COUNT(*) FROM PLUTABLE WHERE "
                                   "RECCHANGED = 1 GROUP BY SUBENO, DEPKODU")))
            return failed(q);
        while (q.next()) {
            const int branch = q.value(0).toInt();
            const int n = q.value(2).toInt();
            // The same rows feed both totals, so a branch total is the sum of its departments,
            // e.g. (1,0)=3 and (1,2)=4 give branch 1 a total of 7.
            changedInBranch[branch] += n;
            changedInDepartment[{branch, q.value(1).toInt()}] += n;
        }
        // next() returning false means either the end of the rows or an error; only lastError
        // tells them apart.
        if (q.lastError().isValid()) return failed(q);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The LEFT JOIN keeps scales that have no SCALESTATE row yet: their state columns are NULL,
    // which gives null times and LastResult::Never.
    if (!q.exec(QStringLiteral(
            "SELECT N.SUBENO, N.DEPKODU, N.GRUPKODU, N.MAKKODU, N.MAKTIPI, N.IP, N.PORT, "
            "N.DESCRIPTION, N.NOTWORK, S.LASTATTEMPT, S.LASTSUCCESS, S.LASTRESULT, S.LASTERROR, "
            "S.LASTERRORAT FROM NETPARAM N LEFT JOIN SCALESTATE S ON S.SUBENO = N.SUBENO AND "
            "S.DEPKODU = N.DEPKODU AND S.GRUPKODU = N.GRUPKODU AND S.MAKKODU = N.MAKKODU "
            "WHERE N.MAKKODU > 0 ORDER BY N.GRUPKODU, N.MAKKODU, N.SUBENO, N.DEPKODU")))
        return failed(q);
    while (q.next()) {
        ScaleStatus s;
        s.id = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
        // A NULL type becomes -1, which the JSON writes as null and the table as "-".
        s.type = q.value(4).isNull() ? -1 : q.value(4).toInt();
        // For a serial type the PORT column is a zero-based line number: PORT 0 gives "COM1" and
        // PORT 34 gives "COM35". The IP column is not used in that case.
        s.address = serialType(s.type) ? QStringLiteral("COM%1").arg(q.value(6).toInt() + 1)
                                       : q.value(5).toString().trimmed();
        s.description = q.value(7).toString().trimmed();
        s.disabled = q.value(8).toInt() == 1;
        s.lastAttempt = fromUtc(q.value(9));
        s.lastSuccess = fromUtc(q.value(10));
        // Any non-NULL result other than 1 counts as a failure.
        if (!q.value(11).isNull())
            s.lastResult = q.value(11).toInt() == 1 ? LastResult::Ok : LastResult::Failed;
        s.lastError = q.value(12).toString();
        s.lastErrorAt = fromUtc(q.value(13));
        // PLUTABLE numbers departments one higher than NETPARAM does, so a scale with DEPKODU 0
        // looks up PLU department 1. A missing key gives 0.
        s.pending = byDepartment ? changedInDepartment.value({s.id.branch, s.id.department + 1})
                                 : changedInBranch.value(s.id.branch);
        out->push_back(s);
    }
    if (q.lastError().isValid()) return failed(q);
    return true;
}

QJsonObject toJson(const ScaleStatus& s) {
    QJsonObject o;
    o.insert(QStringLiteral("group"), s.id.group);
    o.insert(QStringLiteral("machine"), s.id.machine);
    // Keys are inserted in any order: QJsonObject stores them sorted, whatever the insertion
    // order.
    o.insert(QStringLiteral("type"), s.type < 0 ? QJsonValue(QJsonValue::Null) : s.type);
    o.insert(QStringLiteral("address"), s.address);
    o.insert(QStringLiteral("description"), s.description);
    o.insert(QStringLiteral("branch"), s.id.branch);
    o.insert(QStringLiteral("department"), s.id.department);
    o.insert(QStringLiteral("disabled"), s.disabled);
    o.insert(QStringLiteral("last_attempt"), timeValue(s.lastAttempt));
    o.insert(QStringLiteral("last_success"), timeValue(s.lastSuccess));
    o.insert(QStringLiteral("last_result"), resultName(s.lastResult));
    o.insert(QStringLiteral("last_error"),
             s.lastError.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(s.lastError));
    o.insert(QStringLiteral("pending"), s.pending);
    return o;
}

QJsonObject toJson(const QVector<ScaleStatus>& list) {
    QJsonArray scales;
    for (const ScaleStatus& s : list) scales.append(toJson(s));
    QJsonObject o;
    o.insert(QStringLiteral("scales"), scales);
    return o;
}

// The backslash is doubled so that a literal "\x1b" in the text becomes "\\x1b" and can't be
// mistaken for an escaped ESC character.
QString visibleText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '\\') {
            out += QStringLiteral("\\\\");
        } else if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
            // u never exceeds 0x9f here, so two hex digits are enough: ESC (0x1b) becomes "\x1b"
            // and NUL becomes "\x00".
            out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        } else if (c.category() == QChar::Other_Format || c.category() == QChar::Separator_Line ||
                   c.category() == QChar::Separator_Paragraph) {
            // Direction overrides and invisible marks would reorder or hide the line.
            out += QStringLiteral("\\u{%1}").arg(u, 4, 16, QLatin1Char('0'));
        } else {
            // Printable characters, including non-ASCII letters such as Turkish ones, are kept as
            // they are.
            out += c;
        }
    }
    return out;
}

// Columns follow the head order, and every row has exactly head.size() cells, so widths can be
// indexed by column.
QString toTable(const QVector<ScaleStatus>& list) {
    const QStringList head = {
        QStringLiteral("Grup"),       QStringLiteral("Makine"), QStringLiteral("Tip"),
        QStringLiteral("Adres"),      QStringLiteral("Tanım"),  QStringLiteral("Şube"),
        QStringLiteral("Dep"),        QStringLiteral("Durum"),  QStringLiteral("Son deneme"),
        QStringLiteral("Son başarı"), QStringLiteral("Sonuç"),  QStringLiteral("Bekleyen"),
        QStringLiteral("Son hata")};
    // Shown in local time without an offset; a null time becomes "-".
    auto shortTime = [](const QDateTime& t) {
        return t.isValid() ? t.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                           : QStringLiteral("-");
    };
    QVector<QStringList> rows{head};
    for (const ScaleStatus& s : list) {
        // Stored texts go to a terminal: their control characters are shown, never obeyed.
        const QString error = visibleText(s.lastError);
        // The department is shown one higher than it is stored, the same numbering the
        // administration windows use.
        rows.push_back({QString::number(s.id.group), QString::number(s.id.machine),
                        s.type < 0 ? QStringLiteral("-") : QString::number(s.type),
                        s.address.isEmpty() ? QStringLiteral("-") : visibleText(s.address),
                        s.description.isEmpty() ? QStringLiteral("-") : visibleText(s.description),
                        QString::number(s.id.branch), QString::number(s.id.department + 1),
                        s.disabled ? QStringLiteral("devre dışı") : QStringLiteral("etkin"),
                        shortTime(s.lastAttempt), shortTime(s.lastSuccess),
                        resultName(s.lastResult), QString::number(s.pending),
                        error.isEmpty() ? QStringLiteral("-") : error});
    }
    QVector<int> widths(head.size(), 0);
    for (const QStringList& r : rows)
        for (int i = 0; i < r.size(); ++i) widths[i] = std::max(widths[i], int(r[i].size()));
    QString out;
    for (const QStringList& r : rows) {
        QString line;
        for (int i = 0; i < r.size(); ++i) {
            if (i) line += QStringLiteral("  ");
            // The last column is not padded: no trailing blanks.
            line += i + 1 < r.size() ? r[i].leftJustified(widths[i]) : r[i];
        }
        out += line + QLatin1Char('\n');
    }
    return out;
}

// With `all` the branch list stays empty, so nothing is filtered; an empty configured list also
// keeps every scale.
bool readStoreStatus(QSqlDatabase db, QVector<ScaleStatus>* out, QString* error, bool all) {
    out->clear();
    QVector<int> branches;
    if (!all && !storebranches::readDefined(db, &branches, error)) return false;
    if (!readStatus(db, out, error)) return false;
    // Filtering runs after readStatus so the pending counts still cover every branch's rows.
    if (!branches.isEmpty())
        out->erase(std::remove_if(out->begin(), out->end(),
                                  [&branches](const ScaleStatus& s) {
                                      return !branches.contains(s.id.branch);
                                  }),
                   out->end());
    return true;
}

// Disabled scales never affect the code; the first enabled scale found failed gives 2.
int exitCode(const QVector<ScaleStatus>& list) {
    for (const ScaleStatus& s : list)
        if (!s.disabled && s.lastResult == LastResult::Failed) return 2;
    return 0;
}

}  // namespace status
