/*
 * Builds the user-facing text of an import error. fieldName turns a 1-based field number into its
 * label, and message() picks a template by kind and fills in the line, the field number, that
 * label and the text as read. The NotText and Database kinds, and any kind the switch does not
 * return for, give the plain "line: text" form, so the text alone carries the reason.
 */
#include "import/ImportError.h"

#include <QStringList>

QString ImportError::fieldName(int field) {
    // Built once on first call; entry field-1 is the label of field n, in the layout's order of
    // the sixteen fields.
    static const QStringList names = {
        QStringLiteral("PLU no"),       QStringLiteral("Barkod"),
        QStringLiteral("Fiat"),         QStringLiteral("Departman"),
        QStringLiteral("Satış tipi"),   QStringLiteral("Sabit ağırlık"),
        QStringLiteral("Ishida cinsi"), QStringLiteral("Berkel cinsi"),
        QStringLiteral("Tanımı"),       QStringLiteral("Tanım 2"),
        QStringLiteral("Tanım 3"),      QStringLiteral("Raf ömrü"),
        QStringLiteral("Dara"),         QStringLiteral("İptal"),
        QStringLiteral("POS flag"),     QStringLiteral("On haneli kod")};
    // Field 0 (whole line or database error) and any number past 16 give an empty label instead of
    // indexing out of range: fieldName(0) and fieldName(17) are both empty.
    return field >= 1 && field <= names.size() ? names[field - 1] : QString();
}

QString ImportError::message() const {
    // line_ is 0 until setLine is called, and the readers in ImportLine throw without setting it,
    // so the catcher must set the line first.
    const QString where = QStringLiteral("Satır %1").arg(line_);
    switch (kind_) {
        case Kind::NotWhole:
            // The label and the text go in through one two-argument arg call, so a '%' sign inside
            // the field as read is not taken as a placeholder.
            return QStringLiteral("%1, alan %2 (%3): '%4' geçerli bir tam sayı değil !")
                .arg(where)
                .arg(field_)
                .arg(fieldName(field_), text_);
        case Kind::NotDecimal:
            return QStringLiteral("%1, alan %2 (%3): '%4' geçerli bir sayı değil !")
                .arg(where)
                .arg(field_)
                .arg(fieldName(field_), text_);
        case Kind::OutOfRange:
            return QStringLiteral("%1, alan %2 (%3): '%4' değeri izin verilen aralığın dışında !")
                .arg(where)
                .arg(field_)
                .arg(fieldName(field_), text_);
        case Kind::Negative:
            return QStringLiteral("%1, alan %2 (%3): '%4' eksi bir değer olamaz !")
                .arg(where)
                .arg(field_)
                .arg(fieldName(field_), text_);
        // No quoted text here: the error is thrown with an empty text, since the rejected bytes
        // would show up garbled.
        case Kind::NotTurkishText:
            return QStringLiteral(
                       "%1, alan %2 (%3): metin Windows-1254 / MS-DOS Türkçe kod sayfasında "
                       "değil (UTF-8 dosya mı?) !")
                .arg(where)
                .arg(field_)
                .arg(fieldName(field_));
        case Kind::NotDigits:
            return QStringLiteral("%1, alan %2 (%3): '%4' yalnızca rakamlardan oluşmalıdır !")
                .arg(where)
                .arg(field_)
                .arg(fieldName(field_), text_);
        case Kind::TooManyDecimals:
            return QStringLiteral("%1, alan %2 (%3): '%4' en fazla 2 ondalık hane alabilir !")
                .arg(where)
                .arg(field_)
                .arg(fieldName(field_), text_);
        case Kind::ZeroPlu:
            return QStringLiteral("%1, alan %2 (%3): '%4' PLU numarası 0 (sıfır) olamaz !")
                .arg(where)
                .arg(field_)
                .arg(fieldName(field_), text_);
        case Kind::NotText:
            return QStringLiteral("%1: %2 !").arg(where, text_);
        // Database leaves the switch for the shared return below, the same form as NotText but
        // without the closing " !".
        case Kind::Database:
            break;
    }
    return QStringLiteral("%1: %2").arg(where, text_);
}
