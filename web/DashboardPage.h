#pragma once

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVector>

#include "status/ScaleHistory.h"
#include "status/ScaleStatus.h"
#include "web/StatusPages.h"

// The pages of the status server as HTML, in Turkish, readable on a phone without a script.
namespace webpages {

// Every branch with its scales. Branches with a failed scale come first, and in each branch the
// failed scales come first, marked; the page refreshes itself every 60 seconds.
// branchNames: SUBETANIM's names by branch code (a branch without one is shown by its code).
QString dashboard(const QVector<status::ScaleStatus>& scales, const QMap<int, QString>& branchNames,
                  const QDateTime& now);

// One scale's state and one page of its attempts, newest first. `older`: the time before which
// older attempts wait (invalid when there are none); the page then links to them.
QString scale(const status::ScaleStatus& s, const QString& branchName,
              const QVector<status::Attempt>& attempts, const StatusPages::HistoryPage& page,
              const QDateTime& older, const QDateTime& now);

// The JSON of one page of a scale's history: {"scale": {...as in /api/status...}, "attempts":
// [...], "next_before": TIME or null}; "next_before" is the value of ?before= for older ones.
QByteArray historyJson(const status::ScaleStatus& s, const QVector<status::Attempt>& attempts,
                       const QDateTime& older);

// The value of ?before= for attempts older than `t`: UTC with milliseconds.
QString beforeValue(const QDateTime& t);

// The text of a machine type (MAKTIPI), as the scale tree shows it.
QString typeText(int type);
// A time as the pages show it: local, "dd.MM.yyyy HH:mm:ss"; "—" for none.
QString shownTime(const QDateTime& t);

}  // namespace webpages
