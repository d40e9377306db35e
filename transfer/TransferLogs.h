#pragma once

#include <QString>

class TransferClock;

// The two logs of the transfers in the program's home: Status.log, what went wrong (and the
// AC/BC 4000 summary), and TStatus.log, the summary of a run. Each write opens the file for
// itself; a file that cannot be written is reported in a box.
class TransferLogs {
public:
    TransferLogs(const QString& home, TransferClock& clock);

    // message, after " ", header and a rule when header is not empty.
    bool LogStatus(const QString& message, const QString& header);
    bool LogSummary(const QString& line);
    // "Tarih : " + date + " Saat : " + time.
    QString DateTimeHeader() const;

    const QString& StatusLogFile() const { return statusLog_; }
    const QString& SummaryLogFile() const { return summaryLog_; }

private:
    TransferClock& clock_;
    QString statusLog_;
    QString summaryLog_;
};
