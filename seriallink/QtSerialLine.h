/*
 * Declares the Qt-backed serial line. Its single QSerialPort member is reused by every open.
 */
#pragma once

#include <QSerialPort>

#include "seriallink/SerialLine.h"

// SerialLine over Qt SerialPort, without flow control.
class QtSerialLine : public SerialLine {
public:
    bool open(const QString& device, const QString& settings, QString* error) override;
    void close() override;
    bool write(const QByteArray& bytes) override;
    int bytesAvailable() override;
    QByteArray read(int max) override;
    void waitForData(int ms) override;
    Cts cts() override;

private:
    QSerialPort port_;
};
