#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

#include "data/FieldRules.h"
#include "transfer/AstraXTRecords.h"

class TKoraDM;

// The rules of the PLU editor over the PLU data set of the data module: the message pick lists,
// the six pick lists that are copies of columns of the current row, save, delete with its
// record of the deleted PLU, the sale type defaults, the key check and the length checks. The
// window only wires its controls to these.
class PluEditorCore {
public:
    explicit PluEditorCore(TKoraDM& dm);

    // Positions of the six unbound pick lists (the position is the stored number).
    struct Picks {
        int mes1 = 0;     // ComboMes1: SALESMES1
        int mes2 = 0;     // ComboMes2: SALESMES2
        int xt = 0;       // ComboXTEtFormat: POSCODE
        int aclas = 0;    // ComboACLASEtFormat: FUTPLU_INT1
        int barType = 0;  // CmbBarkodTipi: BARTYPE
        int tarih = 0;    // CmbTarTipi: TARIHTIPI
        bool operator==(const Picks& o) const {
            return mes1 == o.mes1 && mes2 == o.mes2 && xt == o.xt && aclas == o.aclas &&
                   barType == o.barType && tarih == o.tarih;
        }
    };

    // Message lists: "0) Yok ", then message k at position k, fillers "k) " between.
    bool messagesStale() const { return stale_; }
    void markMessagesStale() { stale_ = true; }
    void rebuildMessageLists();  // throws DbError
    const QStringList& mes1() const { return mes1_; }
    const QStringList& mes2() const { return mes2_; }
    static void addMessage(QStringList& mes1, QStringList& mes2, int tip, int kodu,
                           const QString& text);

    // The pick lists from the current row; remembers the row's key for the key check.
    Picks load();
    // After add, delete, previous and next: an ACLAS structure 0 gets the default of the sale
    // type and the row goes into edit state. True when it did.
    bool fillAclasDefault(Picks& p);
    // Save (only in edit or insert state): RECCHANGED 1, the pick lists, post, commit. Refuses a
    // row that breaks a key: returns its message and leaves the row as it is. A database fault
    // (another program holds the row) throws DbError and leaves the user's values in the row.
    QString save(const Picks& p);
    // Posts and commits a pending edit as it is (a move or the question on leaving the editor),
    // with the same key check as save.
    QString postPending();
    // Whether the current row, if posted, would break a key: the message to show, or empty.
    QString keyProblem() const;
    // What keeps the current row from being stored: a value its field refuses (an empty price),
    // a value some network scale of its branch could not carry as stored (naming those scales
    // and fields), or a broken key. The message to show, or empty.
    QString rowProblem() const;
    // Every pick-list change writes the six positions as they are.
    void picksChanged(const Picks& p);
    // Sale type change: the XT and ACLAS structures of the type, shown in `p`.
    void saleTypeChanged(int weightMode, Picks& p);
    // Delete steps after the question: false when the table was empty (the message shown by
    // the caller). Records the PLU in DELETEDPLU once per branch; the row and its record are
    // committed together. The row after the deleted one becomes the current row.
    bool deleteCurrent();

    enum class Field { Price, ShelfLife, PosBarkod, PosFlag };
    // The error text of a text the field refuses, or empty.
    static QString lengthError(Field f, const QString& text);
    // The rule of the value typed into the editor of a column.
    static fieldrules::Field ruleOf(const QString& column);
    // The scales of `subeno` (enabled machines of the network families) that could not carry the
    // row in `fields` as stored, each with the fields it refuses; empty when all can.
    QString scaleProblem(const PluFields& fields, int subeno) const;

private:
    struct Scale {
        int type;
        QString ip, description;
    };
    // The enabled scales of `subeno` as the editing transaction sees them. Kept while the
    // transaction and the branch stay the same and no window holds unsaved work: the snapshot
    // shows the same rows then, so a save after a move onto a row need not read them again.
    const QVector<Scale>& scalesOf(int subeno) const;
    Picks readPicks();
    void ensureEditing();
    // Posts the row being edited in a transaction of its own (after `beforePost` wrote what
    // every save writes) and stands on it again.
    void commitRow(const std::function<void()>& beforePost = {});
    bool locateKey(const QVariantList& key);
    void locateAtOrAfter(const QVariantList& key);
    TKoraDM& dm_;
    bool stale_ = true;
    QStringList mes1_, mes2_;
    bool haveKey_ = false;
    QVariantList key_;
    mutable QVector<Scale> scales_;
    mutable bool scalesKept_ = false;
    mutable int scalesBranch_ = 0;
    mutable quint64 scalesGeneration_ = 0;
};
