#pragma once

#include <QString>
#include <array>

// One scale of the list; kind 0 marks an unused entry.
struct ScaleEntry {
    enum Kind { Empty = 0, AcBc3000 = 1, Astra = 2 };
    int port = 0;
    QString settings;  // "9600,N,8,1", trailing spaces already dropped
    int department = 0;
    int kind = Empty;
    int machine = 0;
    QString description;  // up to 30 characters as read
};

using ScaleTable = std::array<ScaleEntry, 16>;  // entry i holds record number i + 1
