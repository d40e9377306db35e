#pragma once

#include <QChar>
#include <QString>
#include <QVariant>

// What a value of each kind of field may be, wherever it enters: an editor, the host import, a
// dialog. A value a field refuses is never changed into one it takes: the caller shows the
// message, which names the field, and keeps what was typed.
namespace fieldrules {

enum class Field {
    PluNo,       // PLUKODU: digits, 1 or more
    ItemCode,    // ITEMKOD: digits only; empty is none
    Price,       // PRICE: required, not negative, at most two decimals
    Weight,      // TARE, FIXWEIGHT: not negative, at most two decimals; empty is none
    ShelfLife,   // SHELF_LIFE: whole days, not negative; empty is none
    PosBarkod,   // POSBARKOD: digits only; empty is none
    PosFlag,     // POSFLAG: digits, at most 32767; empty is none
    Decimal,     // ALTLIMIT, USTLIMIT: not negative, at most four decimals; empty is none
    Whole,       // KASAMIKTAR, URUNMIKTAR, ARATOPLAMKODU, LABELFORMAT: digits; empty is none
    BranchCode,  // SUBEKODU: 1 to 32767, required
    Text,        // names and descriptions: characters of Windows-1254 only
};

struct Result {
    QVariant value;  // what the column stores; null for an empty value the field allows
    QString error;   // empty when the value is taken
    bool ok() const { return error.isEmpty(); }
};

// Reads `text` for a field shown as `caption`. Numbers take "," or "." as the decimal point.
Result read(Field field, const QString& text, const QString& caption);

// The first character of `text` that Windows-1254 cannot hold, or a null QChar.
QChar outsideCp1254(const QString& text);
// The message for such a text, naming the field and the character; empty when the text is fine.
QString textError(const QString& caption, const QString& text);

// How a column is named to a person ("SUBEKODU" gives "Şube kodu"); the column itself when it
// has no caption of its own.
QString caption(const QString& column);

// Digits after the decimal point of a number written with "," or "." ("12,345" gives 3).
int decimals(const QString& number);

}  // namespace fieldrules
