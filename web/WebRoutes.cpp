#include "web/WebRoutes.h"

#include <QList>
#include <QString>

#include "web/HtmlText.h"
#include "web/PageStyle.h"

namespace {

bool allowedPathChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-' || c == '_' || c == '.';
}

// A group or machine code: 1 to 5 digits within a small integer column.
bool parseCode(const QByteArray& text, int* out) {
    if (text.isEmpty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int v = text.toInt();
    if (v > 32767) return false;
    *out = v;
    return true;
}

WebResponse badRequest() {
    return WebRoutes::errorPage(400, QStringLiteral("Geçersiz istek"),
                                QStringLiteral("Bu adres okunamadı."));
}
WebResponse notFound() {
    return WebRoutes::errorPage(404, QStringLiteral("Bulunamadı"),
                                QStringLiteral("Bu adreste bir sayfa yok."));
}

}  // namespace

WebRoutes::WebRoutes(StatusPages* pages, WebAccess access)
    : pages_(pages), access_(std::move(access)) {}

WebResponse WebRoutes::errorPage(int status, const QString& title, const QString& text) {
    WebResponse r;
    r.status = status;
    r.body = QStringLiteral(
                 "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                 "<title>%1</title><style>%3</style></head>"
                 "<body><h1>%1</h1><p class=\"error\">%2</p></body></html>\n")
                 .arg(htmlEscape(title), htmlEscape(text), pageStyle())
                 .toUtf8();
    return r;
}

WebResponse WebRoutes::handle(const QByteArray& method, const QByteArray& target,
                              const QByteArray& authorization) {
    if (!access_.allows(authorization)) {
        WebResponse r = errorPage(401, QStringLiteral("Giriş gerekli"),
                                  QStringLiteral("Terazi durumunu görmek için kullanıcı adı ve "
                                                 "parola gerekir."));
        r.headers.append(qMakePair(QByteArray("WWW-Authenticate"),
                                   QByteArray("Basic realm=\"Tarvik\", charset=\"UTF-8\"")));
        return r;
    }
    if (method != "GET" && method != "HEAD") {
        WebResponse r = errorPage(405, QStringLiteral("İzin verilmeyen işlem"),
                                  QStringLiteral("Bu sunucu yalnızca okur."));
        r.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET, HEAD")));
        return r;
    }
    if (target.size() > kMaxTarget || !target.startsWith('/')) return badRequest();
    const int query = target.indexOf('?');
    const QByteArray path = query < 0 ? target : target.left(query);
    for (char c : path)
        if (!allowedPathChar(c)) return badRequest();
    return route(path);
}

WebResponse WebRoutes::route(const QByteArray& path) {
    if (path == "/") return fromPage(pages_->dashboard(), "text/html; charset=utf-8");

    QList<QByteArray> parts = path.mid(1).split('/');
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();  // a trailing '/'
    for (const QByteArray& p : parts)
        if (p.isEmpty() || p == "." || p == "..") return badRequest();

    if (parts.size() == 2 && parts[0] == "api" && parts[1] == "status")
        return fromPage(pages_->statusJson(), "application/json");

    int group = 0;
    int machine = 0;
    if (parts.size() == 3 && parts[0] == "scales") {
        if (!parseCode(parts[1], &group) || !parseCode(parts[2], &machine)) return badRequest();
        return fromPage(pages_->scale(group, machine), "text/html; charset=utf-8");
    }
    if (parts.size() == 5 && parts[0] == "api" && parts[1] == "scales" && parts[4] == "history") {
        if (!parseCode(parts[2], &group) || !parseCode(parts[3], &machine)) return badRequest();
        return fromPage(pages_->historyJson(group, machine), "application/json");
    }
    return notFound();
}

WebResponse WebRoutes::fromPage(const StatusPages::Page& page, const QByteArray& contentType) {
    switch (page.outcome) {
        case StatusPages::Outcome::NotFound:
            return errorPage(404, QStringLiteral("Bulunamadı"),
                             QStringLiteral("Bu terazi tanımlı değil."));
        case StatusPages::Outcome::Unavailable: {
            WebResponse r =
                errorPage(503, QStringLiteral("Veritabanına ulaşılamıyor"),
                          QStringLiteral("Terazi durumu şu an okunamıyor: %1").arg(page.error));
            r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("60")));
            return r;
        }
        case StatusPages::Outcome::Ok:
            break;
    }
    WebResponse r;
    r.contentType = contentType;
    r.body = page.body;
    return r;
}
