/*
 * Builds the status server's HTML pages and the JSON of one scale's history from scale status
 * records. dashboard() groups the scales by branch, moves failed branches and failed rows to the
 * front, and joins a summary line with one table per branch built from head(), tableHead(),
 * scaleRow() and cell(). scale() reuses that row for one scale and adds one page of its attempts,
 * with links for paging back by time. Stored texts go through htmlEscape() before they are joined.
 * beforeValue() gives the paging key that both the HTML link and the JSON "next_before" carry, so
 * either can continue the other's paging.
 */
#include "web/DashboardPage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "data/MachineTypes.h"
#include "web/HtmlText.h"
#include "web/PageStyle.h"

namespace webpages {
namespace {

// A plain function rather than a lambda, so it can be passed straight to std::any_of and
// std::count_if and used inside the sort comparators.
bool failed(const status::ScaleStatus& s) {
    return s.lastResult == status::LastResult::Failed;
}

// The page head with the inlined style sheet. A true `refresh` adds a meta refresh every 60
// seconds. The title is escaped here, so callers pass plain text.
QString head(const QString& title, bool refresh) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "%1<title>%2</title><style>%3</style></head><body>\n")
        .arg(refresh ? QStringLiteral("<meta http-equiv=\"refresh\" content=\"60\">") : QString(),
             htmlEscape(title), pageStyle());
}

// The data-label carries the column name: below 40em pageStyle() shows the cells as blocks and
// prints that label before each value. `html` goes in as it is, so callers escape text first. An
// empty `cls` adds no class attribute at all.
QString cell(const QString& label, const QString& html, const QString& cls = QString()) {
    return QStringLiteral("<td data-label=\"%1\"%2>%3</td>")
        .arg(htmlEscape(label),
             cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls), html);
}

// The class picks the colours of pageStyle(): "failed" tints the row and reddens the mark, "ok"
// turns it green, and the remaining result, Never, turns it grey.
QString rowClass(const status::ScaleStatus& s) {
    if (failed(s)) return QStringLiteral("failed");
    if (s.lastResult == status::LastResult::Ok) return QStringLiteral("ok");
    return QStringLiteral("never");
}

// The mark and the words of the last result; the error text of a failed one under it.
QString resultHtml(const status::ScaleStatus& s) {
    QString html;
    switch (s.lastResult) {
        case status::LastResult::Failed:
            html = QStringLiteral("<span class=\"mark\">✗ BAŞARISIZ</span>");
            if (!s.lastError.isEmpty())
                html += QStringLiteral("<br><span class=\"error\">%1</span>")
                            .arg(htmlEscape(s.lastError));
            break;
        case status::LastResult::Ok:
            html = QStringLiteral("<span class=\"mark\">✓ Başarılı</span>");
            break;
        case status::LastResult::Never:
            html = QStringLiteral("<span class=\"mark\">– Hiç gönderilmedi</span>");
            break;
    }
    // The disabled note follows every kind of result, so a disabled scale still shows its last
    // outcome.
    if (s.disabled) html += QStringLiteral(" <span class=\"disabled\">(devre dışı)</span>");
    return html;
}

// The path matches the one scale() builds for the scale's own page.
QString scaleLink(const status::ScaleStatus& s) {
    return QStringLiteral("<a href=\"/scales/%1/%2\">%1/%2</a>").arg(s.id.group).arg(s.id.machine);
}

// The cells follow the column order of tableHead(), so a column added or moved must change in both
// places. Texts are escaped, resultHtml() already returns escaped markup, and the pending count is
// a number.
QString scaleRow(const status::ScaleStatus& s) {
    return QStringLiteral("<tr class=\"%1\">").arg(rowClass(s)) +
           cell(QStringLiteral("Terazi"), scaleLink(s)) +
           cell(QStringLiteral("Adres"), htmlEscape(s.address)) +
           cell(QStringLiteral("Açıklama"), htmlEscape(s.description)) +
           cell(QStringLiteral("Tür"), htmlEscape(typeText(s.type))) +
           cell(QStringLiteral("Son deneme"), htmlEscape(shownTime(s.lastAttempt))) +
           cell(QStringLiteral("Son başarı"), htmlEscape(shownTime(s.lastSuccess))) +
           cell(QStringLiteral("Sonuç"), resultHtml(s)) +
           cell(QStringLiteral("Bekleyen PLU"), QString::number(s.pending)) +
           QStringLiteral("</tr>\n");
}

// The tbody opened here is closed by the caller after its rows.
QString tableHead() {
    return QStringLiteral(
        "<table><thead><tr><th>Terazi</th><th>Adres</th><th>Açıklama</th><th>Tür</th>"
        "<th>Son deneme</th><th>Son başarı</th><th>Sonuç</th><th>Bekleyen PLU</th></tr></thead>"
        "<tbody>\n");
}

// The name is trimmed: branch 3 named "  Merkez " gives "Şube 3 – Merkez", while a missing or
// blank name gives "Şube 3".
QString branchTitle(int branch, const QMap<int, QString>& names) {
    const QString name = names.value(branch).trimmed();
    return name.isEmpty() ? QStringLiteral("Şube %1").arg(branch)
                          : QStringLiteral("Şube %1 – ").arg(branch) + name;
}

}  // namespace

// A type found by machinetypes shows its caption. Other negative values show a dash, and other
// values show their number.
QString typeText(int type) {
    if (machinetypes::find(type)) return machinetypes::scaleCaption(type);
    return type < 0 ? QStringLiteral("—") : QString::number(type);
}

// The time is converted to local time before formatting, so a UTC value shows as the server's wall
// clock.
QString shownTime(const QDateTime& t) {
    return t.isValid() ? t.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"))
                       : QStringLiteral("—");
}

QString dashboard(const QVector<status::ScaleStatus>& scales, const QMap<int, QString>& branchNames,
                  const QDateTime& now) {
    // Branches in code order, those with a failed scale first; in each, failed scales first.
    QMap<int, QVector<status::ScaleStatus>> byBranch;
    int failedCount = 0;
    // Scales, not PLUs: the scales of a branch wait for the same changed PLUs.
    int waiting = 0;
    // One pass fills the branch map and both summary counts.
    for (const status::ScaleStatus& s : scales) {
        byBranch[s.id.branch].push_back(s);
        if (failed(s)) ++failedCount;
        if (s.pending > 0) ++waiting;
    }
    // QMap keys come in ascending branch code. The stable sort lifts only the branches with a
    // failed scale and keeps code order within each half: branches 1, 2 and 5 with a failure only
    // in 5 give 5, 1, 2.
    QVector<int> order = byBranch.keys().toVector();
    // Every key in `order` is already in the map, so this operator[] only reads. It is evaluated
    // again at each comparison.
    auto hasFailed = [&](int b) {
        const auto& l = byBranch[b];
        return std::any_of(l.begin(), l.end(), failed);
    };
    // The comparator is true only when `a` failed and `b` did not, which is a strict weak ordering
    // with just two ranks.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return hasFailed(a) && !hasFailed(b); });

    // The branch count in the summary counts only branches that have at least one scale, not every
    // name in branchNames.
    QString html = head(QStringLiteral("Terazi durumu"), true);
    html += QStringLiteral(
                "<h1>Terazi durumu</h1>\n<p class=\"summary\">%1 şube, %2 terazi; "
                "<strong>%3 başarısız</strong>; %4 terazide gönderilmeyi bekleyen PLU var.<br>"
                "Güncelleme: %5 (sayfa her 60 saniyede yenilenir)</p>\n")
                .arg(byBranch.size())
                .arg(scales.size())
                .arg(failedCount)
                .arg(waiting)
                .arg(htmlEscape(shownTime(now)));
    // With no scales the loop below draws nothing, so this line stands in for the tables.
    if (scales.isEmpty()) html += QStringLiteral("<p>Tanımlı terazi yok.</p>\n");
    for (int branch : order) {
        // This is a copy, so sorting it leaves the map's list as it was.
        QVector<status::ScaleStatus> list = byBranch[branch];
        // The same two-rank stable sort is used within the branch: failed scales first, the others
        // in the order of `scales`.
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return failed(a) && !failed(b); });
        const int branchFailed = int(std::count_if(list.begin(), list.end(), failed));
        // The id gives each branch an anchor "#sube-CODE". The title is escaped, and the failure
        // note is built only from a number.
        html +=
            QStringLiteral("<h2 id=\"sube-%1\">%2%3</h2>\n")
                .arg(QString::number(branch), htmlEscape(branchTitle(branch, branchNames)),
                     branchFailed ? QStringLiteral(" <span class=\"error\">(%1 başarısız)</span>")
                                        .arg(branchFailed)
                                  : QString());
        html += tableHead();
        for (const status::ScaleStatus& s : list) html += scaleRow(s);
        html += QStringLiteral("</tbody></table>\n");
    }
    // The JSON link leads to the same data as /api/status.
    html += QStringLiteral("<p><a href=\"/api/status\">JSON</a></p>\n</body></html>\n");
    return html;
}

// Only the newest page, the one without `before`, refreshes itself. An older page stays still
// while the reader pages back.
QString scale(const status::ScaleStatus& s, const QString& branchName,
              const QVector<status::Attempt>& attempts, const StatusPages::HistoryPage& page,
              const QDateTime& older, const QDateTime& now) {
    // The title, the page's own path and its JSON twin are all built from the same group/machine
    // pair.
    const QString title = QStringLiteral("Terazi %1/%2").arg(s.id.group).arg(s.id.machine);
    const QString path = QStringLiteral("/scales/%1/%2").arg(s.id.group).arg(s.id.machine);
    const QString json =
        QStringLiteral("/api/scales/%1/%2/history").arg(s.id.group).arg(s.id.machine);
    QString html = head(title, !page.before.isValid());
    // Stored texts are joined, never put through a later arg(): a "%1" in them stays as it is.
    html += QStringLiteral("<p><a href=\"/\">← Tüm teraziler</a></p>\n<h1>") +
            htmlEscape(s.description.isEmpty() ? title
                                               : title + QStringLiteral(" – ") + s.description) +
            QStringLiteral("</h1>\n");
    // The department as the windows number it.
    html += QStringLiteral("<p class=\"summary\">") +
            htmlEscape(branchTitle(s.id.branch, {{s.id.branch, branchName}})) +
            QStringLiteral(", departman %1</p>\n").arg(s.id.department + 1);
    // The scale's current row reuses the dashboard's table, so both pages show it the same way.
    html += tableHead() + scaleRow(s) + QStringLiteral("</tbody></table>\n");

    html += QStringLiteral("<h2>Geçmiş</h2>\n");
    // An empty list means different things: with `before` set, nothing is older than that time;
    // without it, the scale was never sent to.
    if (attempts.isEmpty()) {
        html += page.before.isValid()
                    ? QStringLiteral("<p>Bu zamandan önce deneme yok.</p>\n")
                    : QStringLiteral("<p>Bu teraziye hiç gönderim yapılmadı.</p>\n");
    } else {
        html += page.before.isValid()
                    ? QStringLiteral("<p>%1 öncesinden %2 deneme gösteriliyor.</p>\n")
                          .arg(htmlEscape(shownTime(page.before)))
                          .arg(attempts.size())
                    : QStringLiteral("<p>Son %1 deneme gösteriliyor.</p>\n").arg(attempts.size());
        html += QStringLiteral(
            "<table><thead><tr><th>Zaman</th><th>İşlem</th><th>Başlatan</th><th>Gönderilecek</th>"
            "<th>Onaylanan</th><th>Sonuç</th></tr></thead><tbody>\n");
        for (const status::Attempt& a : attempts) {
            // These are the same marks as in resultHtml(), but for each attempt. The error is
            // escaped and joined, not put through arg().
            const QString result =
                a.ok
                    ? QStringLiteral("<span class=\"mark\">✓ Başarılı</span>")
                    : QStringLiteral("<span class=\"mark\">✗ BAŞARISIZ</span>") +
                          (a.error.isEmpty() ? QString()
                                             : QStringLiteral("<br><span class=\"error\">") +
                                                   htmlEscape(a.error) + QStringLiteral("</span>"));
            html += QStringLiteral("<tr class=\"%1\">").arg(a.ok ? "ok" : "failed") +
                    cell(QStringLiteral("Zaman"), htmlEscape(shownTime(a.at))) +
                    cell(QStringLiteral("İşlem"), htmlEscape(a.operation)) +
                    cell(QStringLiteral("Başlatan"), htmlEscape(a.by)) +
                    cell(QStringLiteral("Gönderilecek"), QString::number(a.toSend)) +
                    cell(QStringLiteral("Onaylanan"), QString::number(a.acked)) +
                    cell(QStringLiteral("Sonuç"), result) + QStringLiteral("</tr>\n");
        }
        html += QStringLiteral("</tbody></table>\n");
    }
    // The limit goes into the older link only when it differs from the default, so default links
    // stay short. It is written "&amp;" because the link sits inside an HTML attribute: limit 50
    // gives "?before=…&amp;limit=50".
    const QString limit = page.limit == StatusPages::HistoryPage::kDefaultLimit
                              ? QString()
                              : QStringLiteral("&amp;limit=%1").arg(page.limit);
    html += QStringLiteral("<p>");
    // `older` is the time of the oldest attempt shown, so asking for attempts before it continues
    // the list where this page ends.
    if (older.isValid())
        html += QStringLiteral("<a href=\"%1?before=%2%3\">Daha eski denemeler →</a> · ")
                    .arg(path, beforeValue(older), limit);
    // The link back to the newest attempts appears only on a page already paged back.
    if (page.before.isValid()) html += QStringLiteral("<a href=\"%1\">En yeniler</a> · ").arg(path);
    html += QStringLiteral("Güncelleme: %1 · <a href=\"%2\">JSON</a></p>\n</body></html>\n")
                .arg(htmlEscape(shownTime(now)), json);
    return html;
}

// The value is in UTC with milliseconds, so it does not depend on the server's zone and keeps
// attempts a fraction of a second apart distinct.
QString beforeValue(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// This follows the same paging rule as the HTML page: next_before is null when no older attempt
// waits. An empty error becomes JSON null rather than "".
QByteArray historyJson(const status::ScaleStatus& s, const QVector<status::Attempt>& attempts,
                       const QDateTime& older) {
    QJsonArray list;
    for (const status::Attempt& a : attempts) {
        QJsonObject o;
        o.insert(QStringLiteral("time"), status::isoTime(a.at));
        o.insert(QStringLiteral("operation"), a.operation);
        o.insert(QStringLiteral("by"), a.by);
        o.insert(QStringLiteral("to_send"), a.toSend);
        o.insert(QStringLiteral("acknowledged"), a.acked);
        o.insert(QStringLiteral("result"), a.ok ? QStringLiteral("ok") : QStringLiteral("failed"));
        o.insert(QStringLiteral("error"),
                 a.error.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(a.error));
        list.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("scale"), status::toJson(s));
    root.insert(QStringLiteral("attempts"), list);
    root.insert(QStringLiteral("next_before"),
                older.isValid() ? QJsonValue(beforeValue(older)) : QJsonValue(QJsonValue::Null));
    // The JSON is compact and ends in a newline.
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace webpages
