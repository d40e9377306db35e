#pragma once

#include <QString>

// A pseudo-terminal pair in raw mode: the program opens the slave device as its serial port,
// the simulated scale reads and writes the master side. The slave stays open here too, so
// the master keeps working while the program closes and reopens its port.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    int master() const { return master_; }
    QString slavePath() const { return slavePath_; }

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};
