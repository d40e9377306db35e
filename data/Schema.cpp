/*
 * Describes the database layout as tables, columns, keys and indexes, and turns it into Firebird
 * SQL text. buildTables and buildIndexes run once, on the first call of tables() and indexes(),
 * and fill function-local statics that every caller then shares. createTable renders one table and
 * can leave out late columns. createStatements uses it for a new database, and
 * olderLayoutStatements uses it for the layout before the late columns and the scale tables.
 * upgradeStatements wraps each table, each column that is not open and each index in an ifMissing
 * block that looks at the system tables first, so the list can run repeatedly.
 */
#include "data/Schema.h"

namespace schema {
namespace {

// These type texts go verbatim into CREATE TABLE and ALTER TABLE ADD statements; NUMERIC(18,4)
// keeps four digits after the point.
const char* kSmall = "SMALLINT";
const char* kInt = "INTEGER";
const char* kLarge = "BIGINT";
const char* kDec = "NUMERIC(18,4)";
const char* kFloat = "DOUBLE PRECISION";
const char* kDateTime = "TIMESTAMP";

// For example, text(60) gives VARCHAR(60).
QString text(int n) {
    return QStringLiteral("VARCHAR(%1)").arg(n);
}

// Column is filled in field order name, sqlType, required, late, open; col sets only required, so
// late and open stay false.
Column col(const QString& name, const QString& type, bool required = false) {
    return Column{name, type, required, false};
}
// A late column is never NOT NULL, which keeps a later ALTER TABLE ADD free of a required value.
Column late(const QString& name, const QString& type) {
    return Column{name, type, false, true};
}
// Open columns are created with a new table, but upgradeStatements never checks or adds them.
Column openCol(const QString& name, const QString& type) {
    return Column{name, type, false, false, true};
}

// Tables are pushed in the order createStatements emits them. Every column named in a primary key
// list here is also declared required, so each key column comes out NOT NULL.
std::vector<Table> buildTables() {
    std::vector<Table> t;

    // The late columns at the end are left out by olderLayoutStatements and are added by
    // upgradeStatements on an older database.
    t.push_back({"PLUTABLE",
                 {col("SUBENO", kInt, true),  // key column: NOT NULL
                  col("DEPKODU", kSmall, true),
                  col("PLUKODU", kInt, true),
                  col("PLUISMI", text(60)),
                  col("ITEMKOD", text(25)),
                  col("FIXWEIGHT", kDec),
                  col("TAREKODU", kSmall),
                  col("TARE", kDec),
                  col("SHELF_LIFE", kDec),
                  col("PRICE", kDec),
                  col("WEIGHT_MODE", kSmall),
                  col("ISHIDA_KIND", kSmall),
                  col("BERKEL_KIND", kSmall),
                  col("ARTICLETXT1", text(60)),
                  col("ARTICLETXT2", text(60)),
                  col("ARTICLETXT3", text(60)),
                  col("ARTICLEFNT1", kSmall),
                  col("ARTICLEFNT2", kSmall),
                  col("ARTICLEFNT3", kSmall),
                  col("SALESMES1", kSmall),
                  col("SALESMES2", kSmall),
                  col("LABELFORMAT", kSmall),
                  col("RECCHANGED", kSmall),
                  col("SELECTED", kSmall),
                  col("BARTYPE", kSmall),
                  col("POSCODE", kSmall),
                  col("POSFLAG", kSmall),
                  col("POSBARKOD", kLarge),
                  late("TARIHTIPI", kSmall),
                  late("FUTPLU_INT1", kSmall),
                  late("ALTLIMIT", kDec),
                  late("USTLIMIT", kDec),
                  late("KASAMIKTAR", kInt),
                  late("URUNMIKTAR", kInt),
                  late("ARATOPLAMKODU", kInt)},
                 {"SUBENO", "DEPKODU", "PLUKODU"}});

    t.push_back({"NETPARAM",
                 {col("SUBENO", kInt, true),
                  col("DEPKODU", kSmall, true),
                  col("GRUPKODU", kSmall, true),
                  col("MAKKODU", kSmall, true),
                  col("MAKTIPI", kSmall),
                  col("IP", text(25)),
                  col("PORT", kInt),
                  col("ISNO", kSmall),
                  col("HOSTNO", kSmall),
                  col("SLAVENO", kSmall),
                  col("TRANSNO", kSmall),
                  col("DATASEC", kSmall),
                  col("SCROLLKOD", kSmall),
                  col("KEYBOARD", kSmall),
                  col("PROTOKOL", text(25)),
                  col("DESCRIPTION", text(25)),
                  col("PROD_EPROM", kSmall),
                  col("FIAT_BOLEN", kSmall),
                  col("DATA_SWITCH", kSmall),
                  col("TIMEOUT", kSmall),
                  col("NOTWORK", kSmall),
                  col("NOTSEND", kSmall)},
                 {"SUBENO", "DEPKODU", "GRUPKODU", "MAKKODU"}});

    t.push_back({"PRESETDEFS",
                 {col("KEYDEPSUBE", kInt, true), col("GRUPKODU", kSmall, true),
                  col("MAKKODU", kSmall, true), col("KEYNUM", kSmall, true), col("MAKTIPI", kSmall),
                  col("KEYFUNC", kSmall), col("KEYCONT", kInt, true)},
                 {"KEYDEPSUBE", "GRUPKODU", "MAKKODU", "KEYNUM"}});

    t.push_back({"DELETEDPLU",
                 {col("PLUNO", text(25), true), col("DEPKOD", text(25)), col("SUBENO", kInt, true)},
                 {"SUBENO", "PLUNO"}});

    t.push_back(
        {"SUBETANIM",
         {col("SUBEKODU", kSmall, true), col("TANIMI", text(60)), late("SUBEIMPDOSYA", text(255))},
         {"SUBEKODU"}});

    t.push_back(
        {"DEPARTMAN",
         {col("DEPKODU", kSmall, true), col("DEPISMI", text(60)), col("ETIKETTIP", kSmall),
          col("BERKEL_TART", kSmall), col("BERKEL_ADET", kSmall), col("BERKEL_OZEL", kSmall),
          col("ISHIDA_TART", kSmall), col("ISHIDA_ADET", kSmall), col("ISHIDA_OZEL", kSmall)},
         {"DEPKODU"}});

    t.push_back({"MESAJLAR",
                 {col("TANIMI", text(25)), col("MESAJTIP", kSmall, true), col("KODU", kSmall, true),
                  col("MSGFONT", kSmall, true), col("MESAJ", text(800))},
                 {"MESAJTIP", "KODU"}});

    // An empty key list means createTable writes no constraint; the required columns are still NOT
    // NULL.
    t.push_back({"TRANSTABLE",
                 {col("TRNDATE", kDateTime, true), col("MAKNUM", kSmall, true),
                  col("PLUKODU", text(25), true), col("DEPKODU", kSmall), col("OPRKODU", kSmall),
                  col("TRNSET", kSmall), col("INFO", text(25)), col("WEIGHT", kDec),
                  col("QUANTITY", kDec), col("PRICE", kDec)},
                 {}});

    t.push_back({"BARFORMAT",
                 {col("KODNUM", kInt), col("BARTIP", text(10)), col("BARCINS", text(25)),
                  col("STARTDG", kSmall), col("STOPDG", kSmall)},
                 {}});
    t.push_back({"DARATAN", {col("KODU", kSmall), col("DARA", kFloat)}, {}});
    t.push_back({"TERFONTS", {col("KODU", kSmall), col("FONTTIPI", text(25))}, {}});
    t.push_back({"DEPBAGLA", {col("DEPKODU", kSmall), col("TRNDEPKODU", kSmall)}, {}});
    t.push_back({"OPERATORS",
                 {col("OPERKODU", kSmall), col("OPERISMI", text(60)), col("TRANSMODE", kSmall)},
                 {}});
    // Every SALES column is open: upgradeStatements creates the table only when it is missing, and
    // an existing SALES keeps whatever columns it has.
    t.push_back(
        {"SALES",
         {openCol("SALEDATE", kDateTime), openCol("MAKNUM", kSmall), openCol("PLUKODU", text(25)),
          openCol("WEIGHT", kDec), openCol("QUANTITY", kDec), openCol("PRICE", kDec)},
         {}});

    // Every attempt on every scale (a sending, a resend, keys, date, fonts, totals), kept for
    // [Status] KeepDays= days; times in UTC.
    t.push_back(
        {"SCALEHISTORY",
         {col("SUBENO", kInt, true), col("DEPKODU", kSmall, true), col("GRUPKODU", kSmall, true),
          col("MAKKODU", kSmall, true), col("ATTEMPTED", kDateTime, true),
          col("OPERATION", text(40)), col("RUNBY", text(20)), col("TOSEND", kInt),
          col("ACKED", kInt), col("RESULT", kSmall), col("ERRORTEXT", text(500))},
         {}});
    // The last state of each scale, kept beside the history so that the list of every scale
    // reads one row per scale however long the history grows.
    t.push_back(
        {"SCALESTATE",
         {col("SUBENO", kInt, true), col("DEPKODU", kSmall, true), col("GRUPKODU", kSmall, true),
          col("MAKKODU", kSmall, true), col("LASTATTEMPT", kDateTime),
          col("LASTSUCCESS", kDateTime), col("LASTRESULT", kSmall), col("LASTERROR", text(500)),
          col("LASTERRORAT", kDateTime)},
         {"SUBENO", "DEPKODU", "GRUPKODU", "MAKKODU"}});

    // The parameter row.
    std::vector<Column> v;
    // arg(i, 2, 10, '0') pads to two digits, so i = 3 gives START03 and i = 16 gives START16.
    for (int i = 1; i <= 16; ++i)
        v.push_back(col(QStringLiteral("START%1").arg(i, 2, 10, QChar('0')), kSmall));
    for (int i = 1; i <= 16; ++i)
        v.push_back(col(QStringLiteral("STOP%1").arg(i, 2, 10, QChar('0')), kSmall));
    const QStringList smallCols1 = {"TRANS_ETKIN", "TIME_INTV", "OTO_TRANS"};
    for (const auto& c : smallCols1) v.push_back(col(c, kSmall));
    v.push_back(col("IMPORTDOSYA", text(100)));
    // The braced list deduces as const char* elements; each converts to QString when passed to
    // col.
    for (const auto& c :
         {"ASCII_CONV", "PLU_REFRESH", "PLU_AUTO", "KEY_TYPE", "RAF_OMRU_SABIT", "DARA_SABIT"})
        v.push_back(col(c, kSmall));
    v.push_back(col("RAF_OMRU", kInt));
    v.push_back(col("DARA", kFloat));
    for (const auto& c :
         {"MESAJ1",        "MESAJ2",         "AVERY_FORMAT",  "AVERY_TARTILI", "AVERY_ADETLI",
          "ISHIDA_FORMAT", "ISHIDA_TARTILI", "ISHIDA_ADETLI", "DEP_KULLAN",    "DEP_SABIT",
          "PLU_AD2",       "PLU_AD3",        "SATMES1",       "SATMES2",       "URN_OMRU",
          "URN_DARA",      "URN_SABIT",      "RAP_ILK",       "RAP_SON",       "RAP_TUTAR",
          "TARTI_FLAG",    "ADET_FLAG",      "XTPLUPERSEC",   "XTONEORALL",    "XTETFORMAT",
          "VERSNO",        "SERVERMODE",     "MULTIFILEMODE", "OTO_GONDER",    "PLUGONTIPI",
          "DEPGONTIPI"})
        v.push_back(col(c, kSmall));
    v.push_back(col("IMPDELDOSYA", text(60)));
    for (const auto& c :
         {"OTORESEND", "OTORESENDTIME", "WORKYTL", "DIV100", "FIATCHANGE", "PLUFORDEPT",
          "PLUNAMEFONT", "XTPOSFLAGSBT", "XTPOSFLAG", "XTCNTPOSCODE", "XTWGTPOSCODE"})
        v.push_back(col(c, kSmall));
    v.push_back(col("XTPOSBARKOD", kLarge));
    v.push_back(col("ADETFLAGSTR", text(10)));
    v.push_back(col("XTTARBARKTIPI", kSmall));
    // From here to the end every VARPARAM column is late, so the older layout's VARPARAM ends at
    // XTTARBARKTIPI.
    for (const auto& c : {"FUT_INT1", "FUT_INT2", "DEFTARIHTIPI"}) v.push_back(late(c, kSmall));
    v.push_back(late("MAGADI", text(100)));
    v.push_back(late("MAGADRES", text(250)));
    for (const auto& c : {"MAGAZAFONT", "PLUFONT", "EXTRA1FONT", "EXTRA2FONT", "EXTRA3FONT",
                          "SUBEKULLAN_FL", "DEPKULLAN_FL"})
        v.push_back(late(c, kSmall));
    // These names are not padded: i = 3 gives UYDUTAN3, unlike START03.
    for (int i = 1; i <= 14; ++i) v.push_back(late(QStringLiteral("UYDUTAN%1").arg(i), kSmall));
    // VARPARAM has no key, so no constraint is written for it.
    t.push_back({"VARPARAM", v, {}});

    return t;
}

// With withLate false, late columns are skipped. For example, SUBETANIM becomes CREATE TABLE
// SUBETANIM (SUBEKODU SMALLINT NOT NULL, TANIMI VARCHAR(60), CONSTRAINT PK_SUBETANIM PRIMARY KEY
// (SUBEKODU)).
QString createTable(const Table& t, bool withLate) {
    QStringList parts;
    for (const auto& c : t.columns) {
        if (c.late && !withLate) continue;
        parts << QStringLiteral("%1 %2%3").arg(
            c.name, c.sqlType, c.required ? QStringLiteral(" NOT NULL") : QString());
    }
    // The key constraint follows the columns and is named PK_ plus the table name; key columns are
    // joined with ", ".
    if (!t.primaryKey.isEmpty())
        parts << QStringLiteral("CONSTRAINT PK_%1 PRIMARY KEY (%2)")
                     .arg(t.name, t.primaryKey.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, parts.join(QStringLiteral(", ")));
}

// Firebird has no "IF NOT EXISTS" for DDL: a block looks into the system tables first.
QString ifMissing(const QString& test, const QString& ddl) {
    // The DDL ends up inside a single-quoted literal of EXECUTE STATEMENT, so each quote in it is
    // doubled. The test text goes in unescaped; its names come from this file.
    QString escaped = ddl;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    // For example, test T and DDL D give EXECUTE BLOCK AS BEGIN IF (NOT EXISTS(T)) THEN EXECUTE
    // STATEMENT 'D'; END.
    return QStringLiteral(
               "EXECUTE BLOCK AS BEGIN IF (NOT EXISTS(%1)) THEN EXECUTE STATEMENT '%2'; END")
        .arg(test, escaped);
}

// SCALEHISTORY_SCALE is descending over the scale key plus ATTEMPTED; SCALEHISTORY_ATTEMPTED is
// ascending over ATTEMPTED alone.
std::vector<Index> buildIndexes() {
    return {
        {"SCALEHISTORY_SCALE",
         "SCALEHISTORY",
         {"SUBENO", "DEPKODU", "GRUPKODU", "MAKKODU", "ATTEMPTED"},
         true},
        {"SCALEHISTORY_ATTEMPTED", "SCALEHISTORY", {"ATTEMPTED"}, false},
    };
}

}  // namespace

// The list is built on the first call; every later call returns the same vector.
const std::vector<Index>& indexes() {
    static const std::vector<Index> all = buildIndexes();
    return all;
}

// For example, SCALEHISTORY_SCALE gives CREATE DESCENDING INDEX SCALEHISTORY_SCALE ON SCALEHISTORY
// (SUBENO, DEPKODU, GRUPKODU, MAKKODU, ATTEMPTED).
QString createIndexStatement(const Index& i) {
    return QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
        .arg(i.descending ? QStringLiteral("DESCENDING ") : QString(), i.name, i.table,
             i.columns.join(QStringLiteral(", ")));
}

// This is a linear search that ignores case. The pointer refers into this table's columns vector,
// and null comes back when no name matches.
const Column* Table::column(const QString& n) const {
    for (const auto& c : columns)
        if (c.name.compare(n, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

// Names come in declaration order, late and open columns included.
QStringList Table::columnNames() const {
    QStringList names;
    for (const auto& c : columns) names << c.name;
    return names;
}

// Built once; the static lives until the program ends, so pointers from table() and Table::column
// stay valid.
const std::vector<Table>& tables() {
    static const std::vector<Table> all = buildTables();
    return all;
}

// Ignores case, so "plutable" finds PLUTABLE; returns null for an unknown name.
const Table* table(const QString& name) {
    for (const auto& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// All tables come first and the indexes after, so each index's table already exists when it is
// created.
QStringList createStatements() {
    QStringList out;
    for (const auto& t : tables()) out << createTable(t, true);
    for (const auto& i : indexes()) out << createIndexStatement(i);
    return out;
}

// The name comparison here is case-sensitive; the remaining tables are rendered without their late
// columns.
QStringList olderLayoutStatements() {
    QStringList out;
    // The scales' history came after the first layout too.
    for (const auto& t : tables())
        if (t.name != QLatin1String("SCALEHISTORY") && t.name != QLatin1String("SCALESTATE"))
            out << createTable(t, false);
    return out;
}

// For each table, its existence test comes first, then one test-and-add per non-open column. On a
// table just created, each column test finds its column and does nothing. Required columns are
// added with NOT NULL too.
QStringList upgradeStatements() {
    QStringList out;
    for (const auto& t : tables()) {
        out << ifMissing(
            QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'")
                .arg(t.name),
            createTable(t, true));
        for (const auto& c : t.columns) {
            if (c.open) continue;
            out << ifMissing(QStringLiteral("SELECT 1 FROM RDB$RELATION_FIELDS WHERE "
                                            "RDB$RELATION_NAME = '%1' AND RDB$FIELD_NAME = '%2'")
                                 .arg(t.name, c.name),
                             QStringLiteral("ALTER TABLE %1 ADD %2 %3%4")
                                 .arg(t.name, c.name, c.sqlType,
                                      c.required ? QStringLiteral(" NOT NULL") : QString()));
        }
    }
    // Indexes come last, after every table they refer to has been made.
    for (const auto& i : indexes())
        out << ifMissing(
            QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = '%1'").arg(i.name),
            createIndexStatement(i));
    return out;
}

}  // namespace schema
