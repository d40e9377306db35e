#pragma once

#include <QString>

namespace status {

// A scale as NETPARAM keys it.
struct ScaleId {
    int branch = 0;      // SUBENO
    int department = 0;  // DEPKODU
    int group = 0;       // GRUPKODU
    int machine = 0;     // MAKKODU

    bool operator==(const ScaleId& o) const {
        return branch == o.branch && department == o.department && group == o.group &&
               machine == o.machine;
    }
    bool operator!=(const ScaleId& o) const { return !(*this == o); }
};

}  // namespace status
