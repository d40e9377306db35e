#include "scale/ScaleAttempts.h"

#include <QSqlQuery>
#include <QStringList>

#include "data/TKoraDM.h"
#include "status/StatusConnection.h"
#include "transfer/TTrnBase.h"
#include "ui/Messages.h"

namespace scaleattempts {

QString sendingOperation(const SendChoices& c) {
    QString op = QLatin1String(status::kPlu);
    if (c.SendDeleted) op += QLatin1Char('+') + QLatin1String(status::kDeletions);
    if (c.SendMessages) op += QLatin1Char('+') + QLatin1String(status::kMessages);
    return op;
}

namespace {

// The run's id of a scale: GRUPKODU/MAKKODU/SUBENO/DEPKODU.
bool scaleOf(const QString& id, status::ScaleId* out) {
    const QStringList parts = id.split(QLatin1Char('/'));
    if (parts.size() != 4) return false;
    out->group = parts[0].toInt();
    out->machine = parts[1].toInt();
    out->branch = parts[2].toInt();
    out->department = parts[3].toInt();
    return true;
}

}  // namespace

status::Attempt ofServedScale(const TTrnBase& t, const QString& operation, const QString& by,
                              bool ok) {
    const ScaleResults& r = t.results();
    const QString id = t.servedScale().key.id();
    status::Attempt a;
    scaleOf(id, &a.scale);
    a.at = QDateTime::currentDateTimeUtc();
    a.operation = operation;
    a.by = by;
    a.toSend = r.toSend(id);
    a.acked = r.taken(id);
    a.ok = ok;
    if (!ok) {
        a.error = r.reason(id).trimmed();
        if (a.error.isEmpty()) a.error = QStringLiteral("Teraziden bilgi alınamadı !");
    }
    return a;
}

QVector<status::Attempt> ofTransfer(const TTrnBase& t, const QString& operation,
                                    const QString& by) {
    QVector<status::Attempt> out;
    const ScaleResults& r = t.results();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString& id : r.served()) {
        status::Attempt a;
        if (!scaleOf(id, &a.scale)) continue;
        a.at = now;
        a.operation = operation;
        a.by = by;
        a.toSend = r.toSend(id);
        a.acked = r.taken(id);
        a.ok = !r.failed(id) && !r.missed(id);
        if (!a.ok) {
            a.error = r.reason(id).trimmed();
            if (a.error.isEmpty()) a.error = QStringLiteral("Teraziye bilgi gönderilemedi !");
        }
        out << a;
    }
    return out;
}

QVector<status::Attempt> ofSerialRun(const QVector<SerialLinkScale>& scales,
                                     const QString& commsFolder, const QString& operation,
                                     const QString& by) {
    const QVector<SerialLinkResult> results = ReadOlvadoResults(commsFolder);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVector<status::Attempt> out;
    for (int i = 0; i < scales.size(); ++i) {
        status::Attempt a;
        a.scale = {scales[i].branch, scales[i].department, scales[i].group, scales[i].machine};
        a.at = now;
        a.operation = operation;
        a.by = by;
        a.error = QStringLiteral("Seri hat programı bu teraziye ulaşmadı !");
        for (const SerialLinkResult& r : results) {
            if (r.entry != i + 1) continue;
            a.ok = r.ok;
            a.toSend = r.rows;
            a.acked = r.taken;
            a.error = r.ok ? QString() : r.reason;
            if (!r.ok && a.error.isEmpty())
                a.error = QStringLiteral("Teraziye bilgi gönderilemedi !");
        }
        out << a;
    }
    return out;
}

QVector<status::Attempt> ofAveryRun(TKoraDM& dm, bool ok, const QString& operation,
                                    const QString& by) {
    QVector<status::Attempt> out;
    QSqlQuery q(QSqlDatabase::database(dm.transParamConnection()));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT SUBENO, DEPKODU, GRUPKODU, MAKKODU FROM NETPARAM WHERE "
                               "MAKTIPI = 7 AND MAKKODU > 0 ORDER BY GRUPKODU, MAKKODU")))
        return out;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    while (q.next()) {
        status::Attempt a;
        a.scale = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt()};
        a.at = now;
        a.operation = operation;
        a.by = by;
        a.ok = ok;
        if (!ok) a.error = QStringLiteral("Avery Berkel ile iletişim kurulamadı !");
        out << a;
    }
    return out;
}

namespace {
QVector<status::Attempt>* collected = nullptr;
}  // namespace

void collectInto(QVector<status::Attempt>* sink) {
    collected = sink;
}

void record(const TKoraDM& dm, const QVector<status::Attempt>& attempts) {
    if (attempts.isEmpty()) return;
    if (collected) *collected += attempts;
    const QString name = dm.transParamConnection() + QStringLiteral("#history");
    QString error;
    {
        QSqlDatabase db = status::openConnection(name, dm.gdbFile(), dm.settings(), &error);
        if (db.isOpen()) status::writeAttempts(db, attempts, status::keepDays(), &error);
    }
    status::closeConnection(name);
    if (!error.isEmpty()) msg::error(QStringLiteral("Terazi geçmişi yazılamadı: ") + error);
}

}  // namespace scaleattempts
