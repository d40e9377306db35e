/*
 * Binds VARPARAM columns to controls. Each registration stores a getter and setter for one column.
 * load() puts the row into every control and records what the control then shows. changes() gives
 * only the columns whose control now differs from that record, and markSaved() makes the current
 * values the new baseline.
 */
#include "admin/windows/ParamBinder.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include "admin/ParamRow.h"

void ParamBinder::flag(const QString& column, QCheckBox* box) {
    // Any stored value but 1 (null, 0, 2) shows as unticked and then reads back as 0, so loading a
    // 2 is not in itself a change.
    items_.push_back({column,
                      [box] { return QVariant(box->isChecked() ? 1 : 0); },
                      [box](const QVariant& v) { box->setChecked(!v.isNull() && v.toInt() == 1); },
                      {}});
}

void ParamBinder::number(const QString& column, QSpinBox* spin) {
    // A null reads as 0 through toInt(). A value outside the spin box's range is clamped by
    // setValue, and the clamped value is what load() records.
    items_.push_back({column,
                      [spin] { return QVariant(spin->value()); },
                      [spin](const QVariant& v) { spin->setValue(v.toInt()); },
                      {}});
}

void ParamBinder::number(const QString& column, QDoubleSpinBox* spin) {
    items_.push_back({column,
                      [spin] { return QVariant(spin->value()); },
                      [spin](const QVariant& v) { spin->setValue(v.toDouble()); },
                      {}});
}

void ParamBinder::text(const QString& column, QLineEdit* edit) {
    items_.push_back({column,
                      [edit] { return QVariant(edit->text()); },
                      [edit](const QVariant& v) { edit->setText(v.toString()); },
                      {}});
}

void ParamBinder::custom(const QString& column, std::function<QVariant()> get,
                         std::function<void(const QVariant&)> set) {
    items_.push_back({column, std::move(get), std::move(set), {}});
}

QStringList ParamBinder::columns() const {
    QStringList out;
    for (const Item& i : items_) out << i.column;
    return out;
}

void ParamBinder::load(DataSet& ds) {
    for (Item& i : items_) {
        i.set(paramrow::read(ds, i.column));
        // The baseline is read back from the control rather than taken from the row. So a null or
        // clamped value counts as unchanged until the user edits it: a null number loads as 0 and
        // stays out of changes() while the box still shows 0.
        i.loaded = i.get();
    }
}

QVariantMap ParamBinder::changes() const {
    QVariantMap out;
    for (const Item& i : items_) {
        const QVariant now = i.get();
        // The comparison is done as QVariant, so a control's value type must stay the same between
        // load() and changes().
        if (now != i.loaded) out.insert(i.column, now);
    }
    return out;
}

void ParamBinder::markSaved() {
    for (Item& i : items_) i.loaded = i.get();
}
