#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the status server shows, behind the routes: each call reads the database afresh.
class StatusPages {
public:
    enum class Outcome { Ok, NotFound, Unavailable };
    struct Page {
        Outcome outcome = Outcome::Ok;
        QByteArray body;
        QString error;  // Unavailable: why the database could not be read
    };

    // Which of a scale's attempts a page shows: the newest `limit` older than `before` (all
    // times when it is not valid).
    struct HistoryPage {
        static constexpr int kDefaultLimit = 200;
        static constexpr int kMaxLimit = 1000;
        int limit = kDefaultLimit;
        QDateTime before;
    };

    virtual ~StatusPages() = default;
    virtual Page dashboard() = 0;                                                   // "/", HTML
    virtual Page scale(int group, int machine, const HistoryPage& page) = 0;        // HTML
    virtual Page statusJson() = 0;                                                  // "/api/status"
    virtual Page historyJson(int group, int machine, const HistoryPage& page) = 0;  // JSON
};
