#pragma once

#include <QAbstractHttpServer>

#include "web/WebRoutes.h"

// The HTTP side of the status server: every request goes to the routes, whose answer is written
// back as it is. One thread; each request reads the database in a short read-only transaction.
class StatusServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit StatusServer(WebRoutes* routes, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    WebRoutes* routes_;
};
