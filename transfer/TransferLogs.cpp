/*
 * Appends lines to the two transfer logs, opening the file anew for each write through a local
 * appender that encodes each line with cp1254::encode and ends it with CR LF. When a file cannot
 * be opened or written, the helpers show a box through msg::show, so callers only see false. The
 * date header reads the clock's now(), so a test clock fixes its text.
 */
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
        // errno is cleared first so that a value left by an earlier call is not reported; if open
        // leaves it at zero, the QFile error code is reported instead.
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
        // The flush result is taken before close, so data that could not be written out still
        // makes the whole write return false.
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

namespace {

// Opens the log for this write; a box with the system's error number when it cannot.
bool openOrSay(LogAppender& log, const QString& failure) {
    int code = 0;
    if (log.open(&code)) return true;
    // The error number is put in front of the failure text, which starts with a space for
    // Status.log and without one for TStatus.log.
    msg::show(QString::number(code) + failure);
    return false;
}

bool lineOrSay(LogAppender& log, const QString& text) {
    if (log.line(text)) return true;
    msg::show(QStringLiteral("Hata dosyasına mesaj yazılamıyor !"));
    return false;
}

}  // namespace

bool TransferLogs::LogStatus(const QString& message, const QString& header) {
    LogAppender log(statusLog_);
    if (!openOrSay(log, QStringLiteral(" Hata dosyası (Status.Log) yaratılamıyor !"))) return false;
    bool ok = true;
    if (!header.isEmpty()) {
        // The header block is a line holding a single space, the header and a rule of 72 dashes;
        // only the first of these lines sets ok.
        ok = lineOrSay(log, QStringLiteral(" "));
        log.line(header);
        log.line(QString(72, QLatin1Char('-')));
    }
    if (!lineOrSay(log, message)) ok = false;
    // True only when every checked line and the flush succeeded.
    return log.finish() && ok;
}

bool TransferLogs::LogSummary(const QString& line) {
    LogAppender log(summaryLog_);
    if (!openOrSay(log, QStringLiteral("Hata dosyası (TStatus.Log) yaratılamıyor !"))) return false;
    const bool ok = lineOrSay(log, line);
    return log.finish() && ok;
}
