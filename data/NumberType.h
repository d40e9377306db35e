#pragma once

#include <QMetaType>
#include <QVariant>

// Whether a value holds a number of any of Qt's integer or floating types (not a text that reads
// as one). Header only: the workbook writer uses it without the data layer.
inline bool isNumberType(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::ULong:
            return true;
        default:
            return false;
    }
}
