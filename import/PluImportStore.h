#pragma once

#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <memory>
#include <utility>
#include <vector>

#include "import/ImportLine.h"
#include "import/ImportSettings.h"

// The rows an import writes, through statements prepared once per run on the connection of the
// module's read-write transaction. PLU rows are found by their primary key (SUBENO, DEPKODU,
// PLUKODU); DELETEDPLU rows by theirs (SUBENO, PLUNO).
class PluImportStore {
public:
    struct Key {
        int sube = 0;
        int dept = 0;
        qint64 plu = 0;
    };
    // The columns of an existing row the import reads back; QVariant keeps their nulls.
    struct Existing {
        QVariant weightMode;
        QVariant salesMes1;
        QVariant salesMes2;
        QVariant posBarkod;
        QString itemKod;
        qint64 price = 0;  // ten-thousandths, null as 0
        QString name;
    };
    // The values of a PLU row as the import stores them (decimals in ten-thousandths).
    struct Row {
        Key key;
        QString itemKod, name, text2, text3;
        qint64 price = 0, fixWeight = 0, shelfLife = 0, tare = 0;
        QVariant weightMode, posBarkod, salesMes1, salesMes2;
        int ishidaKind = 0, berkelKind = 1, tarihTipi = 4, posFlag = 0;
        int barType = 1, posCode = 0, futPlu = 0;
        int font1 = 3, font2 = 3, font3 = 3;
        int selected = 0;
    };

    explicit PluImportStore(const QString& connectionName);
    ~PluImportStore();

    void deleteBranch(int sube);  // every PLU of the branch
    void deleteAll();             // the whole table

    // Declares that the table holds no row of `sube` at this point of the transaction (it was
    // just emptied): from here on the rows of this run are known without asking the database.
    void assumeEmpty(int sube);

    bool find(const Key& k, Existing* out);
    // True when the row is known to be missing without asking the database (see assumeEmpty).
    bool knownMissing(const Key& k) const { return known(k) && !present_.contains(packed(k)); }
    // The line's values on an existing row in one statement: what depends on the row (counted or
    // not, a null sales message) is decided from its stored values. False when there is no such
    // row. The line's field 16 must have been read.
    bool updateInPlace(const Key& k, const ImportArticle& a, const ImportSettings& s, int selected);
    // In a table known to be empty for the branch, new rows are collected and written a few
    // at a time; every other statement writes them first. A row that fails is reported with the
    // line it came from (ImportError of kind Database); the rows before it are written.
    void insert(const Row& r);
    // A PLU of a line that may exist: updated in place when it does (as updateInPlace), else
    // inserted as `asNew`. Collected and written a few at a time, like insert.
    void upsert(const Row& asNew, const ImportArticle& a, const ImportSettings& s);
    void flush();
    // Off: every row is written at once, each by its own statement (the same result, slower).
    void setBatching(bool on) { batching_ = on; }
    // The line the next rows come from.
    void setLine(int line) { line_ = line; }
    void update(const Row& r);
    // The short update of PLU_REFRESH 2.
    void updateNameBarcodePrice(const Key& k, const QString& itemKod, qint64 price,
                                const QString& name, int selected);
    void deletePlu(const Key& k);

    // What the run wrote, for its summary: PLU rows removed (a rebuild's, a branch's and the
    // deletion lines'), and article rows handed over to be written (inserted or updated).
    int deletedRows() const { return deleted_; }
    int writtenRows() const { return written_; }

    bool deletedListed(int sube, const QString& pluNo);
    void addDeleted(int sube, const QString& pluNo);

private:
    QSqlQuery& prepared(std::unique_ptr<QSqlQuery>& q, const char* sql);
    void exec(QSqlQuery& q);
    static qint64 packed(const Key& k) { return (qint64(quint16(k.dept)) << 32) | quint32(k.plu); }
    bool known(const Key& k) const { return emptyKnown_ && k.sube == emptySube_; }

    // The columns PLUISMI to FUTPLU_INT1, in the order both the insert and the update name
    // them; gives the next parameter index.
    static int bindFields(QSqlQuery& q, int first, const Row& r);
    void bindInsert(QSqlQuery& q, int first, const Row& r);
    void insertNow(const Row& r);
    bool updateInPlaceNow(const Key& k, const ImportArticle& a, const ImportSettings& s,
                          int selected);
    void flushUpserts();

    struct Upsert {
        Row row;
        ImportArticle article;
        int line;
    };
    std::vector<Upsert> upserts_;
    const ImportSettings* settings_ = nullptr;
    std::unique_ptr<QSqlQuery> upsertBatch_;

    QString connection_;
    int line_ = 0;
    bool batching_ = true;
    std::vector<std::pair<Row, int>> pending_;  // rows and their lines
    std::unique_ptr<QSqlQuery> batch_;
    std::unique_ptr<QSqlQuery> find_, inPlace_, insert_, update_, short_, delete_, delFind_,
        delAdd_;
    bool emptyKnown_ = false;
    int emptySube_ = 0;
    QSet<qint64> present_;
    int deleted_ = 0;
    int written_ = 0;
};
