/*
 * Reads one fixed-layout host line into typed values. The line keeps a reference to the settings,
 * so they must outlive it, and a copy of the raw bytes. cut slices and trims a field, field
 * decodes it from the Windows Turkish page, and the readers apply the importrules value rules,
 * throwing ImportError with the field number and its text. convert() rewrites the stored bytes, so
 * it must run before the fields it should affect are read. article() reads the row's fields in a
 * fixed order, so the first bad field in that order is the one reported.
 */
#include "import/ImportLine.h"

#include "data/Cp1254.h"
#include "data/FieldRules.h"
#include "import/ImportError.h"
#include "import/ImportRules.h"

using importrules::fitsSmall;

ImportLine::ImportLine(const ImportSettings& settings, QByteArray raw)
    : s_(settings), line_(std::move(raw)) {}

QByteArray ImportLine::cut(const QByteArray& line, int start, int length) {
    if (length <= 0) return QByteArray();
    // Example: start 3, length 5 on "ab  xyz   q" takes bytes 2 to 6, "  xyz", and trimming leaves
    // "xyz".
    const qsizetype from = (start <= 0 ? 1 : start) - 1;
    if (from >= line.size()) return QByteArray();
    qsizetype b = from;
    qsizetype e = std::min<qsizetype>(line.size(), from + length);
    // Every byte up to a space counts as blank, so tabs and control bytes are trimmed too. The
    // unsigned cast keeps bytes 0x80 and above from being taken as blanks.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (b < e && blank(line[b])) ++b;
    while (e > b && blank(line[e - 1])) --e;
    return line.mid(b, e - b);
}

QString ImportLine::field(int n) const {
    // The STOP value is passed as the field's length, not as its last column.
    return cp1254::decode(cut(line_, s_.start[n - 1], s_.stop[n - 1]));
}

void ImportLine::convert() {
    if (s_.asciiConv) line_ = importrules::dosToWindows(line_);
}

qint32 ImportLine::whole(int n) const {
    const QString f = field(n);
    qint32 v = 0;
    if (!importrules::wholeNumber(f, &v)) throw ImportError(ImportError::Kind::NotWhole, n, f);
    return v;
}

qint64 ImportLine::priceOnly() const {
    const QString f = field(3);
    qint64 v = 0;
    if (!importrules::price(f, s_.div100, &v))
        throw ImportError(ImportError::Kind::NotDecimal, 3, f);
    if (v < 0) throw ImportError(ImportError::Kind::Negative, 3, f);
    // A scale carries hundredths: a third decimal would be dropped on the way out.
    if (v % (importrules::kScale / 100) != 0)
        throw ImportError(ImportError::Kind::TooManyDecimals, 3, f);
    return v;
}

QString ImportLine::text(int n) const {
    const QByteArray raw = cut(line_, s_.start[n - 1], s_.stop[n - 1]);
    // Checked on the raw bytes before decoding, because once decoded a UTF-8 pair would look like
    // two valid letters.
    if (!importrules::turkishText(raw)) throw ImportError(ImportError::Kind::NotTurkishText, n, {});
    return cp1254::decode(raw);
}

QString ImportLine::itemCode() const {
    const QString t = text(2);
    // The same rule as the editor's barcode field.
    if (!fieldrules::read(fieldrules::Field::ItemCode, t, ImportError::fieldName(2)).ok())
        throw ImportError(ImportError::Kind::NotDigits, 2, t);
    return t;
}

bool ImportLine::cancels() const {
    const QString f = field(14);
    qint32 v = 0;
    // Although wholeNumber reads empty as 0, a blank field is tested first and is no cancel. An
    // unreadable value is also no cancel rather than an error.
    return !f.isEmpty() && importrules::wholeNumber(f, &v) && v == 0;
}

bool ImportLine::accepted(const QString& saleType) const {
    return saleType == s_.adetFlag || saleType == s_.tartiFlag;
}

bool ImportLine::counted(const QString& saleType) const {
    // An empty sale type occurs in no text.
    return saleType == s_.adetFlag || (!saleType.isEmpty() && s_.adetFlagStr.contains(saleType));
}

ImportArticle ImportLine::article(int dept, const QString& saleType) const {
    ImportArticle a;
    if (!fitsSmall(dept)) {
        // A translated or fixed code never leaves the column's range; one read from field 4 may.
        throw ImportError(ImportError::Kind::OutOfRange, 4, field(4));
    }
    a.dept = dept;
    a.itemKod = itemCode();
    a.price = priceOnly();
    if (s_.workYtl) a.price = importrules::newLira(a.price);
    a.countedLine = counted(saleType);
    const qint32 fixWeight = whole(6);
    // Fixed weight and tare are whole units scaled to ten-thousandths: 250 becomes 2500000.
    if (fixWeight < 0) throw ImportError(ImportError::Kind::Negative, 6, field(6));
    a.fixWeight = qint64(fixWeight) * importrules::kScale;
    const qint32 ishida = whole(7);
    if (!fitsSmall(ishida)) throw ImportError(ImportError::Kind::OutOfRange, 7, field(7));
    a.ishidaKind = ishida;
    qint32 berkel = whole(8);
    // A Berkel kind below 1, including a blank field that reads as 0, is raised to 1 before the
    // range check.
    if (berkel < 1) berkel = 1;
    if (!fitsSmall(berkel)) throw ImportError(ImportError::Kind::OutOfRange, 8, field(8));
    a.berkelKind = berkel;
    a.name = text(9);
    a.text2 = text(10);
    a.text3 = text(11);
    // The date type stays 4 unless the shelf life comes from field 12 and reads 0. A fixed
    // RAF_OMRU keeps 4 even when it is 0.
    a.tarihTipi = 4;
    if (!s_.rafOmruSabit) {
        const qint32 life = whole(12);
        a.shelfLife = qint64(life) * importrules::kScale;
        if (life == 0) a.tarihTipi = 2;
    } else {
        a.shelfLife = qint64(s_.rafOmru) * importrules::kScale;
    }
    if (s_.daraSabit) {
        a.tare = importrules::fromDouble(s_.dara);
    } else {
        const qint32 tare = whole(13);
        if (tare < 0) throw ImportError(ImportError::Kind::Negative, 13, field(13));
        a.tare = qint64(tare) * importrules::kScale;
    }
    if (!s_.posFlagSabit) {
        const qint32 pf = whole(15);
        if (!fitsSmall(pf)) throw ImportError(ImportError::Kind::OutOfRange, 15, field(15));
        a.posFlag = pf;
    } else {
        a.posFlag = s_.posFlag;
    }
    a.codeText = field(16);
    // A field 16 that cannot be read does not throw here. codeRead records the failure and
    // codeText keeps the text for the error raised when the code is needed.
    a.codeRead = importrules::decimalCode(a.codeText, &a.posBarkod);
    return a;
}
