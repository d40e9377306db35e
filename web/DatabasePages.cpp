#include "web/DatabasePages.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

#include "web/DashboardPage.h"

DatabasePages::DatabasePages(WebDatabase* db) : db_(db) {}

StatusPages::Page DatabasePages::unavailable(const QString& why) {
    // The connection is made afresh for the next request: the server may be back by then.
    db_->reset();
    std::fprintf(stderr, "tarvik-web: %s\n", why.toLocal8Bit().constData());
    Page p;
    p.outcome = Outcome::Unavailable;
    p.error = why;
    return p;
}

bool DatabasePages::read(Snapshot* out, bool names, Page* failure) {
    QSqlDatabase d;
    QString error;
    if (!db_->connection(&d, &error)) {
        *failure = unavailable(error);
        return false;
    }
    // One read-committed read-only transaction for the whole page.
    if (!d.transaction()) {
        *failure = unavailable(d.lastError().databaseText().trimmed());
        return false;
    }
    bool ok = status::readStatus(d, &out->scales, &error);
    if (ok && names) {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        ok = q.exec(QStringLiteral("SELECT SUBEKODU, TANIMI FROM SUBETANIM"));
        while (ok && q.next()) out->branchNames.insert(q.value(0).toInt(), q.value(1).toString());
        if (!ok) error = q.lastError().databaseText().trimmed();
    }
    d.commit();
    if (!ok) *failure = unavailable(error);
    return ok;
}

bool DatabasePages::readHistory(const status::ScaleStatus& s, QVector<status::Attempt>* out,
                                Page* failure) {
    QSqlDatabase d;
    QString error;
    if (!db_->connection(&d, &error)) {
        *failure = unavailable(error);
        return false;
    }
    d.transaction();
    const bool ok = status::readHistory(d, s.id, 0, out, &error);
    d.commit();
    if (!ok) *failure = unavailable(error);
    return ok;
}

const status::ScaleStatus* DatabasePages::find(const Snapshot& snap, int group, int machine) const {
    for (const status::ScaleStatus& s : snap.scales)
        if (s.id.group == group && s.id.machine == machine) return &s;
    return nullptr;
}

StatusPages::Page DatabasePages::dashboard() {
    Snapshot snap;
    Page p;
    if (!read(&snap, true, &p)) return p;
    p.body =
        webpages::dashboard(snap.scales, snap.branchNames, QDateTime::currentDateTime()).toUtf8();
    return p;
}

StatusPages::Page DatabasePages::statusJson() {
    Snapshot snap;
    Page p;
    if (!read(&snap, false, &p)) return p;
    p.body = QJsonDocument(status::toJson(snap.scales)).toJson();
    return p;
}

StatusPages::Page DatabasePages::scale(int group, int machine) {
    Snapshot snap;
    Page p;
    if (!read(&snap, true, &p)) return p;
    const status::ScaleStatus* s = find(snap, group, machine);
    if (!s) {
        p.outcome = Outcome::NotFound;
        return p;
    }
    QVector<status::Attempt> attempts;
    if (!readHistory(*s, &attempts, &p)) return p;
    const int total = attempts.size();
    if (attempts.size() > kShownAttempts) attempts.resize(kShownAttempts);
    p.body = webpages::scale(*s, snap.branchNames.value(s->id.branch), attempts, total,
                             QDateTime::currentDateTime())
                 .toUtf8();
    return p;
}

StatusPages::Page DatabasePages::historyJson(int group, int machine) {
    Snapshot snap;
    Page p;
    if (!read(&snap, false, &p)) return p;
    const status::ScaleStatus* s = find(snap, group, machine);
    if (!s) {
        p.outcome = Outcome::NotFound;
        return p;
    }
    QVector<status::Attempt> attempts;
    if (!readHistory(*s, &attempts, &p)) return p;
    p.body = webpages::historyJson(*s, attempts);
    return p;
}
