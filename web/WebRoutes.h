#pragma once

#include <QByteArray>

#include "web/StatusPages.h"
#include "web/WebAccess.h"
#include "web/WebResponse.h"

// The routes of the status server: the access check, a strict reading of the path and the page
// it names. Only GET and HEAD are served; nothing here writes.
//   /                                   every branch with its scales
//   /scales/GROUP/MACHINE               one scale with its history
//   /api/status                         every scale as JSON
//   /api/scales/GROUP/MACHINE/history   one scale's attempts as JSON
// A path that is too long, holds anything but letters, digits, '/', '-', '_' and '.', a "." or
// ".." segment, or a group or machine that is not a plain number gives 400; a path of no route
// gives 404. A scale's page and JSON take "?limit=N" (1 to 1000, default 200) and
// "?before=TIME" (ISO 8601, the "next_before" of the page before) for older attempts; a value
// that is not such gives 400.
class WebRoutes {
public:
    static constexpr int kMaxTarget = 2048;

    WebRoutes(StatusPages* pages, WebAccess access);

    // method: "GET", "HEAD", ...; target: the request target as received (path and query).
    WebResponse handle(const QByteArray& method, const QByteArray& target,
                       const QByteArray& authorization);

    // The same for a request whose access has been checked already.
    WebResponse handleAuthorized(const QByteArray& method, const QByteArray& target);

    // Pages for the answers that are not a route's own.
    static WebResponse errorPage(int status, const QString& title, const QString& text);
    static WebResponse unauthorized();     // 401 asking for basic authentication
    static WebResponse tooManyAttempts();  // 429
    static WebResponse badRequest();       // 400
    static WebResponse headTooLarge();     // 431

private:
    WebResponse route(const QByteArray& path, const QByteArray& query);
    WebResponse fromPage(const StatusPages::Page& page, const QByteArray& contentType);

    StatusPages* pages_;
    WebAccess access_;
};
