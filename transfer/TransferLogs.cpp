#include "transfer/TransferLogs.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <cerrno>

#include "data/Cp1254.h"
#include "transfer/TransferClock.h"
#include "ui/Messages.h"

namespace {

// Appends lines to a log file, opened for this write only.
class LogAppender {
public:
    explicit LogAppender(const QString& path) : file_(path) {}
    bool open(int* code) {
        errno = 0;
        if (file_.open(QIODevice::WriteOnly | QIODevice::Append)) return true;
        *code = errno != 0 ? errno : static_cast<int>(file_.error());
        return false;
    }
    bool line(const QString& text) {
        const QByteArray bytes = cp1254::encode(text) + "\r\n";
        return file_.write(bytes) == bytes.size();
    }
    bool finish() {
        const bool ok = file_.flush();
        file_.close();
        return ok;
    }

private:
    QFile file_;
};

}  // namespace

TransferLogs::TransferLogs(const QString& home, TransferClock& clock)
    : clock_(clock),
      statusLog_(home + QStringLiteral("Status.log")),
      summaryLog_(home + QStringLiteral("TStatus.log")) {}

QString TransferLogs::DateTimeHeader() const {
    const QDateTime now = clock_.now();
    return QStringLiteral("Tarih : ") +
           QLocale::system().toString(now.date(), QLocale::ShortFormat) +
           QStringLiteral(" Saat : ") + now.time().toString(QStringLiteral("HH:mm:ss"));
}

bool TransferLogs::LogStatus(const QString& message, const QString& header) {
    LogAppender log(statusLog_);
    int code = 0;
    if (!log.open(&code)) {
        msg::show(QString::number(code) +
                  QStringLiteral(" Hata dosyası (Status.Log) yaratılamıyor !"));
        return false;
    }
    bool ok = true;
    if (!header.isEmpty()) {
        if (!log.line(QStringLiteral(" "))) {
            msg::show(QStringLiteral("Hata dosyasına mesaj yazılamıyor !"));
            ok = false;
        }
        log.line(header);
        log.line(QString(72, QLatin1Char('-')));
    }
    if (!log.line(message)) {
        msg::show(QStringLiteral("Hata dosyasına mesaj yazılamıyor !"));
        ok = false;
    }
    if (!log.finish()) ok = false;
    return ok;
}

bool TransferLogs::LogSummary(const QString& line) {
    LogAppender log(summaryLog_);
    int code = 0;
    if (!log.open(&code)) {
        msg::show(QString::number(code) +
                  QStringLiteral("Hata dosyası (TStatus.Log) yaratılamıyor !"));
        return false;
    }
    bool ok = true;
    if (!log.line(line)) {
        msg::show(QStringLiteral("Hata dosyasına mesaj yazılamıyor !"));
        ok = false;
    }
    if (!log.finish()) ok = false;
    return ok;
}
