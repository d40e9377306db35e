// Every network record builder against values at and beyond the width of each field: a number
// is never cut (the record is refused: the scale would get another number), a byte is never
// wrapped (refused), and a name the format cuts to its width by its own rule is cut that way and
// reported.
#include <gtest/gtest.h>

#include <functional>

#include "data/Cp1254.h"
#include "tests/transfer/TransferTestSupport.h"
#include "transfer/AClasRecords.h"
#include "transfer/AcBc4000Records.h"
#include "transfer/AstraXTRecords.h"
#include "transfer/ScaleEncoding.h"

namespace {

// Chooses which record builder build() calls. It is a local enum, separate from plufit::Family.
enum class Family { AstraXT, AClas, AcBc4000 };

// One field value against one family. The outcome says whether the Fit must list the field under
// refused, under cut, or under neither.
struct Case {
    Family family;
    const char* field;
    QVariant value;
    enum Outcome { Fits, Cut, Refused } outcome;
    // For AC/BC 4000 the record is text, so `bytes` is searched with its commas, which ties the
    // match to a whole field.
    int offset;         // where the field's bytes start (-1: look for `bytes` in the text)
    const char* bytes;  // spaced hex (binary records) or text (AC/BC 4000); null: not checked
};

// Codes of 1 fit every family's width, so the loop's check of at most one refused or cut name sees
// only the field under test.
PluFields base() {
    PluFields f = samplePluFields(1);
    f.PLUKODU = 1;
    f.ITEMKOD = QStringLiteral("1");
    return f;
}

// `names` and `targets` are parallel: a new field needs an entry at the same index in both, and
// the bound 17 must follow. A name missing from the list leaves the record unchanged, so the case
// would test the base record.
void set(PluFields& f, const QString& field, const QVariant& v) {
    QVariant* targets[] = {
        &f.PLUKODU, &f.PLUISMI,     &f.ITEMKOD,   &f.FIXWEIGHT,   &f.TARE,       &f.SHELF_LIFE,
        &f.PRICE,   &f.WEIGHT_MODE, &f.TARIHTIPI, &f.BARTYPE,     &f.POSBARKOD,  &f.POSFLAG,
        &f.POSCODE, &f.SALESMES1,   &f.SALESMES2, &f.ARTICLEFNT1, &f.FUTPLU_INT1};
    const char* names[] = {"PLUKODU",     "PLUISMI",    "ITEMKOD",     "FIXWEIGHT", "TARE",
                           "SHELF_LIFE",  "PRICE",      "WEIGHT_MODE", "TARIHTIPI", "BARTYPE",
                           "POSBARKOD",   "POSFLAG",    "POSCODE",     "SALESMES1", "SALESMES2",
                           "ARTICLEFNT1", "FUTPLU_INT1"};
    for (int i = 0; i < 17; ++i)
        if (field == QLatin1String(names[i])) *targets[i] = v;
}

// Every builder records the names it refuses or cuts in `fit`. Astra XT gets a null second value
// and AC/BC 4000 default extras, so only the PluFields vary.
QByteArray build(Family family, const PluFields& f, enc::Fit* fit) {
    switch (family) {
        case Family::AstraXT:
            return astraxt::PluRecord(f, QVariant(), fit);
        case Family::AClas:
            return aclas::PluRecord(f, fit);
        case Family::AcBc4000:
            return acbc::PluLine(f, acbc::PluExtras(), fit);
    }
    // Reached only for a value outside the three enumerators. It keeps every path returning a
    // value.
    return QByteArray();
}

// Used only to label trace output.
const char* familyName(Family f) {
    return f == Family::AstraXT ? "Astra XT" : f == Family::AClas ? "ACLAS" : "AC/BC 4000";
}

// Twenty characters fill the Astra XT name field at offset 96, and a twenty-first is cut.
// Thirty-six fill the ACLAS name at offset 0.
const QString kLong20 = QStringLiteral("ABCDEFGHIJKLMNOPQRST");

}  // namespace

TEST(FieldWidth, EveryFieldOfEveryNetworkRecordAtAndBeyondItsWidth) {
    // Most rows pair the largest value that fits with the smallest that does not. Astra XT PLUKODU
    // 99999999 is eight digits in four BCD bytes at offset 8, while 123456789 needs nine and is
    // refused. A price goes with two decimals, so 12345678.9 becomes ten digits, 12 34 56 78 90.
    // ACLAS SHELF_LIFE is binary: 65535 is FF FF and 65536 is refused. AC/BC 4000 writes the price
    // text twice in a row, as in ",123456,123456,".
    const Case cases[] = {
        // Astra XT, 117 bytes.
        {Family::AstraXT, "PLUKODU", 99999999LL, Case::Fits, 8, "99 99 99 99"},
        {Family::AstraXT, "PLUKODU", 123456789LL, Case::Refused, -1, nullptr},
        {Family::AstraXT, "WEIGHT_MODE", 255, Case::Fits, 12, "FF"},
        {Family::AstraXT, "WEIGHT_MODE", 256, Case::Refused, -1, nullptr},
        {Family::AstraXT, "PRICE", 12345678.9, Case::Fits, 13, "12 34 56 78 90"},
        {Family::AstraXT, "PRICE", 123456789.5, Case::Refused, -1, nullptr},
        {Family::AstraXT, "FIXWEIGHT", 999999, Case::Fits, 24, "99 99 99"},
        {Family::AstraXT, "FIXWEIGHT", 1234567, Case::Refused, -1, nullptr},
        {Family::AstraXT, "TARE", 9999, Case::Fits, 28, "99 99"},
        {Family::AstraXT, "TARE", 12345, Case::Refused, -1, nullptr},
        {Family::AstraXT, "TARIHTIPI", 255, Case::Fits, 30, "FF"},
        {Family::AstraXT, "TARIHTIPI", 300, Case::Refused, -1, nullptr},
        {Family::AstraXT, "SHELF_LIFE", 9999, Case::Fits, 31, "99 99"},
        {Family::AstraXT, "SHELF_LIFE", 10000, Case::Refused, -1, nullptr},
        {Family::AstraXT, "ITEMKOD", QStringLiteral("12345678"), Case::Fits, 42, "12 34 56 78"},
        {Family::AstraXT, "ITEMKOD", QStringLiteral("8690000001234"), Case::Refused, -1, nullptr},
        {Family::AstraXT, "BARTYPE", 99, Case::Fits, 46, "99"},
        {Family::AstraXT, "BARTYPE", 100, Case::Refused, -1, nullptr},
        {Family::AstraXT, "POSBARKOD", 1234567890LL, Case::Fits, 47, "12 34 56 78 90"},
        {Family::AstraXT, "POSBARKOD", 12345678901LL, Case::Refused, -1, nullptr},
        {Family::AstraXT, "POSFLAG", 99, Case::Fits, 52, "99"},
        {Family::AstraXT, "POSFLAG", 100, Case::Refused, -1, nullptr},
        {Family::AstraXT, "POSCODE", 98, Case::Fits, 53, "99"},
        {Family::AstraXT, "POSCODE", 99, Case::Refused, -1, nullptr},
        {Family::AstraXT, "SALESMES1", 99999999, Case::Fits, 59, "99 99 99 99"},
        {Family::AstraXT, "SALESMES1", 123456789LL, Case::Refused, -1, nullptr},
        {Family::AstraXT, "SALESMES2", 123456789LL, Case::Refused, -1, nullptr},
        {Family::AstraXT, "PLUISMI", kLong20, Case::Fits, 96, nullptr},
        {Family::AstraXT, "PLUISMI", kLong20 + "U", Case::Cut, 96, nullptr},
        // ACLAS, 64 bytes.
        {Family::AClas, "PLUISMI", kLong20 + "0123456789012345", Case::Fits, 0, nullptr},
        {Family::AClas, "PLUISMI", kLong20 + "01234567890123456", Case::Cut, 0, nullptr},
        {Family::AClas, "PLUKODU", 999999, Case::Fits, 36, "99 99 99"},
        {Family::AClas, "PLUKODU", 1234567, Case::Refused, -1, nullptr},
        {Family::AClas, "POSFLAG", 99, Case::Fits, 41, "99"},
        {Family::AClas, "POSFLAG", 100, Case::Refused, -1, nullptr},
        {Family::AClas, "FUTPLU_INT1", 255, Case::Fits, 42, "FF"},
        {Family::AClas, "FUTPLU_INT1", 256, Case::Refused, -1, nullptr},
        {Family::AClas, "PRICE", 999999.99, Case::Fits, 43, "99 99 99 99"},
        {Family::AClas, "PRICE", 1000000, Case::Refused, -1, nullptr},
        {Family::AClas, "SHELF_LIFE", 65535, Case::Fits, 48, "FF FF"},
        {Family::AClas, "SHELF_LIFE", 65536, Case::Refused, -1, nullptr},
        {Family::AClas, "SALESMES1", 99, Case::Fits, 50, "99"},
        {Family::AClas, "SALESMES1", 100, Case::Refused, -1, nullptr},
        {Family::AClas, "FIXWEIGHT", 9999, Case::Fits, 53, "99 99"},
        {Family::AClas, "FIXWEIGHT", 10000, Case::Refused, -1, nullptr},
        {Family::AClas, "TARE", 9999, Case::Fits, 57, "99 99"},
        {Family::AClas, "TARE", 10000, Case::Refused, -1, nullptr},
        {Family::AClas, "ITEMKOD", QStringLiteral("1234567890"), Case::Fits, 59, "12 34 56 78 90"},
        {Family::AClas, "ITEMKOD", QStringLiteral("8690000001234"), Case::Refused, -1, nullptr},
        // What no field carries unchanged: more than two decimals, a sign, a letter in a code,
        // an empty price.
        {Family::AstraXT, "PRICE", 1234.567, Case::Refused, -1, nullptr},
        {Family::AstraXT, "PRICE", -5, Case::Refused, -1, nullptr},
        {Family::AstraXT, "PRICE", QVariant(), Case::Refused, -1, nullptr},
        {Family::AstraXT, "PRICE", 1234.56, Case::Fits, 13, "00 00 12 34 56"},
        {Family::AstraXT, "ITEMKOD", QStringLiteral("12AB34"), Case::Refused, -1, nullptr},
        {Family::AstraXT, "TARE", 0.125, Case::Refused, -1, nullptr},
        {Family::AstraXT, "TARE", -1, Case::Refused, -1, nullptr},
        {Family::AClas, "PRICE", 12.345, Case::Refused, -1, nullptr},
        {Family::AClas, "PRICE", -5, Case::Refused, -1, nullptr},
        {Family::AClas, "PRICE", QVariant(), Case::Refused, -1, nullptr},
        {Family::AClas, "ITEMKOD", QStringLiteral("12AB34"), Case::Refused, -1, nullptr},
        {Family::AClas, "SHELF_LIFE", 1.5, Case::Refused, -1, nullptr},
        {Family::AcBc4000, "PRICE", 1234.567, Case::Refused, -1, nullptr},
        {Family::AcBc4000, "PRICE", -5, Case::Refused, -1, nullptr},
        {Family::AcBc4000, "PRICE", QVariant(), Case::Refused, -1, nullptr},
        {Family::AcBc4000, "ITEMKOD", QStringLiteral("12AB34"), Case::Refused, -1, nullptr},
        {Family::AcBc4000, "PRICE", 1234.56, Case::Fits, -1, ",123456,123456,"},
        // AC/BC 4000: text fields, only the name and the POS barcode have a width.
        {Family::AcBc4000, "PLUKODU", 123456789LL, Case::Fits, -1, "123456789,"},
        {Family::AcBc4000, "ITEMKOD", QStringLiteral("8690000001234"), Case::Fits, -1,
         ",8690000001234,"},
        {Family::AcBc4000, "PRICE", 123456789.5, Case::Fits, -1, ",12345678950,12345678950,"},
        {Family::AcBc4000, "SHELF_LIFE", 100000, Case::Fits, -1, ",100000,"},
        {Family::AcBc4000, "PLUISMI", QString(46, 'A'), Case::Fits, -1, nullptr},
        {Family::AcBc4000, "PLUISMI", QString(47, 'A'), Case::Cut, -1, nullptr},
        {Family::AcBc4000, "POSBARKOD", 1234567890LL, Case::Fits, -1, ",1234567890,"},
        {Family::AcBc4000, "POSBARKOD", 12345678901LL, Case::Refused, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(familyName(c.family)) + " " + c.field + " = " +
                     c.value.toString().toStdString());
        // A fresh base record for each row keeps an earlier row's value from leaking into the
        // next.
        PluFields f = base();
        set(f, QLatin1String(c.field), c.value);
        enc::Fit fit;
        const QByteArray r = build(c.family, f, &fit);
        const QString field = QLatin1String(c.field);
        // Exactly one of the two lists, or neither, may name the field, as the row's outcome says.
        EXPECT_EQ(fit.refused.contains(field), c.outcome == Case::Refused);
        EXPECT_EQ(fit.cut.contains(field), c.outcome == Case::Cut);
        // Nothing else of the record was touched.
        EXPECT_LE(fit.refused.size() + fit.cut.size(), 1);
        // The binary record keeps its fixed size whether the field fitted, was cut or was refused.
        if (c.family == Family::AstraXT) EXPECT_EQ(r.size(), astraxt::kPluRecordSize);
        if (c.family == Family::AClas) EXPECT_EQ(r.size(), aclas::kPluRecordSize);
        // Rows with no bytes check only the Fit lists and the size.
        if (!c.bytes) continue;
        if (c.offset >= 0) {
            // Comparing hex texts makes a failure print readable bytes.
            const QByteArray want = fromHex(c.bytes);
            EXPECT_EQ(hexOf(r.mid(c.offset, want.size())), hexOf(want));
        } else {
            // A text record is searched, not sliced, since its field positions move with the
            // lengths of earlier fields.
            EXPECT_TRUE(r.contains(c.bytes)) << r.toStdString();
        }
    }
}

// Twenty-three letters land in the name field as the first twenty plus one space, through offset
// 116 of the 117-byte record. Only PLUISMI is reported as cut.
TEST(FieldWidth, NamesAreCutToTheirFieldAndNothingElseOfTheRecordMoves) {
    PluFields f = base();
    f.PLUISMI = kLong20 + "UVW";
    enc::Fit fit;
    const QByteArray r = astraxt::PluRecord(f, QVariant(), &fit);
    EXPECT_EQ(r.mid(96, 21), QByteArray("ABCDEFGHIJKLMNOPQRST "));
    EXPECT_EQ(fit.cut, QStringList{"PLUISMI"});
    // An "@" of a name goes as stored: only offsets 93 and 94 carry the staging file's marker.
    f.PLUISMI = QStringLiteral("a@b");
    // No Fit is passed here, so only the bytes are compared.
    EXPECT_EQ(astraxt::ToWire(astraxt::PluRecord(f, QVariant())).mid(96, 4), QByteArray("A@B "));
}

// Fixed-width host exports pad numeric fields with zeros. Those zeros are no digits: a code whose
// significant digits fit its field goes as its number, the whole record as for the code without
// them; one whose significant digits do not fit is refused as before.
TEST(FieldWidth, ZerosInFrontOfACodeArePaddingInEveryFamily) {
    // Each padded code must build a record byte-for-byte equal to its plain form. The all-zero
    // code counts as "0" and not as empty. In ACLAS's ten-digit field, 27000001 is led by one zero
    // byte, 00 27 00 00 01.
    const struct {
        Family family;
        const char* padded;
        const char* plain;
        int offset;
        const char* bytes;
    } fits[] = {
        {Family::AstraXT, "0000027000001", "27000001", 42, "27 00 00 01"},
        {Family::AstraXT, "0000000000000", "0", 42, "00 00 00 00"},
        {Family::AClas, "0000027000001", "27000001", 59, "00 27 00 00 01"},
        {Family::AClas, "0001234567890", "1234567890", 59, "12 34 56 78 90"},
        {Family::AcBc4000, "0000027000001", "27000001", -1, ",27000001,"},
    };
    // A plain build passes a null Fit; build() hands it on to the builder unchanged.
    for (const auto& c : fits) {
        SCOPED_TRACE(std::string(familyName(c.family)) + " " + c.padded);
        PluFields padded = base(), plain = base();
        padded.ITEMKOD = QString::fromLatin1(c.padded);
        plain.ITEMKOD = QString::fromLatin1(c.plain);
        enc::Fit fit;
        const QByteArray r = build(c.family, padded, &fit);
        // The join prints whatever was refused, so a failure shows the field.
        EXPECT_TRUE(fit.ok()) << fit.refused.join(",").toStdString();
        EXPECT_EQ(hexOf(r), hexOf(build(c.family, plain, nullptr)));
        if (c.offset >= 0)
            EXPECT_EQ(hexOf(r.mid(c.offset, fromHex(c.bytes).size())), hexOf(fromHex(c.bytes)));
        else
            EXPECT_TRUE(r.contains(c.bytes)) << r.toStdString();
    }
    // After the zeros are dropped these codes still have more significant digits than their field
    // holds.
    const struct {
        Family family;
        const char* code;
    } refused[] = {
        {Family::AstraXT, "0000123456789"},  // nine significant digits in eight
        {Family::AClas, "0012345678901"},    // eleven in ten
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(std::string(familyName(c.family)) + " " + c.code);
        PluFields f = base();
        f.ITEMKOD = QString::fromLatin1(c.code);
        enc::Fit fit;
        build(c.family, f, &fit);
        // Only ITEMKOD may be refused: the padding rule must not spill into other fields.
        EXPECT_EQ(fit.refused, QStringList{"ITEMKOD"});
    }
    // The rule is the BCD fields' own: a price padded in front keeps its decimals.
    EXPECT_EQ(enc::Significant("000,50"), QByteArray("0,50"));
    EXPECT_EQ(enc::Significant("0012.5"), QByteArray("12.5"));
    EXPECT_EQ(enc::Significant("00A1"), QByteArray("00A1"));
    enc::Fit fit;
    // "00001234,50" has nine digits and cannot fill three bytes as it stands. After the zeros go,
    // 123450 fills three bytes exactly, and the Fit stays clean.
    EXPECT_EQ(hexOf(enc::FitBcd(QByteArray("00001234,50"), 3, "PRICE", &fit, true)),
              hexOf(fromHex("12 34 50")));
    EXPECT_TRUE(fit.ok());
}
