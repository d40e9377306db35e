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
// gives 404.
class WebRoutes {
public:
    static constexpr int kMaxTarget = 2048;

    WebRoutes(StatusPages* pages, WebAccess access);

    // method: "GET", "HEAD", ...; target: the request target as received (path and query).
    WebResponse handle(const QByteArray& method, const QByteArray& target,
                       const QByteArray& authorization);

    // Pages for the answers that are not a route's own.
    static WebResponse errorPage(int status, const QString& title, const QString& text);

private:
    WebResponse route(const QByteArray& path);
    WebResponse fromPage(const StatusPages::Page& page, const QByteArray& contentType);

    StatusPages* pages_;
    WebAccess access_;
};
