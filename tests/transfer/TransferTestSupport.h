#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>
#include <functional>
#include <string>

#include "transfer/AstraXTRecords.h"
#include "transfer/TransferClock.h"
#include "transfer/TransferView.h"

// Bytes of a golden hex fixture under tests/data/transfer ("#" starts a comment).
QByteArray goldenHex(const QString& name);
QByteArray fromHex(const char* spaced);
std::string hexOf(const QByteArray& bytes);  // spaced upper-case hex, for readable failures

// Each test binary keeps its simulated scales on its own block 127.0.<block>.x, so binaries
// that run at the same time never meet.
QString loopbackAddress(int block, int n);
quint16 freeTcpPort(const QString& address);  // 0 when nothing can listen there
quint16 freeUdpPort(const QString& address);  // 0 when nothing can bind there

// The PLU the run tests put in PLUTABLE as number n, as the transfer reads it back.
PluFields samplePluFields(int n);

// Text of a Windows-1254 file (the status logs); empty when the file is missing.
QString readCp1254File(const QString& path);

// Pauses are recorded, not slept; time-outs short unless a test wants the real ones.
class FastClock : public TransferClock {
public:
    FastClock() {
        readTimeoutMs = 400;
        connectMs = 1000;
    }
    QList<int> pauses;
    QDateTime fixedNow;
    QDateTime now() const override { return fixedNow.isValid() ? fixedNow : TransferClock::now(); }

protected:
    // The scales of a run may be served from several threads.
    void sleep(int ms) override {
        QMutexLocker lock(&mutex_);
        pauses << ms;
    }

private:
    QMutex mutex_;
};

// Records what the transfer shows; onProcessEvents lets a test act as the user.
class RecordingView : public TransferView {
public:
    std::function<void()> onProcessEvents;
    QStringList messages;
    QList<GaugeColor> gaugeColors;
    int grows = 0;
    void setMessage(const QString& text, MessageColor color) override {
        TransferView::setMessage(text, color);
        if (messages.isEmpty() || messages.last() != text) messages << text;
    }
    void setGauge(int max, GaugeColor color) override {
        TransferView::setGauge(max, color);
        gaugeColors << color;
    }
    void openErrorBox() override {
        TransferView::openErrorBox();
        ++grows;
    }
    void processEvents() override {
        if (onProcessEvents) onProcessEvents();
    }
};
