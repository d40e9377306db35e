/*
 * Serves the four StatusPages from the database behind WebDatabase. current() keeps one Snapshot
 * of every scale's state and the branch names for cacheSeconds_. The dashboard HTML and the status
 * JSON are rendered into that snapshot on first request, and later requests within the window
 * reuse those bytes. A scale's page looks the scale up in the snapshot, then reads one page of its
 * history with its own query. Every database failure goes through unavailable(), which drops the
 * snapshot and resets the connection.
 */
#include "web/DatabasePages.h"

#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

#include "web/DashboardPage.h"

DatabasePages::DatabasePages(WebDatabase* db, int cacheSeconds)
    : db_(db), cacheSeconds_(cacheSeconds) {}

StatusPages::Page DatabasePages::unavailable(const QString& why) {
    // Nothing old is shown as current, and the connection is made afresh for the next request:
    // the server may be back by then.
    kept_ = false;
    db_->reset();
    // The reason is logged to stderr as well as returned in the page's error.
    std::fprintf(stderr, "tarvik-web: %s\n", why.toLocal8Bit().constData());
    Page p;
    p.outcome = Outcome::Unavailable;
    p.error = why;
    return p;
}

DatabasePages::Snapshot* DatabasePages::current(Page* failure) {
    // The snapshot is fresh while it is under cacheSeconds_ old. With 5, a request 4.9 s after the
    // read reuses it and one at 5.0 s reads again. age_ starts only after a read that succeeded.
    if (kept_ && age_.isValid() && age_.elapsed() < qint64(cacheSeconds_) * 1000) return &snapshot_;
    kept_ = false;
    QSqlDatabase d;
    QString error;
    if (!db_->connection(&d, &error)) {
        *failure = unavailable(error);
        return nullptr;
    }
    // One read-committed read-only transaction for the whole list.
    if (!d.transaction()) {
        *failure = unavailable(d.lastError().databaseText().trimmed());
        return nullptr;
    }
    // The read goes into a separate Snapshot, so the kept one is replaced only on success and the
    // new one starts with empty renderings.
    Snapshot fresh;
    fresh.readAt = QDateTime::currentDateTime();
    // A store folder naming its branches shows those branches' scales.
    bool ok = status::readStoreStatus(d, &fresh.scales, &error);
    if (ok) {
        QSqlQuery q(d);
        q.setForwardOnly(true);
        ok = q.exec(QStringLiteral("SELECT SUBEKODU, TANIMI FROM SUBETANIM"));
        while (ok && q.next()) fresh.branchNames.insert(q.value(0).toInt(), q.value(1).toString());
        if (!ok) error = q.lastError().databaseText().trimmed();
    }
    // The transaction is committed whether or not the reads succeeded, so it ends either way.
    d.commit();
    if (!ok) {
        *failure = unavailable(error);
        return nullptr;
    }
    snapshot_ = std::move(fresh);
    kept_ = true;
    age_.start();
    return &snapshot_;
}

// It asks for limit + 1 rows. With limit 200, getting 201 rows back means an older attempt exists:
// the list is cut to 200, and *older becomes the time of the 200th, the oldest one shown.
bool DatabasePages::readHistory(const status::ScaleStatus& s, const HistoryPage& page,
                                QVector<status::Attempt>* out, QDateTime* older, Page* failure) {
    QSqlDatabase d;
    QString error;
    if (!db_->connection(&d, &error)) {
        *failure = unavailable(error);
        return false;
    }
    d.transaction();
    // One more than the page shows tells whether there are older ones.
    const bool ok = status::readHistory(d, s.id, page.limit + 1, out, &error, page.before);
    d.commit();
    if (!ok) {
        *failure = unavailable(error);
        return false;
    }
    *older = QDateTime();
    if (out->size() > page.limit) {
        out->resize(page.limit);
        *older = out->last().at;
    }
    return true;
}

// A linear search by group and machine; the branch is not part of the match.
const status::ScaleStatus* DatabasePages::find(const Snapshot& snap, int group, int machine) const {
    for (const status::ScaleStatus& s : snap.scales)
        if (s.id.group == group && s.id.machine == machine) return &s;
    return nullptr;
}

bool DatabasePages::lookUp(int group, int machine, Snapshot** snap, status::ScaleStatus* out,
                           Page* failure) {
    *snap = current(failure);
    if (!*snap) return false;
    const status::ScaleStatus* found = find(**snap, group, machine);
    if (!found) {
        // Only the outcome is set; body and error stay empty for the not-found answer.
        failure->outcome = Outcome::NotFound;
        return false;
    }
    *out = *found;  // a copy: the kept read may be replaced while the history is read
    return true;
}

StatusPages::Page DatabasePages::dashboard() {
    Page p;
    Snapshot* snap = current(&p);
    if (!snap) return p;
    // The HTML is rendered once per snapshot. A new read starts with an empty one, so the
    // dashboard is built at most once per cache window, and its update time is the time of the
    // read.
    if (snap->dashboard.isEmpty())
        snap->dashboard =
            webpages::dashboard(snap->scales, snap->branchNames, snap->readAt).toUtf8();
    p.body = snap->dashboard;
    return p;
}

StatusPages::Page DatabasePages::statusJson() {
    Page p;
    Snapshot* snap = current(&p);
    if (!snap) return p;
    // Rendered once per snapshot, like the dashboard.
    if (snap->statusJson.isEmpty())
        snap->statusJson = QJsonDocument(status::toJson(snap->scales)).toJson();
    p.body = snap->statusJson;
    return p;
}

StatusPages::Page DatabasePages::scale(int group, int machine, const HistoryPage& page) {
    Page p;
    Snapshot* snap = nullptr;
    status::ScaleStatus s;
    if (!lookUp(group, machine, &snap, &s, &p)) return p;
    // The branch name is taken from the snapshot before the history is read. The page's update
    // time is the moment of rendering, not readAt.
    const QString branchName = snap->branchNames.value(s.id.branch);
    QVector<status::Attempt> attempts;
    QDateTime older;
    if (!readHistory(s, page, &attempts, &older, &p)) return p;
    p.body = webpages::scale(s, branchName, attempts, page, older, QDateTime::currentDateTime())
                 .toUtf8();
    return p;
}

StatusPages::Page DatabasePages::historyJson(int group, int machine, const HistoryPage& page) {
    Page p;
    Snapshot* snap = nullptr;
    status::ScaleStatus s;
    if (!lookUp(group, machine, &snap, &s, &p)) return p;
    QVector<status::Attempt> attempts;
    QDateTime older;
    if (!readHistory(s, page, &attempts, &older, &p)) return p;
    p.body = webpages::historyJson(s, attempts, older);
    return p;
}
