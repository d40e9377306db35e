/*
 * Reads typed values from the first row of a parameter data set, opening it on first use; every
 * accessor first checks that a row exists and otherwise returns a null-like default.
 */
#include "data/VarParam.h"

#include "data/DataSet.h"

bool VarParam::rowPresent() const {
    if (!ds_.active()) ds_.open();
    if (ds_.state() == DataSet::State::Browse && ds_.recNo() != 0) ds_.first();
    return !ds_.isEmpty();
}

bool VarParam::isNull(const QString& column) const {
    if (!rowPresent()) {
        return true;
    }
    return ds_.isNull(column);
}

int VarParam::asInt(const QString& column) const { return rowPresent() ? ds_.asInt(column) : 0; }
qint64 VarParam::asLargeInt(const QString& column) const {
    return rowPresent() ? ds_.asLargeInt(column) : 0;
}
double VarParam::asFloat(const QString& column) const {
    return rowPresent() ? ds_.asFloat(column) : 0.0;
}
QString VarParam::asString(const QString& column) const {
    return rowPresent() ? ds_.asString(column) : QString();
}
int VarParam::asInt(const QString& column, int whenNull) const {
    return isNull(column) ? whenNull : asInt(column);
}

int VarParam::deletionPauseMs() const {
    const int perSec = asInt("XTPLUPERSEC");
    // Integer division: 40 per second gives 25 ms, and any value above 1000 gives 0.
    return perSec > 0 ? 1000 / perSec : 25;
}
