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

bool failed(const status::ScaleStatus& s) {
    return s.lastResult == status::LastResult::Failed;
}

QString head(const QString& title, bool refresh) {
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "%1<title>%2</title><style>%3</style></head><body>\n")
        .arg(refresh ? QStringLiteral("<meta http-equiv=\"refresh\" content=\"60\">") : QString(),
             htmlEscape(title), pageStyle());
}

QString cell(const QString& label, const QString& html, const QString& cls = QString()) {
    return QStringLiteral("<td data-label=\"%1\"%2>%3</td>")
        .arg(htmlEscape(label),
             cls.isEmpty() ? QString() : QStringLiteral(" class=\"%1\"").arg(cls), html);
}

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
    if (s.disabled) html += QStringLiteral(" <span class=\"disabled\">(devre dışı)</span>");
    return html;
}

QString scaleLink(const status::ScaleStatus& s) {
    return QStringLiteral("<a href=\"/scales/%1/%2\">%1/%2</a>").arg(s.id.group).arg(s.id.machine);
}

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

QString tableHead() {
    return QStringLiteral(
        "<table><thead><tr><th>Terazi</th><th>Adres</th><th>Açıklama</th><th>Tür</th>"
        "<th>Son deneme</th><th>Son başarı</th><th>Sonuç</th><th>Bekleyen PLU</th></tr></thead>"
        "<tbody>\n");
}

QString branchTitle(int branch, const QMap<int, QString>& names) {
    const QString name = names.value(branch).trimmed();
    return name.isEmpty() ? QStringLiteral("Şube %1").arg(branch)
                          : QStringLiteral("Şube %1 – %2").arg(branch).arg(name);
}

}  // namespace

QString typeText(int type) {
    if (machinetypes::find(type)) return machinetypes::scaleCaption(type);
    return type < 0 ? QStringLiteral("—") : QString::number(type);
}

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
    for (const status::ScaleStatus& s : scales) {
        byBranch[s.id.branch].push_back(s);
        if (failed(s)) ++failedCount;
        if (s.pending > 0) ++waiting;
    }
    QVector<int> order = byBranch.keys().toVector();
    auto hasFailed = [&](int b) {
        const auto& l = byBranch[b];
        return std::any_of(l.begin(), l.end(), failed);
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return hasFailed(a) && !hasFailed(b); });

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
    if (scales.isEmpty()) html += QStringLiteral("<p>Tanımlı terazi yok.</p>\n");
    for (int branch : order) {
        QVector<status::ScaleStatus> list = byBranch[branch];
        std::stable_sort(list.begin(), list.end(),
                         [](const auto& a, const auto& b) { return failed(a) && !failed(b); });
        const int branchFailed = int(std::count_if(list.begin(), list.end(), failed));
        html +=
            QStringLiteral("<h2 id=\"sube-%1\">%2%3</h2>\n")
                .arg(branch)
                .arg(htmlEscape(branchTitle(branch, branchNames)),
                     branchFailed ? QStringLiteral(" <span class=\"error\">(%1 başarısız)</span>")
                                        .arg(branchFailed)
                                  : QString());
        html += tableHead();
        for (const status::ScaleStatus& s : list) html += scaleRow(s);
        html += QStringLiteral("</tbody></table>\n");
    }
    html += QStringLiteral("<p><a href=\"/api/status\">JSON</a></p>\n</body></html>\n");
    return html;
}

QString scale(const status::ScaleStatus& s, const QString& branchName,
              const QVector<status::Attempt>& attempts, int totalAttempts, const QDateTime& now) {
    const QString title = QStringLiteral("Terazi %1/%2").arg(s.id.group).arg(s.id.machine);
    QString html = head(title, true);
    html +=
        QStringLiteral("<p><a href=\"/\">← Tüm teraziler</a></p>\n<h1>%1</h1>\n")
            .arg(htmlEscape(
                s.description.isEmpty() ? title : title + QStringLiteral(" – ") + s.description));
    // The department as the windows number it.
    html += QStringLiteral("<p class=\"summary\">%1, departman %2</p>\n")
                .arg(htmlEscape(branchTitle(s.id.branch, {{s.id.branch, branchName}})))
                .arg(s.id.department + 1);
    html += tableHead() + scaleRow(s) + QStringLiteral("</tbody></table>\n");

    html += QStringLiteral("<h2>Geçmiş</h2>\n");
    if (attempts.isEmpty()) {
        html += QStringLiteral("<p>Bu teraziye hiç gönderim yapılmadı.</p>\n");
    } else {
        if (totalAttempts > attempts.size())
            html += QStringLiteral(
                        "<p>Son %1 deneme gösteriliyor (toplam %2); hepsi: "
                        "<a href=\"/api/scales/%3/%4/history\">JSON</a>.</p>\n")
                        .arg(attempts.size())
                        .arg(totalAttempts)
                        .arg(s.id.group)
                        .arg(s.id.machine);
        html += QStringLiteral(
            "<table><thead><tr><th>Zaman</th><th>İşlem</th><th>Başlatan</th><th>Gönderilecek</th>"
            "<th>Onaylanan</th><th>Sonuç</th></tr></thead><tbody>\n");
        for (const status::Attempt& a : attempts) {
            const QString result =
                a.ok
                    ? QStringLiteral("<span class=\"mark\">✓ Başarılı</span>")
                    : QStringLiteral("<span class=\"mark\">✗ BAŞARISIZ</span>") +
                          (a.error.isEmpty() ? QString()
                                             : QStringLiteral("<br><span class=\"error\">%1</span>")
                                                   .arg(htmlEscape(a.error)));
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
    html += QStringLiteral(
                "<p>Güncelleme: %1 · <a href=\"/api/scales/%2/%3/history\">JSON</a></p>\n"
                "</body></html>\n")
                .arg(htmlEscape(shownTime(now)))
                .arg(s.id.group)
                .arg(s.id.machine);
    return html;
}

QByteArray historyJson(const status::ScaleStatus& s, const QVector<status::Attempt>& attempts) {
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
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

}  // namespace webpages
