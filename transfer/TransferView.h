#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// What a transfer puts on its window: the current scale, the phase message, the gauge, the error
// box. This base keeps the state without a screen (headless runs, tests); the Qt window derives
// from it and mirrors every change on its controls.
class TransferView {
public:
    enum class MessageColor { Blue, Red };
    enum class GaugeColor { Aqua, Blue, Purple };

    virtual ~TransferView() = default;

    virtual void setCaption(const QString& text) { caption_ = text; }
    virtual void showScale(const QString& sube, const QString& ip, const QString& port,
                           const QString& tanim);
    virtual void setMessage(const QString& text, MessageColor color);
    virtual void setGauge(int max, GaugeColor color);  // progress back to 0
    virtual void setGaugeMax(int max) { gaugeMax_ = max; }
    virtual void setProgress(int position) { progress_ = position; }
    virtual void setWork(const QString& text) { work_ = text; }

    // Error box: hidden and collapsed until the first line. Opening it grows the window to hold
    // it; by how much is the window's business. Without a screen it stays open once opened.
    virtual bool errorBoxVisible() const { return boxVisible_; }
    virtual bool errorBoxCollapsed() const { return !boxOpened_; }
    virtual void openErrorBox() { boxOpened_ = true; }
    virtual void showErrorBox() { boxVisible_ = true; }
    virtual void addErrorLine(const QString& line) { errorLines_ << line; }

    // The scales of a branch served at the same time, a row each: the scale, the records sent
    // and to send, its state ("bekliyor", "gönderiliyor", "bitti", "gönderilemedi: " + reason).
    struct ScaleLine {
        QString scale;
        int sent = 0;
        int toSend = 0;
        QString state;
    };
    virtual void setScaleLines(const QVector<ScaleLine>& lines) { scaleLines_ = lines; }
    virtual void setScaleLine(int row, const ScaleLine& line);
    // A scale ended: a headless run writes its line to standard error ("MSG: " + text).
    virtual void scaleEnded(int row, const QString& text);
    const QVector<ScaleLine>& scaleLines() const { return scaleLines_; }

    // Lets the window repaint and take input (a close request among others).
    virtual void processEvents() {}
    // Screen updates of the PLU list while the PLU table is walked.
    virtual void setPluUpdates(bool enabled) {}
    virtual void closeWindow() { closed_ = true; }

    const QString& caption() const { return caption_; }
    const QString& message() const { return message_; }
    MessageColor messageColor() const { return messageColor_; }
    int gaugeMax() const { return gaugeMax_; }
    int progress() const { return progress_; }
    GaugeColor gaugeColor() const { return gaugeColor_; }
    const QString& work() const { return work_; }
    const QStringList& errorLines() const { return errorLines_; }
    const QString& scaleIp() const { return ip_; }
    bool closed() const { return closed_; }

protected:
    QString caption_, sube_, ip_, port_, tanim_, message_, work_ = QStringLiteral("0");
    MessageColor messageColor_ = MessageColor::Blue;
    GaugeColor gaugeColor_ = GaugeColor::Aqua;
    int gaugeMax_ = 100, progress_ = 0;
    bool boxVisible_ = false;
    bool boxOpened_ = false;
    QStringList errorLines_;
    QVector<ScaleLine> scaleLines_;
    bool closed_ = false;
};
