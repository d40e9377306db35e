/*
 * Implements SerialLine on a QSerialPort with blocking calls. open parses the settings text before
 * configuring the device, and write returns only once the driver has drained every byte. Reads,
 * waits and the CTS query give empty, nothing or Unknown while the port is closed.
 */
#include "seriallink/QtSerialLine.h"

#include "seriallink/PortSettings.h"

bool QtSerialLine::open(const QString& device, const QString& settings, QString* error) {
    // A second open closes the device that was open before, so one object serves scale after
    // scale.
    if (port_.isOpen()) port_.close();
    PortSettings s;
    if (!PortSettings::parse(settings, s)) {
        if (error) *error = QStringLiteral("invalid settings '%1'").arg(settings);
        return false;
    }
    port_.setPortName(device);
    if (!port_.open(QIODevice::ReadWrite)) {
        if (error) *error = port_.errorString();
        return false;
    }
    // parse has already limited parity to N, E, O, M or S, so the last branch only ever sees N.
    const QSerialPort::Parity parity = s.parity == 'E'   ? QSerialPort::EvenParity
                                       : s.parity == 'O' ? QSerialPort::OddParity
                                       : s.parity == 'M' ? QSerialPort::MarkParity
                                       : s.parity == 'S' ? QSerialPort::SpaceParity
                                                         : QSerialPort::NoParity;
    // parse allows only 10, 15 or 20, so the fallback is 10.
    const QSerialPort::StopBits stop = s.stopBits == 20   ? QSerialPort::TwoStop
                                       : s.stopBits == 15 ? QSerialPort::OneAndHalfStop
                                                          : QSerialPort::OneStop;
    const bool ok = port_.setBaudRate(s.baud) &&
                    port_.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
                    port_.setParity(parity) && port_.setStopBits(stop) &&
                    port_.setFlowControl(QSerialPort::NoFlowControl);
    // A port that opened but refused a setting is closed again, so no half-configured device stays
    // open.
    if (!ok) {
        if (error) *error = port_.errorString();
        port_.close();
        return false;
    }
    return true;
}

void QtSerialLine::close() {
    if (port_.isOpen()) port_.close();
}

bool QtSerialLine::write(const QByteArray& bytes) {
    if (!port_.isOpen()) return false;
    if (port_.write(bytes) != bytes.size()) return false;
    // Each wait allows 5 s for the buffer to drain. A stall that long fails the write even though
    // part of it may have gone out.
    while (port_.bytesToWrite() > 0)
        if (!port_.waitForBytesWritten(5000)) return false;
    return true;
}

int QtSerialLine::bytesAvailable() {
    if (!port_.isOpen()) return 0;
    // Takes in what the driver holds without blocking.
    if (port_.bytesAvailable() == 0) port_.waitForReadyRead(0);
    return static_cast<int>(port_.bytesAvailable());
}

QByteArray QtSerialLine::read(int max) {
    if (!port_.isOpen()) return QByteArray();
    if (max < 0) {
        port_.waitForReadyRead(0);  // takes in what the driver holds
        return port_.readAll();
    }
    return port_.read(max);
}

void QtSerialLine::waitForData(int ms) {
    if (port_.isOpen()) port_.waitForReadyRead(ms);
}

SerialLine::Cts QtSerialLine::cts() {
    if (!port_.isOpen()) return Cts::Unknown;
    // Clearing before reading keeps an older error from turning a good pin read into Unknown.
    // Clearing after a failure leaves no error behind for later calls.
    port_.clearError();
    const QSerialPort::PinoutSignals pins = port_.pinoutSignals();
    if (port_.error() != QSerialPort::NoError) {
        port_.clearError();
        return Cts::Unknown;
    }
    return pins.testFlag(QSerialPort::ClearToSendSignal) ? Cts::High : Cts::Low;
}
