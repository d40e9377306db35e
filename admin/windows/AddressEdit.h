#pragma once

#include <QLineEdit>

// The address field of the machine dialogs: four groups of three digits shown as
// "000.000.000.000". Twelve digits typed in a row fill the groups one after the other; a dot
// closes a group early ("127.0.0.71"). With `padWhenLeft`, every group shows its three digits
// once the field is left ("127.000.000.071"); without it the text stays as typed.
class AddressEdit : public QLineEdit {
    Q_OBJECT
public:
    AddressEdit(const QString& objectName, bool padWhenLeft, QWidget* parent);

    // Every group three digits; a text that is not a whole address as it is.
    QString paddedText() const;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool padWhenLeft_;
};
