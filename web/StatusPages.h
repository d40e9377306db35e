#pragma once

#include <QByteArray>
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

    virtual ~StatusPages() = default;
    virtual Page dashboard() = 0;                          // "/", HTML
    virtual Page scale(int group, int machine) = 0;        // a scale's own page, HTML
    virtual Page statusJson() = 0;                         // "/api/status"
    virtual Page historyJson(int group, int machine) = 0;  // its attempts, JSON
};
