// The serial records against values at and beyond each field's width: a PLU number is never
// cut (the row is refused), item codes keep all their digits up to the protocol's own cut,
// other fields are cut or capped only by the protocol's rule, and every cut is reported.
#include <gtest/gtest.h>

#include "seriallink/AcBcProtocol.h"
#include "seriallink/AstraProtocol.h"
#include "seriallink/CommandTable.h"
#include "tests/seriallink/SerialTestUtil.h"

using namespace serialtest;

namespace {

struct Case {
    bool astra;
    const char* field;
    std::function<void(Apl&)> set;
    enum Outcome { Fits, Cut, Refused } outcome;
    int offset;          // in the AC/BC body (characters) or the Astra data (bytes)
    const char* expect;  // AC/BC: text; Astra: spaced hex
};

QByteArray hex(const char* spaced) {
    return QByteArray::fromHex(QByteArray(spaced).replace(' ', ""));
}

}  // namespace

TEST(SerialFieldWidth, EveryFieldOfBothSerialRecordsAtAndBeyondItsWidth) {
    const Case cases[] = {
        {false, "PLUKODU", [](Apl& a) { a.plu = "009999"; }, Case::Fits, 4, "9999"},
        {false, "PLUKODU", [](Apl& a) { a.plu = "012345"; }, Case::Refused, -1, nullptr},
        {false, "ITEMKOD", [](Apl& a) { a.item = "123456"; }, Case::Fits, 10, "123456"},
        {false, "ITEMKOD", [](Apl& a) { a.item = "8690000001234"; }, Case::Cut, 10, "869000"},
        {false, "FIXWEIGHT", [](Apl& a) { a.fixedWeight = "12345"; }, Case::Fits, 22, "12345"},
        {false, "FIXWEIGHT", [](Apl& a) { a.fixedWeight = "123456"; }, Case::Cut, 22, "12345"},
        {false, "TARE", [](Apl& a) { a.tare = "99"; }, Case::Fits, 32, "99"},
        {false, "TARE", [](Apl& a) { a.tare = "123"; }, Case::Cut, 32, "12"},
        {false, "SHELF_LIFE", [](Apl& a) { a.shelf = "121"; }, Case::Fits, 34, "79"},
        {false, "SHELF_LIFE", [](Apl& a) { a.shelf = "200"; }, Case::Cut, 34, "79"},
        {false, "LABELFORMAT", [](Apl& a) { a.label = "99"; }, Case::Fits, 36, "99"},
        {false, "LABELFORMAT", [](Apl& a) { a.label = "123"; }, Case::Cut, 36, "12"},
        {false, "PRICE", [](Apl& a) { a.price = "1234567"; }, Case::Fits, 17, "1234567"},
        {false, "PLUISMI", [](Apl& a) { a.name = QString(24, 'A'); }, Case::Fits, -1, nullptr},
        {true, "PLUKODU", [](Apl& a) { a.plu = "999999"; }, Case::Fits, 0, "99 99 99"},
        {true, "PLUKODU", [](Apl& a) { a.plu = "1234567"; }, Case::Refused, -1, nullptr},
        {true, "PRICE", [](Apl& a) { a.price = "99999999"; }, Case::Fits, 5, "99 99 99 99"},
        {true, "PRICE", [](Apl& a) { a.price = "123456789"; }, Case::Cut, 5, "12 34 56 78"},
        {true, "FIXWEIGHT", [](Apl& a) { a.fixedWeight = "123456"; }, Case::Cut, 9, "01 23 45"},
        {true, "TARE", [](Apl& a) { a.tare = "12345"; }, Case::Cut, 13, "12 34"},
        {true, "SHELF_LIFE", [](Apl& a) { a.shelf = "999"; }, Case::Fits, 16, "09 99"},
        {true, "SHELF_LIFE", [](Apl& a) { a.shelf = "1500"; }, Case::Cut, 16, "09 99"},
        {true, "ITEMKOD", [](Apl& a) { a.item = "12345678"; }, Case::Fits, 18, "12 34 56 78"},
        // A 13-digit barcode: its first eight digits, never a number clamped to 2^31 - 1.
        {true, "ITEMKOD", [](Apl& a) { a.item = "8690000001234"; }, Case::Cut, 18, "86 90 00 00"},
        {true, "SALESMES1", [](Apl& a) { a.sales = "123"; }, Case::Cut, 22, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.astra ? "Astra " : "AC/BC 3000 ") + c.field);
        Apl a;
        c.set(a);
        RowFit fit;
        const QByteArray r = c.astra ? AstraProtocol::pluData(a.row(), 1, &fit)
                                     : AcBcProtocol::pluBody(a.row(), false, 1, &fit);
        EXPECT_EQ(fit.refused == QLatin1String(c.field), c.outcome == Case::Refused);
        EXPECT_EQ(fit.cut.contains(QLatin1String(c.field)), c.outcome == Case::Cut)
            << fit.cut.join(",").toStdString();
        EXPECT_LE(fit.cut.size() + (fit.refused.isEmpty() ? 0 : 1), 1)
            << fit.cut.join(",").toStdString();
        if (!c.expect) continue;
        const QByteArray want = c.astra ? hex(c.expect) : QByteArray(c.expect);
        EXPECT_EQ(r.mid(c.offset, want.size()).toHex(' ').toStdString(),
                  want.toHex(' ').toStdString());
    }
}

// Zeros in front of an item code pad it: a code whose significant digits fit the field goes as
// it would without them, the whole record alike.
TEST(SerialFieldWidth, ZerosInFrontOfAnItemCodeArePadding) {
    const struct {
        bool astra;
        const char* padded;
        const char* plain;
    } cases[] = {
        {false, "0000000123456", "123456"},
        {false, "0000123", "000123"},
        {true, "0000027000001", "27000001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.astra ? "Astra " : "AC/BC 3000 ") + c.padded);
        Apl padded, plain;
        padded.item = QString::fromLatin1(c.padded);
        plain.item = QString::fromLatin1(c.plain);
        RowFit fit;
        const QByteArray r = c.astra ? AstraProtocol::pluData(padded.row(), 1, &fit)
                                     : AcBcProtocol::pluBody(padded.row(), false, 1, &fit);
        EXPECT_TRUE(fit.cut.isEmpty() && fit.refused.isEmpty()) << fit.cut.join(",").toStdString();
        const QByteArray want = c.astra ? AstraProtocol::pluData(plain.row(), 1, nullptr)
                                        : AcBcProtocol::pluBody(plain.row(), false, 1, nullptr);
        EXPECT_EQ(r.toHex(' ').toStdString(), want.toHex(' ').toStdString());
    }
}

TEST(SerialFieldWidth, AcBc3000NamesAreRaisedByTheTurkishRulesBeforeTheyAreCoded) {
    // What has a code after upper case goes; only Q, W, X and the like vanish.
    EXPECT_EQ(AcBcProtocol::AcBcNameCodes(AcBcProtocol::turkishUpper(" Qelma kuru")),
              AcBcProtocol::AcBcNameCodes(" ELMA KURU"));
    EXPECT_EQ(
        AcBcProtocol::AcBcNameCodes(AcBcProtocol::turkishUpper(QString::fromUtf8(" çiğ süt ış"))),
        QByteArray("28"
                   "11"
                   "18"
                   "17"
                   "28"
                   "13"
                   "36"
                   "14"
                   "28"
                   "09"
                   "35"));
    Apl a;
    a.name = QString::fromUtf8("şeker");
    const QByteArray body = AcBcProtocol::pluBody(a.row(), false, 1);
    // " ŞEKER" and 18 spaces, as the scale program pads the name.
    EXPECT_TRUE(
        body.endsWith("0"
                      "28"
                      "35"
                      "05"
                      "0B"
                      "05"
                      "12" +
                      QByteArray("28").repeated(18)))
        << body.toStdString();
}
