/*
 * Builds the small widgets the administration windows share and wraps the two ways those windows
 * write data. Each builder names its widget from a Latin-1 literal through setObjectName, so it
 * can be found by that name. saveParams runs the parameter write inside an AdminWork that is
 * accepted only when the write throws nothing. postRow edits, fills and posts the current row of a
 * DataSet. Both catch DbError, show its message and return false.
 */
#include "admin/windows/WindowSupport.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include "admin/AdminWork.h"
#include "admin/ParamRow.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "ui/Messages.h"

namespace winsupport {

QPushButton* toolButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog, an auto-default button can become the default one and take the Enter key; tool
    // buttons are kept out of that.
    b->setAutoDefault(false);
    return b;
}

QBoxLayout* toolRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : buttons) row->addWidget(b);
    // The stretch after the buttons keeps them packed at the left of the row, whatever the
    // window's width.
    row->addStretch(1);
    return row;
}

QComboBox* combo(QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0) e->setMaxLength(maxLength);
    return e;
}

void centreOnDesktop(QWidget* w) {
    // adjustSize comes first because the offset uses rect(): with a 400x300 widget on a screen
    // whose free area has its centre at (960,540), the move is to (760,390).
    w->adjustSize();
    if (const QScreen* s = QGuiApplication::primaryScreen())
        w->move(s->availableGeometry().center() - w->rect().center());
}

void centreOn(QWidget* w, const QWidget* over) {
    w->adjustSize();
    if (over) w->move(over->geometry().center() - w->rect().center());
}

bool saveParams(TKoraDM& dm, const QVariantMap& values) {
    try {
        AdminWork work(dm);
        paramrow::write(dm.IBTblParam, values);
        // A DbError from write jumps past accept(), so the work ends without being accepted.
        work.accept();
    } catch (const DbError& e) {
        msg::error(e.message());
        return false;
    }
    return true;
}

bool postRow(DataSet& ds, const std::function<void(DataSet&)>& write) {
    try {
        // Only a browsed row is put into edit. A row already in Edit or Insert, such as one left
        // pending by a refused post, is written as it stands.
        if (ds.state() == DataSet::State::Browse) ds.edit();
        write(ds);
        ds.post();
    } catch (const DbError& e) {
        msg::error(e.message());
        return false;
    }
    return true;
}

void cancelPending(DataSet& ds) {
    // In Browse state nothing is pending, so cancel is not called.
    if (ds.state() == DataSet::State::Edit || ds.state() == DataSet::State::Insert) ds.cancel();
}

}  // namespace winsupport
