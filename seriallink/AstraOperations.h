#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "seriallink/LinkSession.h"
#include "seriallink/RowFit.h"

// The Astra exchange on an open port: DOWNLOAD queries, data records, end of transmission.
class AstraOperations {
public:
    AstraOperations(LinkSession& session, QString description, int divisor)
        : s_(session), description_(std::move(description)), divisor_(divisor) {}

    bool AstraQuery(char letter);
    // 0 accepted, 9 not, 2 not sent (fit->refused names the field).
    int AstraSendPlu(const QStringList& row, RowFit* fit = nullptr);
    int AstraSendPreset(const QStringList& row);
    void AstraEndOfTrans();

private:
    // Sends a frame and waits for the 6-byte answer; empty when none came in time.
    QByteArray exchange(const QByteArray& content, int ms);

    LinkSession& s_;
    QString description_;
    int divisor_;
};
