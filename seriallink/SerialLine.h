#pragma once

#include <QByteArray>
#include <QString>

// The one serial port of the program, reopened for each scale.
class SerialLine {
public:
    enum class Cts { Unknown, Low, High };

    virtual ~SerialLine() = default;
    // `settings` is a text like "9600,N,8,1". On failure `error` says why.
    virtual bool open(const QString& device, const QString& settings, QString* error) = 0;
    virtual void close() = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    virtual int bytesAvailable() = 0;
    // Up to `max` received bytes; everything received when `max` is negative.
    virtual QByteArray read(int max) = 0;
    // Blocks until more bytes arrive or `ms` pass.
    virtual void waitForData(int ms) = 0;
    // Unknown where the device has no modem lines (a pseudo-terminal).
    virtual Cts cts() = 0;
};
