/*
 * Turns a request's method, target and authorization header into a WebResponse. handle checks
 * access first, handleAuthorized checks the method and the shape and characters of the target, and
 * route splits the path into segments and hands the matching one to StatusPages. fromPage then
 * maps the page's outcome to a status. Every answer that is not a route's own body is built by
 * errorPage, whose title and text are HTML-escaped.
 */
#include "web/WebRoutes.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include "web/HtmlText.h"
#include "web/PageStyle.h"

namespace {

// Only these path characters pass, so '%' is refused and a percent-escaped path gets 400 before
// routing. The query is not checked here.
bool allowedPathChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-' || c == '_' || c == '.';
}

// A group or machine code: 1 to 5 digits within a small integer column.
bool parseCode(const QByteArray& text, int* out) {
    // Five digits at most keeps toInt within range; leading zeros pass, so "007" gives 7, while
    // "32768" passes this check and is refused below.
    if (text.isEmpty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int v = text.toInt();
    if (v > 32767) return false;
    *out = v;
    return true;
}

WebResponse notFound() {
    return WebRoutes::errorPage(404, QStringLiteral("Bulunamadı"),
                                QStringLiteral("Bu adreste bir sayfa yok."));
}

// -1 marks a non-hex character so that the escape check in decodeQueryValue fails.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A query value with its percent escapes undone; false for a broken escape.
bool decodeQueryValue(const QByteArray& in, QByteArray* out) {
    // Cleared first because the caller passes a fresh buffer per pair but a partial result must
    // not linger after a failure.
    out->clear();
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out->append(in[i]);
            continue;
        }
        // Two hex digits must follow '%': "%41" gives 'A', while "%4" at the end or "%G1" gives
        // false. '+' is copied unchanged.
        if (i + 2 >= in.size() || hexValue(in[i + 1]) < 0 || hexValue(in[i + 2]) < 0) return false;
        out->append(char(hexValue(in[i + 1]) * 16 + hexValue(in[i + 2])));
        i += 2;
    }
    return true;
}

// "limit" and "before" of a scale's page; other names are left alone.
bool parseHistoryPage(const QByteArray& query, StatusPages::HistoryPage* page) {
    // Empty pairs from "&&" or a trailing '&' are skipped. A repeated name overwrites the earlier
    // value, so "limit=5&limit=9" gives 9.
    for (const QByteArray& pair : query.split('&')) {
        if (pair.isEmpty()) continue;
        const int eq = pair.indexOf('=');
        const QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value;
        // Decoding comes before the name check, so a broken escape in any pair, even one with an
        // unknown name, refuses the whole query. A pair with no '=' has an empty value.
        if (!decodeQueryValue(eq < 0 ? QByteArray() : pair.mid(eq + 1), &value)) return false;
        if (name == "limit") {
            // Four digits at most keeps toInt from overflowing. "0050" gives 50, and "10000" is
            // refused on length before the kMaxLimit range check.
            if (value.isEmpty() || value.size() > 4) return false;
            for (char c : value)
                if (c < '0' || c > '9') return false;
            const int n = value.toInt();
            if (n < 1 || n > StatusPages::HistoryPage::kMaxLimit) return false;
            page->limit = n;
        } else if (name == "before") {
            const QDateTime t =
                QDateTime::fromString(QString::fromLatin1(value), Qt::ISODateWithMs);
            if (!t.isValid() || t.timeSpec() == Qt::LocalTime) return false;  // a zone is needed
            // With a "Z" or an offset the time is moved to UTC, so "+03:00" is three hours ahead
            // of the stored value.
            page->before = t.toUTC();
        }
    }
    // Names that are absent leave the page at the HistoryPage's own defaults.
    return true;
}

}  // namespace

WebRoutes::WebRoutes(StatusPages* pages, WebAccess access)
    : pages_(pages), access_(std::move(access)) {}

WebResponse WebRoutes::errorPage(int status, const QString& title, const QString& text) {
    WebResponse r;
    r.status = status;
    // %1 appears twice and arg fills both with the title. The title and text are escaped, and the
    // style is inserted as it is.
    r.body = QStringLiteral(
                 "<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                 "<title>%1</title><style>%3</style></head>"
                 "<body><h1>%1</h1><p class=\"error\">%2</p></body></html>\n")
                 .arg(htmlEscape(title), htmlEscape(text), pageStyle())
                 .toUtf8();
    return r;
}

WebResponse WebRoutes::unauthorized() {
    WebResponse r = errorPage(401, QStringLiteral("Giriş gerekli"),
                              QStringLiteral("Terazi durumunu görmek için kullanıcı adı ve "
                                             "parola gerekir."));
    // charset="UTF-8" asks browsers to send the credentials in UTF-8.
    r.headers.append(qMakePair(QByteArray("WWW-Authenticate"),
                               QByteArray("Basic realm=\"Tarvik\", charset=\"UTF-8\"")));
    return r;
}

WebResponse WebRoutes::tooManyAttempts() {
    WebResponse r = errorPage(429, QStringLiteral("Çok fazla deneme"),
                              QStringLiteral("Bu adresten son bir dakikada çok sayıda yanlış "
                                             "parola geldi; bir dakika sonra yeniden deneyin."));
    // Sixty seconds matches the one-minute wait the text gives.
    r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("60")));
    return r;
}

WebResponse WebRoutes::badRequest() {
    return errorPage(400, QStringLiteral("Geçersiz istek"), QStringLiteral("Bu adres okunamadı."));
}

WebResponse WebRoutes::headTooLarge() {
    return errorPage(431, QStringLiteral("İstek başlığı çok büyük"),
                     QStringLiteral("İstek satırı ve başlıkları birlikte en çok 8 KB olabilir."));
}

WebResponse WebRoutes::handle(const QByteArray& method, const QByteArray& target,
                              const QByteArray& authorization) {
    // Access comes before everything else, so an unauthorized request gets 401 even for a bad
    // method or path.
    if (!access_.allows(authorization)) return unauthorized();
    return handleAuthorized(method, target);
}

WebResponse WebRoutes::handleAuthorized(const QByteArray& method, const QByteArray& target) {
    // The method is checked before the target, so a POST to a malformed target gets 405 rather
    // than 400.
    if (method != "GET" && method != "HEAD") {
        WebResponse r = errorPage(405, QStringLiteral("İzin verilmeyen işlem"),
                                  QStringLiteral("Bu sunucu yalnızca okur."));
        r.headers.append(qMakePair(QByteArray("Allow"), QByteArray("GET, HEAD")));
        return r;
    }
    // The length is checked before anything is scanned. A target not starting with '/' (absolute
    // form or "*") is 400.
    if (target.size() > kMaxTarget || !target.startsWith('/')) return badRequest();
    const int query = target.indexOf('?');
    const QByteArray path = query < 0 ? target : target.left(query);
    for (char c : path)
        if (!allowedPathChar(c)) return badRequest();
    return route(path, query < 0 ? QByteArray() : target.mid(query + 1));
}

WebResponse WebRoutes::route(const QByteArray& path, const QByteArray& query) {
    if (path == "/") return fromPage(pages_->dashboard(), "text/html; charset=utf-8");

    // "/scales/12/3/" becomes "scales/12/3/" and then ["scales","12","3",""]. The trailing empty
    // segment is dropped, leaving three parts.
    QList<QByteArray> parts = path.mid(1).split('/');
    if (parts.size() > 1 && parts.last().isEmpty()) parts.removeLast();  // a trailing '/'
    // Only one trailing empty segment is removed, so "/scales//3" or "/a//" still holds an empty
    // segment and gets 400.
    for (const QByteArray& p : parts)
        if (p.isEmpty() || p == "." || p == "..") return badRequest();

    // The query is ignored here and for "/"; only the scale routes read it.
    if (parts.size() == 2 && parts[0] == "api" && parts[1] == "status")
        return fromPage(pages_->statusJson(), "application/json");

    int group = 0;
    int machine = 0;
    StatusPages::HistoryPage page;
    // Any failure in the group, the machine or the query gives 400 before StatusPages is asked.
    if (parts.size() == 3 && parts[0] == "scales") {
        if (!parseCode(parts[1], &group) || !parseCode(parts[2], &machine) ||
            !parseHistoryPage(query, &page))
            return badRequest();
        return fromPage(pages_->scale(group, machine, page), "text/html; charset=utf-8");
    }
    if (parts.size() == 5 && parts[0] == "api" && parts[1] == "scales" && parts[4] == "history") {
        if (!parseCode(parts[2], &group) || !parseCode(parts[3], &machine) ||
            !parseHistoryPage(query, &page))
            return badRequest();
        return fromPage(pages_->historyJson(group, machine, page), "application/json");
    }
    // Any other segment list, such as "/api" or "/scales/1", is 404.
    return notFound();
}

WebResponse WebRoutes::fromPage(const StatusPages::Page& page, const QByteArray& contentType) {
    // NotFound here means the scale is not defined. This differs from the route-level 404, which
    // has its own text.
    switch (page.outcome) {
        case StatusPages::Outcome::NotFound:
            return errorPage(404, QStringLiteral("Bulunamadı"),
                             QStringLiteral("Bu terazi tanımlı değil."));
        case StatusPages::Outcome::Unavailable: {
            // page.error goes into the text and is therefore escaped by errorPage.
            WebResponse r =
                errorPage(503, QStringLiteral("Veritabanına ulaşılamıyor"),
                          QStringLiteral("Terazi durumu şu an okunamıyor: ") + page.error);
            r.headers.append(qMakePair(QByteArray("Retry-After"), QByteArray("60")));
            return r;
        }
        case StatusPages::Outcome::Ok:
            break;
    }
    // Ok keeps the default 200 and uses the route's content type and the page body unchanged.
    WebResponse r;
    r.contentType = contentType;
    r.body = page.body;
    return r;
}
