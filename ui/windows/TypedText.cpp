#include "ui/windows/TypedText.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include "data/FieldRules.h"
#include "ui/Messages.h"

namespace typedtext {

namespace {

// The caption a person sees for `field`: the label whose buddy it is, else its accessible name.
QString captionOf(QWidget* window, QWidget* field) {
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->buddy() == field) return l->text().remove(QLatin1Char('&'));
    if (!field->accessibleName().isEmpty()) return field->accessibleName();
    return field->objectName();
}

}  // namespace

bool storable(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isEnabled()) continue;
        QString text;
        QWidget* field = w;
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The edit inside a combo box or a spin box is named by its owner.
            if (auto* c = qobject_cast<QComboBox*>(w->parentWidget())) {
                if (!c->isEditable()) continue;
                field = c;
            } else if (qobject_cast<QAbstractSpinBox*>(w->parentWidget())) {
                continue;
            }
            if (e->isReadOnly()) continue;
            text = e->text();
        } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
            if (p->isReadOnly()) continue;
            text = p->toPlainText();
        } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
            if (t->isReadOnly()) continue;
            text = t->toPlainText();
        } else {
            continue;
        }
        const QString error = fieldrules::textError(captionOf(window, field), text);
        if (error.isEmpty()) continue;
        msg::warning(error);
        field->setFocus();
        return false;
    }
    return true;
}

}  // namespace typedtext
