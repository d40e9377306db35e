#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>
#include <initializer_list>

class DataSet;
class QBoxLayout;
class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class TKoraDM;

// Small builders and actions the administration windows share.
namespace winsupport {

// A button of a window's tool row.
QPushButton* toolButton(QWidget* parent, const char* name, const QString& caption);
QBoxLayout* toolRow(std::initializer_list<QPushButton*> buttons);
QComboBox* combo(QWidget* parent, const char* name);
// maxLength: the width of the column the edit is stored in (0: no limit), so that nothing is cut.
QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength = 0);
void centreOnDesktop(QWidget* w);
void centreOn(QWidget* w, const QWidget* over);

// Writes the columns into the parameter row as one committed unit of work; a refusal is shown
// to the user and gives false (nothing of it stays).
bool saveParams(TKoraDM& dm, const QVariantMap& values);

// Puts a browsed current row of `ds` into edit state, lets `write` fill it and posts it. A refusal
// is shown to the user and gives false; the row stays pending with the user's values.
bool postRow(DataSet& ds, const std::function<void(DataSet&)>& write);
// Drops what a dialog left pending on the current row of `ds`.
void cancelPending(DataSet& ds);

}  // namespace winsupport
