#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>
#include <functional>

class DataSet;
class QAbstractSpinBox;
class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

// Controls of a window that stand for VARPARAM columns. load() shows the row (a null flag as not
// ticked, a null number as 0); changes() gives the columns whose control the user changed, so
// that saving leaves untouched columns (and their nulls) as they are.
class ParamBinder {
public:
    void flag(const QString& column, QCheckBox* box);  // 1 ticked, 0 not
    void number(const QString& column, QSpinBox* spin);
    void number(const QString& column, QDoubleSpinBox* spin);
    void text(const QString& column, QLineEdit* edit);
    // A control of another kind: how to read and show its value (null when it shows none).
    void custom(const QString& column, std::function<QVariant()> get,
                std::function<void(const QVariant&)> set);

    QStringList columns() const;
    void load(DataSet& varParam);
    QVariantMap changes() const;
    // After a save the shown values are the stored ones.
    void markSaved();

private:
    struct Item {
        QString column;
        std::function<QVariant()> get;
        std::function<void(const QVariant&)> set;
        QVariant loaded;  // what the control showed after load()
    };
    QVector<Item> items_;
};
