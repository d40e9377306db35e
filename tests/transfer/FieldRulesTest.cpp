// The rule of each field a person or a host file fills, against the values that must be refused
// (too many decimals, a sign, empty, letters, characters outside Windows-1254) and the values it
// takes; and the width each network family carries, asked of the record builders.
#include <gtest/gtest.h>

#include "data/FieldRules.h"
#include "tests/transfer/TransferTestSupport.h"
#include "transfer/PluFit.h"

using fieldrules::Field;

namespace {

struct RuleCase {
    Field field;
    const char* caption;
    QString text;
    QVariant stored;        // what is stored when taken (null QVariant: stored empty)
    const char* refusedAs;  // a part of the message when refused; null when taken
};

}  // namespace

TEST(FieldRules, EveryFieldTakesItsValuesAndRefusesTheRestNamingTheField) {
    const RuleCase cases[] = {
        // Price: required, not negative, at most two decimals.
        {Field::Price, "Fiyati :", "1234.56", 1234.56, nullptr},
        {Field::Price, "Fiyati :", "12,5", 12.5, nullptr},
        {Field::Price, "Fiyati :", "0", 0.0, nullptr},
        {Field::Price, "Fiyati :", "1234.567", {}, "Fiyati en fazla 2 ondalık hane"},
        {Field::Price, "Fiyati :", "-5", {}, "Fiyati eksi (negatif) olamaz"},
        {Field::Price, "Fiyati :", "", {}, "Fiyati boş bırakılamaz"},
        {Field::Price, "Fiyati :", "  ", {}, "Fiyati boş bırakılamaz"},
        {Field::Price, "Fiyati :", "12A", {}, "Fiyati: '12A' geçerli bir sayı değil"},
        {Field::Price, "Fiyati :", "1.234,50", {}, "geçerli bir sayı değil"},
        {Field::Price, "Fiyati :", "12λ", {}, "geçerli bir sayı değil"},
        // Tare and fixed weight: like a price, but may stay empty.
        {Field::Weight, "Dara :", "0.25", 0.25, nullptr},
        {Field::Weight, "Dara :", "", {}, nullptr},
        {Field::Weight, "Dara :", "0.125", {}, "Dara en fazla 2 ondalık hane"},
        {Field::Weight, "Dara :", "-1", {}, "Dara eksi (negatif) olamaz"},
        {Field::Weight, "Dara :", "bir", {}, "geçerli bir sayı değil"},
        // Shelf life: whole days.
        {Field::ShelfLife, "Ü.Ömrü  :", "30", 30LL, nullptr},
        {Field::ShelfLife, "Ü.Ömrü  :", "1.5", {}, "Ü.Ömrü yalnızca rakamlardan"},
        {Field::ShelfLife, "Ü.Ömrü  :", "-3", {}, "Ü.Ömrü eksi (negatif) olamaz"},
        {Field::ShelfLife, "Ü.Ömrü  :", "", {}, nullptr},
        // PLU number: digits, never 0, never empty.
        {Field::PluNo, "PLU no :", "12", 12LL, nullptr},
        {Field::PluNo, "PLU no :", "0", {}, "PLU no 0 (sıfır) olamaz"},
        {Field::PluNo, "PLU no :", "000", {}, "PLU no 0 (sıfır) olamaz"},
        {Field::PluNo, "PLU no :", "", {}, "PLU no boş bırakılamaz"},
        {Field::PluNo, "PLU no :", "-4", {}, "PLU no eksi (negatif) olamaz"},
        {Field::PluNo, "PLU no :", "1.5", {}, "PLU no yalnızca rakamlardan"},
        {Field::PluNo, "PLU no :", "12AB", {}, "PLU no yalnızca rakamlardan"},
        {Field::PluNo, "PLU no :", "2147483648", {}, "PLU no 1 ile 2147483647 arasında"},
        // Item code and POS barcode: digits only, empty is none.
        {Field::ItemCode, "Ürün barkodu", "8690000001234", QStringLiteral("8690000001234"),
         nullptr},
        {Field::ItemCode, "Ürün barkodu", "0012", QStringLiteral("0012"), nullptr},
        {Field::ItemCode, "Ürün barkodu", "", {}, nullptr},
        {Field::ItemCode, "Ürün barkodu", "12AB34", {}, "Ürün barkodu yalnızca rakamlardan"},
        {Field::ItemCode, "Ürün barkodu", "-12", {}, "yalnızca rakamlardan"},
        {Field::ItemCode, "Ürün barkodu", "12.5", {}, "yalnızca rakamlardan"},
        {Field::PosBarkod, "Barkod  (10) :", "12345", 12345LL, nullptr},
        {Field::PosBarkod, "Barkod  (10) :", "12 45", {}, "Barkod  (10) yalnızca rakamlardan"},
        {Field::PosFlag, "Pos Flag :", "27", 27LL, nullptr},
        {Field::PosFlag, "Pos Flag :", "40000", {}, "Pos Flag 0 ile 32767 arasında"},
        // Branch code: 1 to 32767, never changed into another.
        {Field::BranchCode, "Şube kodu", "4000", 4000LL, nullptr},
        {Field::BranchCode, "Şube kodu", "40000", {}, "Şube kodu 1 ile 32767 arasında"},
        {Field::BranchCode, "Şube kodu", "0", {}, "Şube kodu 1 ile 32767 arasında"},
        {Field::BranchCode, "Şube kodu", "", {}, "Şube kodu boş bırakılamaz"},
        // Texts: what Windows-1254 holds, Turkish letters included.
        {Field::Text, "Terazi tanımı ", "Reyon Çiğköfte İŞ", QStringLiteral("Reyon Çiğköfte İŞ"),
         nullptr},
        {Field::Text, "Terazi tanımı ", "Reyon λ", {}, "Terazi tanımı alanındaki 'λ' karakteri"},
        {Field::Text, "Ürün adi  :", "Elma 🍎", {}, "Ürün adi alanındaki"},
        {Field::Text, "Ürün adi  :", "Fiyat €", QStringLiteral("Fiyat €"), nullptr},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 '%2'").arg(QLatin1String(c.caption), c.text).toStdString());
        const fieldrules::Result r =
            fieldrules::read(c.field, c.text, QString::fromUtf8(c.caption));
        if (c.refusedAs) {
            EXPECT_FALSE(r.ok());
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.refusedAs))) << r.error.toStdString();
            EXPECT_TRUE(r.value.isNull());
        } else {
            EXPECT_TRUE(r.ok()) << r.error.toStdString();
            EXPECT_EQ(r.value.isNull(), c.stored.isNull());
            if (!c.stored.isNull()) {
                EXPECT_EQ(r.value, c.stored) << r.value.toString().toStdString();
            }
        }
    }
}

TEST(FieldRules, DatabaseCodePageTextsAndControls) {
    EXPECT_TRUE(fieldrules::outsideCp1254(QStringLiteral("Şğüİıöç ÂÎ €‰ ¿?")).isNull());
    EXPECT_EQ(fieldrules::outsideCp1254(QStringLiteral("ab\u0394c")), QChar(0x0394));
    // A C1 control stands only for an undefined byte of the page: never typed text.
    EXPECT_EQ(fieldrules::outsideCp1254(QStringLiteral("a\u0081")), QChar(0x81));
    EXPECT_EQ(fieldrules::outsideCp1254(QStringLiteral("a\u0007")), QChar(0x07));
    EXPECT_TRUE(fieldrules::outsideCp1254(QStringLiteral("satır 1\r\nsatır 2\t")).isNull());
}

namespace {

struct WidthCase {
    const char* field;
    QVariant value;
    // Which families refuse it: Astra XT, AC/BC 4000, ACLAS.
    bool astra, acbc, aclas;
};

void setField(PluFields& f, const QString& name, const QVariant& v) {
    if (name == QLatin1String("PRICE")) f.PRICE = v;
    if (name == QLatin1String("ITEMKOD")) f.ITEMKOD = v;
    if (name == QLatin1String("PLUKODU")) f.PLUKODU = v;
    if (name == QLatin1String("TARE")) f.TARE = v;
    if (name == QLatin1String("FIXWEIGHT")) f.FIXWEIGHT = v;
    if (name == QLatin1String("SHELF_LIFE")) f.SHELF_LIFE = v;
    if (name == QLatin1String("POSBARKOD")) f.POSBARKOD = v;
    if (name == QLatin1String("PLUISMI")) f.PLUISMI = v;
}

}  // namespace

TEST(FieldRules, EachFamilyRefusesWhatItsRecordCannotCarryAndOnlyThat) {
    const WidthCase cases[] = {
        {"PRICE", 1234.56, false, false, false},
        {"PRICE", 999999.99, false, false, false},
        {"PRICE", 1000000.0, false, false, true},   // ACLAS: 8 digits
        {"PRICE", 100000000.0, true, false, true},  // Astra XT: 10 digits
        {"PRICE", 1234.567, true, true, true},      // a third decimal
        {"PRICE", -5, true, true, true},            // a sign
        {"PRICE", QVariant(), true, true, true},    // no price
        {"ITEMKOD", QStringLiteral("12345678"), false, false, false},
        {"ITEMKOD", QStringLiteral("123456789"), true, false, false},   // Astra XT: 8 digits
        {"ITEMKOD", QStringLiteral("12345678901"), true, false, true},  // ACLAS: 10 digits
        {"ITEMKOD", QStringLiteral("12AB34"), true, true, true},
        {"PLUKODU", 999999, false, false, false},
        {"PLUKODU", 1000000, false, false, true},  // ACLAS: 6 digits
        {"TARE", 99.99, false, false, false},
        {"TARE", 100.5, true, false, true},  // four digits with the decimals
        {"SHELF_LIFE", 9999, false, false, false},
        {"SHELF_LIFE", 10000, true, false, false},
        {"POSBARKOD", 12345678901LL, true, true, false},
        // A name is cut to its field by the format itself: not a refusal.
        {"PLUISMI", QString(60, QLatin1Char('A')), false, false, false},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value.toString().toStdString());
        PluFields f = samplePluFields(1);
        setField(f, QLatin1String(c.field), c.value);
        const QString field = QLatin1String(c.field);
        EXPECT_EQ(plufit::refused(plufit::Family::AstraXT, f).contains(field), c.astra);
        EXPECT_EQ(plufit::refused(plufit::Family::AcBc4000, f).contains(field), c.acbc);
        EXPECT_EQ(plufit::refused(plufit::Family::AClas, f).contains(field), c.aclas);
    }
}
