// A row the database refuses reaches a person in Turkish, with the field named: a key already
// used, a required value left empty, a character Windows-1254 cannot hold, a text too long. The
// refusals are the real database's, through the data sets every window posts with.
#include <gtest/gtest.h>

#include <functional>

#include "data/DbError.h"
#include "data/DbRefusal.h"
#include "tests/support/TempDatabase.h"

namespace {

class DbRefusalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        dm = db.openModule();
        ASSERT_TRUE(dm) << db.error().toStdString();
    }
    // The message of the refusal when `write` fills a new row of `ds` and posts it.
    QString refusal(DataSet& ds, const std::function<void(DataSet&)>& write) {
        ds.append();
        write(ds);
        try {
            ds.post();
        } catch (const DbError& e) {
            ds.cancel();
            return e.message();
        }
        return QStringLiteral("<stored>");
    }
    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
};

}  // namespace

TEST_F(DbRefusalTest, KeyNullTransliterationAndLengthAreToldNamingTheField) {
    DataSet& sube = dm->IBSube;
    ASSERT_EQ(refusal(sube,
                      [](DataSet& d) {
                          d.setValue("SUBEKODU", 3);
                          d.setValue("TANIMI", "Üç");
                      }),
              "<stored>");
    EXPECT_EQ(refusal(sube,
                      [](DataSet& d) {
                          d.setValue("SUBEKODU", 3);
                          d.setValue("TANIMI", "Yine üç");
                      }),
              "Şube kodu 3 Şube tanımları içinde zaten kayıtlı !\rLütfen başka bir değer girin; "
              "kayıt edilmedi.");
    EXPECT_EQ(refusal(sube, [](DataSet& d) { d.setValue("TANIMI", "Kodsuz"); }),
              "Şube kodu boş bırakılamaz !\rKayıt edilmedi.");
    EXPECT_EQ(refusal(dm->IBTblDefs,
                      [](DataSet& d) {
                          d.setValue("SUBENO", 0);
                          d.setValue("DEPKODU", 0);
                          d.setValue("GRUPKODU", 0);
                          d.setValue("MAKKODU", 1);
                          d.setValue("DESCRIPTION", QStringLiteral("Reyon λ"));
                      }),
              "Terazi tanımı alanındaki 'λ' karakteri Türkçe (Windows-1254) kod sayfasında yok, "
              "kaydedilemez !\rLütfen bu karakteri çıkarın veya değiştirin.");
    EXPECT_EQ(refusal(sube,
                      [](DataSet& d) {
                          d.setValue("SUBEKODU", 4);
                          d.setValue("TANIMI", QString(61, QLatin1Char('x')));
                      }),
              "Tanımı en fazla 60 karakter olabilir !\rKayıt edilmedi.");
}

TEST(DbRefusal, AnUnknownRefusalKeepsTheDatabaseWordsBehindATurkishLead) {
    EXPECT_EQ(dbrefusal::describe("deadlock", "PLUTABLE", {}),
              "PLU tablosu kaydedilemedi: deadlock");
    EXPECT_FALSE(dbrefusal::known("deadlock"));
}
