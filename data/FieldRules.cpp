/*
 * Checks what a user typed into a field and turns it into a value, or into a Turkish refusal
 * message. read picks a rule per Field: decimal for prices and weights, whole for integer fields
 * with their ranges, textError for text. A refusal carries a null value and a message; an empty
 * optional field gives an empty Result. outsideCp1254 finds characters that Windows-1254 cannot
 * hold. caption gives column names in Turkish for these and other messages.
 */
#include "data/FieldRules.h"

#include <QHash>
#include <QRegularExpression>

#include "data/Cp1254.h"

namespace fieldrules {

namespace {

// "Fiyati :" is named "Fiyati" in a sentence.
QString plain(const QString& caption) {
    // Example: "&Fiyati :" becomes "Fiyati".
    QString c = caption.trimmed();
    while (c.endsWith(QLatin1Char(':')) || c.endsWith(QLatin1Char(' '))) c.chop(1);
    c.remove(QLatin1Char('&'));
    return c;
}

// ASCII 0–9 only, so a sign is not accepted; an empty text is not digits-only.
bool digitsOnly(const QString& t) {
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return !t.isEmpty();
}

Result refused(const QString& message) {
    return {QVariant(), message};
}

Result notNumber(const QString& name, const QString& text) {
    return refused(QStringLiteral("%1: '%2' geçerli bir sayı değil !").arg(name, text));
}

// A decimal number as typed: optional sign, digits, at most one "," or "." and digits.
Result decimal(const QString& name, const QString& text, int maxDecimals, bool required) {
    if (text.isEmpty())
        return required ? refused(QStringLiteral("%1 boş bırakılamaz !").arg(name)) : Result{};
    static const QRegularExpression number(
        QStringLiteral("^[-+]?\\d+([.,]\\d+)?$|^[-+]?[.,]\\d+$"));
    if (!number.match(text).hasMatch()) return notNumber(name, text);
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) return notNumber(name, text);
    if (t.startsWith(QLatin1Char('-')) && v != 0.0)
        return refused(QStringLiteral("%1 eksi (negatif) olamaz: '%2' !").arg(name, text));
    if (decimals(t) > maxDecimals)
        return refused(QStringLiteral("%1 en fazla %2 ondalık hane alabilir: '%3' !")
                           .arg(name)
                           .arg(maxDecimals)
                           .arg(text));
    // Beyond 15 significant digits a double no longer holds every typed digit.
    if (t.remove(QLatin1Char('-')).remove(QLatin1Char('+')).remove(QLatin1Char('.')).size() > 15)
        return refused(QStringLiteral("%1 çok büyük: '%2' !").arg(name, text));
    // Turns a negative zero from "-0" into plain 0.0.
    return {v == 0.0 ? QVariant(0.0) : QVariant(v), QString()};
}

// Digits only, within 0..max; `min` is the least value taken.
Result whole(const QString& name, const QString& text, qint64 min, qint64 max, bool required) {
    if (text.isEmpty())
        return required ? refused(QStringLiteral("%1 boş bırakılamaz !").arg(name)) : Result{};
    QString t = text;
    if (t.startsWith(QLatin1Char('+'))) t.remove(0, 1);
    if (t.startsWith(QLatin1Char('-')) && digitsOnly(t.mid(1)))
        return refused(QStringLiteral("%1 eksi (negatif) olamaz: '%2' !").arg(name, text));
    if (!digitsOnly(t))
        return refused(
            QStringLiteral("%1 yalnızca rakamlardan oluşmalıdır: '%2' !").arg(name, text));
    bool ok = false;
    // Up to 18 digits always fit a qint64. Longer text leaves ok false and falls into the range
    // message, as does "40000" against a max of 32767.
    const qint64 v = t.size() > 18 ? 0 : t.toLongLong(&ok);
    if (!ok || v > max || v < min)
        return refused(QStringLiteral("%1 %2 ile %3 arasında olmalıdır: '%4' !")
                           .arg(name)
                           .arg(min)
                           .arg(max)
                           .arg(text));
    return {QVariant(v), QString()};
}

}  // namespace

// Counts the characters after the first ',' (or else '.'): "12.50" gives 2, trailing zeros
// included.
int decimals(const QString& number) {
    int sep = number.indexOf(QLatin1Char(','));
    if (sep < 0) sep = number.indexOf(QLatin1Char('.'));
    return sep < 0 ? 0 : number.size() - sep - 1;
}

// Returns the first character that is refused, or a null QChar when all pass.
QChar outsideCp1254(const QString& text) {
    for (QChar c : text) {
        // Controls other than line breaks and tabs are not text either.
        if (c.unicode() < 0x20 && c != QLatin1Char('\r') && c != QLatin1Char('\n') &&
            c != QLatin1Char('\t'))
            return c;
        // encodeChar reports a character it cannot map as '?', so a real '?' is let through before
        // that test.
        if (c == QLatin1Char('?')) continue;
        if (cp1254::encodeChar(c) == '?') return c;
        // The C1 controls stand only for the page's undefined bytes.
        if (c.unicode() >= 0x80 && c.unicode() < 0xA0) return c;
    }
    return QChar();
}

// An empty result means the text can be stored.
QString textError(const QString& caption, const QString& text) {
    const QChar c = outsideCp1254(text);
    if (c.isNull()) return QString();
    return QStringLiteral(
               "%1 alanındaki '%2' karakteri Türkçe (Windows-1254) kod sayfasında yok, "
               "kaydedilemez !\rLütfen bu karakteri çıkarın veya değiştirin.")
        .arg(plain(caption), QString(c));
}

// Numbers are read from the trimmed text, but Text keeps the typed value with its spaces. A PLU of
// "000" is stopped by the zero test before the range check. ItemCode stays a string, keeping its
// leading zeros, while PosBarkod becomes a qint64 of up to 18 digits.
Result read(Field field, const QString& typed, const QString& caption) {
    const QString name = plain(caption);
    const QString text = typed.trimmed();
    switch (field) {
        case Field::PluNo: {
            if (text == QLatin1String("0") || (digitsOnly(text) && text.toLongLong() == 0))
                return refused(QStringLiteral("%1 0 (sıfır) olamaz !").arg(name));
            return whole(name, text, 1, 2147483647LL, true);
        }
        case Field::ItemCode:
        case Field::PosBarkod: {
            if (text.isEmpty()) return {};
            if (!digitsOnly(text))
                return refused(
                    QStringLiteral("%1 yalnızca rakamlardan oluşmalıdır: '%2' !").arg(name, text));
            if (field == Field::ItemCode) return {text, QString()};
            return whole(name, text, 0, 999999999999999999LL, false);
        }
        case Field::Price:
            return decimal(name, text, 2, true);
        case Field::Weight:
            return decimal(name, text, 2, false);
        case Field::Decimal:
            return decimal(name, text, 4, false);
        case Field::ShelfLife:
            return whole(name, text, 0, 99999999LL, false);
        case Field::PosFlag:
            return whole(name, text, 0, 32767, false);
        case Field::Whole:
            return whole(name, text, 0, 2147483647LL, false);
        case Field::BranchCode:
            return whole(name, text, 1, 32767, true);
        case Field::Text: {
            const QString e = textError(caption, typed);
            if (!e.isEmpty()) return refused(e);
            return {typed, QString()};
        }
    }
    // Reached only for a value outside the listed fields; gives an empty Result.
    return {};
}

QString caption(const QString& column) {
    static const QHash<QString, QString> names = {
        {QStringLiteral("PLUKODU"), QStringLiteral("PLU no")},
        {QStringLiteral("PLUNO"), QStringLiteral("PLU no")},
        {QStringLiteral("ITEMKOD"), QStringLiteral("Ürün barkodu")},
        {QStringLiteral("PRICE"), QStringLiteral("Fiyat")},
        {QStringLiteral("PLUISMI"), QStringLiteral("Ürün adı")},
        {QStringLiteral("TARE"), QStringLiteral("Dara")},
        {QStringLiteral("FIXWEIGHT"), QStringLiteral("Sabit ağırlık")},
        {QStringLiteral("SHELF_LIFE"), QStringLiteral("Ürün ömrü")},
        {QStringLiteral("POSBARKOD"), QStringLiteral("Barkod (10)")},
        {QStringLiteral("POSFLAG"), QStringLiteral("Pos flag")},
        {QStringLiteral("POSCODE"), QStringLiteral("Barkod yapısı")},
        {QStringLiteral("BARTYPE"), QStringLiteral("Barkod tipi")},
        {QStringLiteral("TARIHTIPI"), QStringLiteral("Tarih tipi")},
        {QStringLiteral("WEIGHT_MODE"), QStringLiteral("Satış şekli")},
        {QStringLiteral("SALESMES1"), QStringLiteral("Ekstra mesaj 2")},
        {QStringLiteral("SALESMES2"), QStringLiteral("Ekstra mesaj 3")},
        {QStringLiteral("ARTICLEFNT1"), QStringLiteral("Ürün adı fontu")},
        {QStringLiteral("FUTPLU_INT1"), QStringLiteral("ACLAS barkod yapısı")},
        {QStringLiteral("DEPKODU"), QStringLiteral("Departman")},
        {QStringLiteral("SUBENO"), QStringLiteral("Şube")},
        {QStringLiteral("SUBEKODU"), QStringLiteral("Şube kodu")},
        {QStringLiteral("TANIMI"), QStringLiteral("Tanımı")},
        {QStringLiteral("SUBEIMPDOSYA"), QStringLiteral("Import dosya adı")},
        {QStringLiteral("DESCRIPTION"), QStringLiteral("Terazi tanımı")},
        {QStringLiteral("IP"), QStringLiteral("IP adresi")},
        {QStringLiteral("GRUPKODU"), QStringLiteral("Grup no")},
        {QStringLiteral("MAKKODU"), QStringLiteral("Terazi no")},
        {QStringLiteral("MESAJ"), QStringLiteral("Mesaj")},
        {QStringLiteral("MESAJTIP"), QStringLiteral("Mesaj tipi")},
        {QStringLiteral("KODU"), QStringLiteral("Kodu")},
        {QStringLiteral("DEPISMI"), QStringLiteral("Departman adı")},
        {QStringLiteral("MAGADI"), QStringLiteral("Mağaza adı")},
        {QStringLiteral("MAGADRES"), QStringLiteral("Mağaza adresi")},
        {QStringLiteral("ARTICLETXT2"), QStringLiteral("Tanım 2")},
        {QStringLiteral("ARTICLETXT3"), QStringLiteral("Tanım 3")},
        {QStringLiteral("KEYCONT"), QStringLiteral("Tuş PLU no")},
        {QStringLiteral("KEYNUM"), QStringLiteral("Tuş no")},
    };
    // The lookup is on the upper-cased name; an unknown column is returned unchanged.
    return names.value(column.toUpper(), column);
}

}  // namespace fieldrules
