#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "data/Cp1254.h"
#include "data/DbError.h"
#include "data/Filter.h"
#include "tests/support/TempDatabase.h"

namespace {

void addPlu(DataSet& plu, int sube, int dep, int kod, const QString& name) {
    plu.append();
    plu.setValue("SUBENO", sube);
    plu.setValue("DEPKODU", dep);
    plu.setValue("PLUKODU", kod);
    plu.setValue("PLUISMI", name);
    plu.post();
}

class DataSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        dm = db.openModule();
        ASSERT_TRUE(dm) << db.error().toStdString();
    }
    TempDatabase db;
    std::unique_ptr<TKoraDM> dm;
};

}  // namespace

TEST_F(DataSetTest, WalksRowsInKeyOrderAfterCommit) {
    addPlu(dm->IBPLU, 2, 1, 5, "e");
    addPlu(dm->IBPLU, 0, 2, 1, "b");
    addPlu(dm->IBPLU, 0, 1, 9, "a");
    dm->commit();
    QStringList seen;
    for (dm->IBPLU.first(); !dm->IBPLU.eof(); dm->IBPLU.next())
        seen << dm->IBPLU.asString("PLUISMI");
    EXPECT_EQ(seen, QStringList({"a", "b", "e"}));
    EXPECT_EQ(dm->IBPLU.recordCount(), 3);
}

// Locating by the whole key reads from the row on instead of walking from the first row; the
// cursor must then behave as after a walk: the same rows onwards, back, first, its number.
TEST_F(DataSetTest, LocatingByTheWholeKeyMovesAsAWalkWould) {
    QList<QVariantList> keys;
    for (int s : {0, 1})
        for (int d : {1, 2})
            for (int p = 1; p <= 3 + s + d; ++p) keys << QVariantList{s, d, p};
    for (const auto& k : keys)
        addPlu(dm->IBPLU, k[0].toInt(), k[1].toInt(), k[2].toInt(),
               QString("%1/%2/%3").arg(k[0].toInt()).arg(k[1].toInt()).arg(k[2].toInt()));
    dm->commit();
    DataSet& plu = dm->IBPLU;
    const QStringList key{"SUBENO", "DEPKODU", "PLUKODU"};
    auto name = [](const QVariantList& k) {
        return QString("%1/%2/%3").arg(k[0].toInt()).arg(k[1].toInt()).arg(k[2].toInt());
    };
    for (const QString& filter : {QString(), QString("DEPKODU = 2")}) {
        plu.setFilter(filter);
        plu.setFiltered(!filter.isEmpty());
        QStringList order;
        for (plu.first(); !plu.eof(); plu.next()) order << plu.asString("PLUISMI");
        for (int i = 0; i < order.size(); ++i) {
            const QVariantList k{order[i].section('/', 0, 0).toInt(),
                                 order[i].section('/', 1, 1).toInt(),
                                 order[i].section('/', 2, 2).toInt()};
            plu.refresh();  // a cursor that was not read whole
            ASSERT_TRUE(plu.locate(key, k)) << name(k).toStdString();
            EXPECT_EQ(plu.asString("PLUISMI"), order[i]);
            QStringList rest;
            for (; !plu.eof(); plu.next()) rest << plu.asString("PLUISMI");
            EXPECT_EQ(rest, order.mid(i)) << filter.toStdString() << " " << i;

            plu.refresh();
            ASSERT_TRUE(plu.locate(key, k));
            EXPECT_EQ(plu.recNo(), i);
            EXPECT_EQ(plu.asString("PLUISMI"), order[i]);

            plu.refresh();
            ASSERT_TRUE(plu.locate(key, k));
            plu.prior();
            EXPECT_EQ(plu.asString("PLUISMI"), order[std::max(i - 1, 0)]);
            EXPECT_EQ(plu.recNo(), std::max(i - 1, 0));
            EXPECT_EQ(plu.bof(), i == 0);

            plu.refresh();
            ASSERT_TRUE(plu.locate(key, k));
            plu.first();
            EXPECT_EQ(plu.asString("PLUISMI"), order[0]);
        }
        // A key that is not there, or not in the selection: the cursor stays where it was.
        plu.refresh();
        plu.next();
        const QString here = plu.asString("PLUISMI");
        EXPECT_FALSE(plu.locate(key, {0, 1, 99}));
        EXPECT_FALSE(plu.locate(key, {9, 9, 9}));
        if (!filter.isEmpty()) {
            EXPECT_FALSE(plu.locate(key, {0, 1, 1}));
        }
        EXPECT_EQ(plu.asString("PLUISMI"), here);
        plu.next();
        EXPECT_EQ(plu.asString("PLUISMI"), order.value(2));
    }
    plu.setFiltered(false);
}

TEST_F(DataSetTest, SamePluNumberInSeveralDepartmentsAndBranches) {
    addPlu(dm->IBPLU, 0, 1, 12, "dep1");
    addPlu(dm->IBPLU, 0, 2, 12, "dep2");
    addPlu(dm->IBPLU, 7, 1, 12, "branch7");
    dm->commit();
    dm->IBPLU.setFilter("PLUKODU = 12");
    dm->IBPLU.setFiltered(true);
    EXPECT_EQ(dm->IBPLU.recordCount(), 3);
    // Looked up by number alone: the first row in the data set's order.
    dm->IBPLU.setFiltered(false);
    ASSERT_TRUE(dm->IBPLU.locate({"PLUKODU"}, {12}));
    EXPECT_EQ(dm->IBPLU.asString("PLUISMI"), "dep1");
    // A second row with the same whole key is refused.
    EXPECT_THROW(addPlu(dm->IBPLU, 0, 1, 12, "again"), DbError);
}

TEST_F(DataSetTest, FilterTextIsParsedAndValuesAreBound) {
    addPlu(dm->IBPLU, 0, 1, 1, "O'Neil");
    addPlu(dm->IBPLU, 0, 1, 2, "x");
    dm->IBPLU.setFilter("PLUISMI = 'O''Neil' AND SUBENO = 0");
    dm->IBPLU.setFiltered(true);
    ASSERT_EQ(dm->IBPLU.recordCount(), 1);
    EXPECT_EQ(dm->IBPLU.asInt("PLUKODU"), 1);

    // Anything but conditions on known columns is refused, never run.
    for (const char* bad :
         {"PLUKODU = 1; DELETE FROM PLUTABLE", "PLUKODU = 1 OR 1 = 1", "NOSUCH = 1",
          "PLUISMI = 'open", "PLUKODU = (SELECT 1 FROM RDB$DATABASE)"}) {
        EXPECT_THROW(dm->IBPLU.setFilter(bad), DbError) << bad;
    }
    dm->IBPLU.setFiltered(false);
    dm->IBPLU.setFilter("");
    EXPECT_EQ(dm->IBPLU.recordCount(), 2);
}

TEST(Filter, ParsesConditions) {
    const QStringList cols = {"PLUNO", "SUBENO", "X"};
    auto f = parseFilter("PLUNO = '12' AND SUBENO = 3 and X IS NULL", cols);
    ASSERT_TRUE(f.ok()) << f.error.toStdString();
    ASSERT_EQ(f.conditions.size(), 3u);
    EXPECT_EQ(f.conditions[0].value.toString(), "12");
    EXPECT_EQ(f.conditions[1].op, "=");
    EXPECT_EQ(f.conditions[1].value.toInt(), 3);
    EXPECT_EQ(f.conditions[2].op, "IS NULL");
    EXPECT_TRUE(parseFilter("SUBENO >= -2 AND SUBENO <> 5", cols).ok());
    EXPECT_FALSE(parseFilter("SUBENO = 3 AND", cols).ok());
}

TEST_F(DataSetTest, EditDeleteAndCancel) {
    addPlu(dm->IBPLU, 0, 1, 1, "one");
    addPlu(dm->IBPLU, 0, 1, 2, "two");
    ASSERT_TRUE(dm->IBPLU.locate({"PLUKODU"}, {1}));
    dm->IBPLU.edit();
    dm->IBPLU.setValue("PLUISMI", "bir");
    dm->IBPLU.cancel();
    EXPECT_EQ(dm->IBPLU.asString("PLUISMI"), "one");
    dm->IBPLU.edit();
    dm->IBPLU.setValue("PLUISMI", "bir");
    dm->IBPLU.setValue("PLUKODU", 10);  // a key column may change too
    dm->IBPLU.post();
    dm->IBPLU.refresh();
    ASSERT_TRUE(dm->IBPLU.locate({"PLUKODU"}, {10}));
    EXPECT_EQ(dm->IBPLU.asString("PLUISMI"), "bir");
    ASSERT_TRUE(dm->IBPLU.locate({"PLUKODU"}, {2}));
    dm->IBPLU.remove();
    dm->IBPLU.refresh();
    EXPECT_EQ(dm->IBPLU.recordCount(), 1);
    EXPECT_FALSE(dm->IBPLU.locate({"PLUKODU"}, {2}));
}

TEST_F(DataSetTest, RowsOfATableWithoutKeyAreChangedOneAtATime) {
    // Two identical totals rows: editing or deleting one leaves the other.
    for (int i = 0; i < 2; ++i) {
        dm->IBTrans.append();
        dm->IBTrans.setValue("TRNDATE", QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        dm->IBTrans.setValue("MAKNUM", 1);
        dm->IBTrans.setValue("PLUKODU", "123");
        dm->IBTrans.setValue("WEIGHT", 1.5);
        dm->IBTrans.post();
    }
    dm->IBTrans.first();
    dm->IBTrans.edit();
    dm->IBTrans.setValue("WEIGHT", 4.0);
    dm->IBTrans.post();
    dm->IBTrans.refresh();
    double sum = 0;
    for (dm->IBTrans.first(); !dm->IBTrans.eof(); dm->IBTrans.next())
        sum += dm->IBTrans.asFloat("WEIGHT");
    EXPECT_DOUBLE_EQ(sum, 5.5);
    dm->IBTrans.first();
    dm->IBTrans.remove();
    dm->IBTrans.refresh();
    EXPECT_EQ(dm->IBTrans.recordCount(), 1);
}

TEST_F(DataSetTest, TurkishTextIsStoredAsWindows1254) {
    const QString name = QStringLiteral("Şeftali ĞÜŞİÖÇ ğüşıöç");
    addPlu(dm->IBPLU, 0, 1, 1, name);
    dm->commit();
    ASSERT_TRUE(dm->IBPLU.locate({"PLUKODU"}, {1}));
    EXPECT_EQ(dm->IBPLU.asString("PLUISMI"), name);
    // The stored bytes, one by one, are the code page's.
    const QByteArray expected = cp1254::encode(name);
    QSqlQuery q(QSqlDatabase::database(dm->trnParamConnection()));
    ASSERT_TRUE(q.exec("SELECT OCTET_LENGTH(PLUISMI) FROM PLUTABLE"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), expected.size());
    QByteArray stored;
    for (int i = 1; i <= expected.size(); ++i) {
        ASSERT_TRUE(q.exec(
            QString("SELECT ASCII_VAL(SUBSTRING(PLUISMI FROM %1 FOR 1)) FROM PLUTABLE").arg(i)));
        ASSERT_TRUE(q.next());
        stored.append(static_cast<char>(q.value(0).toInt()));
    }
    EXPECT_EQ(stored, expected);
}

TEST_F(DataSetTest, EmptyDataSetReadsNullsAndEditAppends) {
    DataSet& sube = dm->IBSube;
    EXPECT_TRUE(sube.isEmpty());
    EXPECT_TRUE(sube.eof());
    EXPECT_TRUE(sube.isNull("TANIMI"));
    EXPECT_EQ(sube.asInt("SUBEKODU"), 0);
    EXPECT_EQ(sube.asString("TANIMI"), "");
    EXPECT_THROW(sube.value("NOSUCH"), DbError);
    sube.edit();
    EXPECT_EQ(sube.state(), DataSet::State::Insert);
    sube.setValue("SUBEKODU", 1);
    sube.post();
    EXPECT_EQ(sube.recordCount(), 1);
}

TEST_F(DataSetTest, WalkingForwardThenBackOrEditingKeepsTheRightRow) {
    for (int i = 1; i <= 50; ++i) addPlu(dm->IBPLU, 0, 1, i, QString("p%1").arg(i));
    dm->commit();  // the data set now reads the rows afresh, as a walk would
    DataSet& plu = dm->IBPLU;
    for (int i = 0; i < 20; ++i) plu.next();
    EXPECT_EQ(plu.asInt("PLUKODU"), 21);
    plu.prior();
    EXPECT_EQ(plu.asInt("PLUKODU"), 20);
    plu.next();
    plu.next();
    EXPECT_EQ(plu.asInt("PLUKODU"), 22);
    // A failed look-up leaves the cursor where it was.
    EXPECT_FALSE(plu.locate({"PLUKODU"}, {999}));
    EXPECT_EQ(plu.asInt("PLUKODU"), 22);

    dm->commit();
    for (int i = 0; i < 30; ++i) plu.next();
    EXPECT_EQ(plu.asInt("PLUKODU"), 31);
    plu.edit();  // the rows behind the cursor are read again; the edit lands on row 31
    plu.setValue("PLUISMI", "otuz bir");
    plu.post();
    plu.first();
    EXPECT_EQ(plu.asInt("PLUKODU"), 1);
    ASSERT_TRUE(plu.locate({"PLUISMI"}, {"otuz bir"}));
    EXPECT_EQ(plu.asInt("PLUKODU"), 31);
    plu.last();
    EXPECT_EQ(plu.asInt("PLUKODU"), 50);
    plu.next();
    EXPECT_TRUE(plu.eof());
    EXPECT_EQ(plu.asInt("PLUKODU"), 50);
    EXPECT_EQ(plu.recordCount(), 50);

    dm->commit();
    int n = 0;
    for (plu.first(); !plu.eof(); plu.next()) ++n;
    EXPECT_EQ(n, 50);
    for (plu.first(); !plu.eof(); plu.next()) ++n;  // a second walk starts over
    EXPECT_EQ(n, 100);
}

TEST_F(DataSetTest, IntegersThatDoNotFitAreRefusedNotWrapped) {
    DataSet& plu = dm->IBPLU;
    plu.append();
    plu.setValue("SUBENO", 0);
    plu.setValue("PLUKODU", 1);
    EXPECT_THROW(plu.setValue("DEPKODU", 70000), DbError);         // SMALLINT
    EXPECT_THROW(plu.setValue("PLUKODU", 5000000000LL), DbError);  // INTEGER
    plu.setValue("DEPKODU", 32767);
    plu.setValue("POSBARKOD", 5000000000LL);  // BIGINT takes it
    plu.post();
    dm->commit();
    ASSERT_TRUE(plu.locate({"PLUKODU"}, {1}));
    EXPECT_EQ(plu.asInt("DEPKODU"), 32767);
    EXPECT_EQ(plu.asLargeInt("POSBARKOD"), 5000000000LL);
}

// An edit in the middle of a walk reads nothing ahead of the post; afterwards the walk goes on
// with the rows after the changed one, each once, also when the edit moved it in the key order.
// After a save the cursor is put back on the saved row without reading it (placeOn): the rows
// around it, its number and the first row are then as after a walk.
TEST_F(DataSetTest, AnEditOrASavedRowKeepsTheWalkInOrder) {
    DataSet& plu = dm->IBPLU;
    for (int sube : {0, 1})
        for (int dep : {1, 2})
            for (int kod = 1; kod <= 4; ++kod)
                addPlu(plu, sube, dep, kod, QString("%1/%2/%3").arg(sube).arg(dep).arg(kod));
    dm->commit();
    struct Case {
        const char* filter;
        int at;            // the row edited, in the selection's order
        QVariant kod;      // its new PLUKODU (null: the name only)
        QStringList rest;  // the names from the edited row on, after the post
        int number;        // recNo() of the edited row afterwards
    };
    const Case cases[] = {
        {"",
         2,
         QVariant(),
         {"e", "0/1/4", "0/2/1", "0/2/2", "0/2/3", "0/2/4", "1/1/1", "1/1/2", "1/1/3", "1/1/4",
          "1/2/1", "1/2/2", "1/2/3", "1/2/4"},
         2},
        {"",
         0,
         QVariant(),
         {"e", "0/1/2", "0/1/3", "0/1/4", "0/2/1", "0/2/2", "0/2/3", "0/2/4", "1/1/1", "1/1/2",
          "1/1/3", "1/1/4", "1/2/1", "1/2/2", "1/2/3", "1/2/4"},
         0},
        {"DEPKODU = 1", 2, QVariant(), {"e", "0/1/4", "1/1/1", "1/1/2", "1/1/3", "1/1/4"}, 2},
        {"DEPKODU = 1", 2, 9, {"e", "1/1/1", "1/1/2", "1/1/3", "1/1/4"}, 3},
        {"DEPKODU = 1", 6, 0, {"e", "1/1/1", "1/1/2", "1/1/4"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " row " + std::to_string(c.at));
        plu.setFilter(c.filter);
        plu.setFiltered(*c.filter != 0);
        plu.first();
        for (int i = 0; i < c.at; ++i) plu.next();
        const QVariantList old = {plu.value("SUBENO"), plu.value("DEPKODU"), plu.value("PLUKODU")};
        plu.edit();
        plu.setValue("PLUISMI", "e");
        if (!c.kod.isNull()) plu.setValue("PLUKODU", c.kod);
        plu.post();
        EXPECT_EQ(plu.asString("PLUISMI"), "e");
        EXPECT_EQ(plu.recNo(), c.number);
        QStringList rest;
        for (; !plu.eof(); plu.next()) rest << plu.asString("PLUISMI");
        EXPECT_EQ(rest, c.rest);
        dm->rollback();
        plu.setFiltered(false);
        plu.first();
        ASSERT_TRUE(plu.locate({"SUBENO", "DEPKODU", "PLUKODU"}, old));
        EXPECT_EQ(plu.asString("PLUISMI"),
                  QString("%1/%2/%3").arg(old[0].toInt()).arg(old[1].toInt()).arg(old[2].toInt()));
    }
    // A saved row placed back after the commit.
    const QStringList all = {"0/1/1", "0/1/2", "0/1/3", "0/1/4", "0/2/1", "0/2/2",
                             "0/2/3", "0/2/4", "1/1/1", "1/1/2", "1/1/3", "1/1/4",
                             "1/2/1", "1/2/2", "1/2/3", "1/2/4"};
    for (int at : {0, 5, 15}) {
        SCOPED_TRACE("placed on row " + std::to_string(at));
        plu.first();
        for (int i = 0; i < at; ++i) plu.next();
        const QVector<QVariant> row = plu.currentRow();
        dm->commit();
        ASSERT_TRUE(plu.placeOn(row));
        EXPECT_EQ(plu.asString("PLUISMI"), all[at]);
        QStringList rest;
        for (; !plu.eof(); plu.next()) rest << plu.asString("PLUISMI");
        EXPECT_EQ(rest, all.mid(at));
        dm->commit();
        ASSERT_TRUE(plu.placeOn(row));
        EXPECT_EQ(plu.recNo(), at);
        dm->commit();
        ASSERT_TRUE(plu.placeOn(row));
        plu.prior();
        EXPECT_EQ(plu.asString("PLUISMI"), all[std::max(at - 1, 0)]);
        EXPECT_EQ(plu.bof(), at == 0);
        dm->commit();
        ASSERT_TRUE(plu.placeOn(row));
        plu.first();
        EXPECT_EQ(plu.asString("PLUISMI"), all[0]);
    }
    // Filtered: the saved row may not be in the selection, so it is looked up instead.
    plu.setFilter("DEPKODU = 1");
    plu.setFiltered(true);
    EXPECT_FALSE(plu.placeOn(plu.currentRow()));
}
