#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// One answer of the status server, before it goes on the wire.
struct WebResponse {
    int status = 200;
    QByteArray contentType = "text/html; charset=utf-8";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;  // besides Content-Type and Content-Length
};
