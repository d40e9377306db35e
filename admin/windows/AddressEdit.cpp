/*
 * A line edit for network addresses. Its validator lets netaddr reshape each keystroke and refuses
 * what cannot be reshaped, and it rates the text Acceptable only when it is a whole address. With
 * padWhenLeft, leaving the field replaces the text with its padded form.
 */
#include "admin/windows/AddressEdit.h"

#include <QValidator>

#include "admin/NetAddress.h"

namespace {

class TypedAddress : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override {
        if (!netaddr::reshapeTyped(&input, &pos)) return Invalid;
        return netaddr::isValid(input) ? Acceptable : Intermediate;
    }
};

}  // namespace

AddressEdit::AddressEdit(const QString& objectName, bool padWhenLeft, QWidget* parent)
    : QLineEdit(parent), padWhenLeft_(padWhenLeft) {
    setObjectName(objectName);
    // Fifteen characters hold four groups of three digits and three dots.
    setMaxLength(15);
    setValidator(new TypedAddress(this));
    setPlaceholderText(QStringLiteral("000.000.000.000"));
}

QString AddressEdit::paddedText() const {
    return netaddr::padded(text().trimmed());
}

void AddressEdit::focusOutEvent(QFocusEvent* e) {
    if (padWhenLeft_) {
        const QString shown = paddedText();
        // The text is set only when padding changed it.
        if (shown != text()) setText(shown);
    }
    QLineEdit::focusOutEvent(e);
}
