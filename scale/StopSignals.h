#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGINT end the scale program in order: the handler only records the request
// (stoprequest) and wakes the event loop through a pipe; long work stops at its next safe point
// and the program closes. Installed once the database is open: the database client library puts
// handlers of its own on these signals when it starts, and those would shut the database down
// under a running import and leave the program running.
class StopSignals : public QObject {
    Q_OBJECT
public:
    // The one instance; installs (or installs again) the handlers.
    static StopSignals* install();

signals:
    void stopRequested();

private:
    StopSignals();
    QSocketNotifier* notifier_ = nullptr;
};
