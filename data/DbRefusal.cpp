/*
 * Turns a refusal text from Firebird into a Turkish message that names the field. Four substring
 * tests classify the text, and known() and describe() share them. describe tries them in a fixed
 * order: key violation, null check, transliteration, truncation. A text that fits none keeps the
 * raw words after the table's Turkish name. Column names become captions through
 * fieldrules::caption, and the written row helps find the field behind a transliteration or
 * truncation.
 */
#include "data/DbRefusal.h"

#include <QRegularExpression>

#include "data/FieldRules.h"
#include "data/Schema.h"

namespace dbrefusal {

namespace {

QString tableName(const QString& table) {
    static const QMap<QString, QString> names = {
        {QStringLiteral("PLUTABLE"), QStringLiteral("PLU tablosu")},
        {QStringLiteral("SUBETANIM"), QStringLiteral("Şube tanımları")},
        {QStringLiteral("NETPARAM"), QStringLiteral("Terazi tanımları")},
        {QStringLiteral("MESAJLAR"), QStringLiteral("Mesajlar")},
        {QStringLiteral("DEPARTMAN"), QStringLiteral("Departmanlar")},
        {QStringLiteral("PRESETDEFS"), QStringLiteral("Tuş tanımları")},
        {QStringLiteral("VARPARAM"), QStringLiteral("Sistem parametreleri")},
        {QStringLiteral("DELETEDPLU"), QStringLiteral("Silinen PLU listesi")},
        {QStringLiteral("DEPBAGLA"), QStringLiteral("Departman karşılıkları")},
    };
    // Matching is on the upper-cased name; a table not in the map is shown as given.
    return names.value(table.toUpper(), table);
}

bool isKeyViolation(const QString& raw) {
    return raw.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY"), Qt::CaseInsensitive);
}
bool isNullCheck(const QString& raw) {
    // Both words must appear, in any order anywhere in the text.
    return raw.contains(QLatin1String("validation error for column"), Qt::CaseInsensitive) &&
           raw.contains(QLatin1String("null"), Qt::CaseInsensitive);
}
bool isTransliteration(const QString& raw) {
    return raw.contains(QLatin1String("transliterate"), Qt::CaseInsensitive);
}
bool isTruncation(const QString& raw) {
    return raw.contains(QLatin1String("string right truncation"), Qt::CaseInsensitive);
}

}  // namespace

bool known(const QString& raw) {
    return isKeyViolation(raw) || isNullCheck(raw) || isTransliteration(raw) || isTruncation(raw);
}

// The order of the tests decides the message when a text matches more than one.
QString describe(const QString& raw, const QString& table, const QMap<QString, QVariant>& row) {
    const QString where = tableName(table);
    if (isKeyViolation(raw)) {
        // Firebird names the key: Problematic key value is ("SUBEKODU" = 3)
        static const QRegularExpression pair(QStringLiteral("\"([A-Z0-9_$]+)\"\\s*=\\s*([^,)]*)"));
        QStringList parts;
        // Pairs are searched only after this phrase, so quoted names earlier in the message are
        // not taken. For ("SUBEKODU" = 3) the part becomes "Şube kodu 3", and a quoted 'ABC' loses
        // its quotes.
        const int at = raw.indexOf(QLatin1String("Problematic key value"), 0, Qt::CaseInsensitive);
        if (at >= 0) {
            auto it = pair.globalMatch(raw.mid(at));
            while (it.hasNext()) {
                const auto m = it.next();
                QString value = m.captured(2).trimmed();
                if (value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\'')))
                    value = value.mid(1, value.size() - 2);
                parts << fieldrules::caption(m.captured(1)) + QStringLiteral(" ") + value;
            }
        }
        // No pair found: a general duplicate message that names only the table.
        if (parts.isEmpty())
            return QStringLiteral("Bu kayıt %1 içinde zaten var !\rKayıt edilmedi.").arg(where);
        return QStringLiteral(
                   "%1 %2 içinde zaten kayıtlı !\rLütfen başka bir değer girin; kayıt "
                   "edilmedi.")
            .arg(parts.join(QStringLiteral(", ")), where);
    }
    if (isNullCheck(raw)) {
        // Captures the column from TABLE.COLUMN, quoted or not; without a match a general
        // "required field" wording is used.
        static const QRegularExpression column(
            QStringLiteral("column\\s+\"?[A-Z0-9_$]+\"?\\.\"?([A-Z0-9_$]+)\"?"));
        const auto m = column.match(raw);
        const QString field = m.hasMatch() ? fieldrules::caption(m.captured(1)) : QString();
        return QStringLiteral("%1 boş bırakılamaz !\rKayıt edilmedi.")
            .arg(field.isEmpty() ? QStringLiteral("Zorunlu bir alan") : field);
    }
    if (isTransliteration(raw)) {
        // QMap walks the keys in sorted order, so the first string value that textError rejects,
        // by column name, is reported. Non-string values are skipped.
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            if (it.value().typeId() != QMetaType::QString) continue;
            const QString e =
                fieldrules::textError(fieldrules::caption(it.key()), it.value().toString());
            if (!e.isEmpty()) return e;
        }
        return QStringLiteral(
            "Girilen metinde Türkçe (Windows-1254) kod sayfasında olmayan bir karakter var, "
            "kaydedilemez !");
    }
    if (isTruncation(raw)) {
        // A table unknown to the schema leaves t null, which stops the loop at once. The
        // unanchored CHAR\( pattern also matches VARCHAR(n). Example: VARCHAR(20) holding 25
        // characters gives "… en fazla 20 karakter olabilir".
        const schema::Table* t = schema::table(table.toUpper());
        for (auto it = row.constBegin(); t && it != row.constEnd(); ++it) {
            if (it.value().typeId() != QMetaType::QString) continue;
            const schema::Column* c = t->column(it.key().toUpper());
            if (!c) continue;
            static const QRegularExpression width(QStringLiteral("CHAR\\((\\d+)\\)"));
            const auto m = width.match(c->sqlType);
            if (m.hasMatch() && it.value().toString().size() > m.captured(1).toInt())
                return QStringLiteral("%1 en fazla %2 karakter olabilir !\rKayıt edilmedi.")
                    .arg(fieldrules::caption(it.key()), m.captured(1));
        }
        return QStringLiteral("Girilen değerlerden biri alanına sığmıyor !\rKayıt edilmedi.");
    }
    return QStringLiteral("%1 kaydedilemedi: %2").arg(where, raw);
}

}  // namespace dbrefusal
