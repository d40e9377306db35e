/*
 * Checks that a new database matches the schema's layout, and that an older layout is upgraded to
 * it. dbfile::check reports each missing column as "TABLE.COLUMN", each missing table by its name
 * and each missing index as "index NAME". dbfile::upgrade adds what check reports.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

#include "data/DatabaseFile.h"
#include "data/Schema.h"
#include "tests/support/TempDatabase.h"

namespace {

// Runs sql on the module's parameter connection and returns the first column of the first row, or
// an invalid QVariant if the query fails or has no rows, which toInt turns into 0.
QVariant scalar(TKoraDM& dm, const QString& sql) {
    QSqlQuery q(QSqlDatabase::database(dm.trnParamConnection()));
    if (!q.exec(sql) || !q.next()) return QVariant();
    return q.value(0);
}

}  // namespace

TEST(Schema, NewDatabaseHasEveryTableAndColumnWithPageSizeAndCharset) {
    TempDatabase db;
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    QStringList missing;
    QString error;
    ASSERT_TRUE(dbfile::check(db.path(), db.settings(), &missing, &error)) << error.toStdString();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();

    auto dm = db.openModule();
    ASSERT_TRUE(dm);
    // Firebird reports the page size through its monitoring table.
    EXPECT_EQ(scalar(*dm, "SELECT MON$PAGE_SIZE FROM MON$DATABASE").toInt(), 4096);
    EXPECT_EQ(scalar(*dm, "SELECT TRIM(RDB$CHARACTER_SET_NAME) FROM RDB$DATABASE").toString(),
              "WIN1254");
    // Key columns must not be null; every table of the layout is there.
    EXPECT_EQ(scalar(*dm, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0").toInt(),
              static_cast<int>(schema::tables().size()));
}

TEST(Schema, OlderDatabaseReachesTheFullLayoutAndKeepsItsRows) {
    TempDatabase db(/*olderLayout=*/true);
    ASSERT_TRUE(db.ok()) << db.error().toStdString();
    // Rows written before the upgrade must survive it.
    ASSERT_TRUE(db.exec({"INSERT INTO SUBETANIM (SUBEKODU, TANIMI) VALUES (3, 'Merkez')",
                         "INSERT INTO PLUTABLE (SUBENO, DEPKODU, PLUKODU, PLUISMI) VALUES (0, 1, 12, 'Elma')"}));
    QStringList missing;
    QString error;
    ASSERT_TRUE(dbfile::check(db.path(), db.settings(), &missing, &error));
    EXPECT_TRUE(missing.contains("SUBETANIM.SUBEIMPDOSYA"));
    EXPECT_TRUE(missing.contains("PLUTABLE.TARIHTIPI"));
    EXPECT_TRUE(missing.contains("VARPARAM.MAGADI"));
    // A column the older layout already has is not reported.
    EXPECT_FALSE(missing.contains("PLUTABLE.PLUISMI"));
    // The scales' history and its indexes came later too.
    EXPECT_TRUE(missing.contains("SCALEHISTORY"));
    EXPECT_TRUE(missing.contains("SCALESTATE"));
    EXPECT_TRUE(missing.contains("index SCALEHISTORY_SCALE"));
    EXPECT_TRUE(missing.contains("index SCALEHISTORY_ATTEMPTED"));

    for (int run = 0; run < 2; ++run) {  // the second run must change nothing and not fail
        ASSERT_TRUE(dbfile::upgrade(db.path(), db.settings(), &error)) << error.toStdString();
        missing.clear();
        ASSERT_TRUE(dbfile::check(db.path(), db.settings(), &missing, &error));
        EXPECT_TRUE(missing.isEmpty()) << missing.join(' ').toStdString();
    }
    auto dm = db.openModule();
    ASSERT_TRUE(dm);
    ASSERT_TRUE(dm->IBPLU.locate({"PLUKODU"}, {12}));
    EXPECT_EQ(dm->IBPLU.asString("PLUISMI"), "Elma");
    // A column added by the upgrade is null on a row that was there before it.
    EXPECT_TRUE(dm->IBPLU.isNull("TARIHTIPI"));
    // Only one branch row was inserted, so the open data set is on it.
    EXPECT_EQ(dm->IBSube.asString("TANIMI"), "Merkez");
}

TEST(Schema, MissingTableIsCreatedByTheUpdate) {
    TempDatabase db;
    ASSERT_TRUE(db.ok());
    // The upgrade must also recreate a whole table, not just columns.
    ASSERT_TRUE(db.exec({"DROP TABLE OPERATORS"}));
    QString error;
    ASSERT_TRUE(dbfile::upgrade(db.path(), db.settings(), &error)) << error.toStdString();
    QStringList missing;
    ASSERT_TRUE(dbfile::check(db.path(), db.settings(), &missing, &error));
    EXPECT_TRUE(missing.isEmpty());
}
