#pragma once

#include <QString>
#include <QVector>
#include <functional>

#include "data/MachineTypes.h"
#include "workbook/Cell.h"

class DataSet;
class TKoraDM;

// The key layouts (PLU presets) of the scale families as stored in PRESETDEFS: which editor a
// machine type gets, its keyboard, loading and saving one key table, and the workbook of a layout.
namespace keys {

// The layout a machine type's key editor shows (machinetypes::MachineType::keys).
using Family = machinetypes::KeyLayout;

struct FamilyInfo {
    Family family;
    const char* editor;  // class name of the editor window
    QString caption;
    int keyCount;          // key slots 1..keyCount
    bool tables;           // key tables 0-14 chosen in the editor
    bool numberField;      // EdtPLUKodu
    bool askDeleteAll;     // "Bütün tanımları sil" asks first
    QString templateName;  // workbook template in the comms folder
    QString resultName;    // workbook written there
};

const FamilyInfo& info(Family f);
// The editor of a machine type; false for a type without one.
bool familyForType(int makTipi, Family* f);

// The keyboard: one vector of key numbers per tile row.
QVector<QVector<int>> tileRows(Family f);

// "Sıfır" .. "On dört"; empty outside 0-14.
QString tableWord(int table);

struct Plu {
    bool found = false;
    QString name;
};
// The name of the first PLUTABLE row with this number, in the order of the PLU list.
Plu lookupPlu(TKoraDM& dm, int plu);

QString tileCaption(Family f, int key, int plu, const Plu& p);
QString emptyCaption(Family f, int key);

// The text of a key in the workbook.
QString workbookText(int plu, const Plu& p);
// The cells of the workbook of a layout (row and column from 0); keySlots[k] is key k, keySlots[0]
// unused.
QVector<workbook::Cell> workbookCells(Family f, const QVector<int>& keySlots,
                                      const std::function<Plu(int)>& lookup);
// Fills the family's template from the comms folder, or writes a new workbook without one, as the
// family's result name with .xlsx in the comms folder. *written is the file's path.
bool writeWorkbook(Family f, const QVector<int>& keySlots, const std::function<Plu(int)>& lookup,
                   const QString& commsFolder, QString* written, QString* error);

// One key table of one scale, as the editor holds it.
class KeyLayout {
public:
    KeyLayout(TKoraDM& dm, Family f, int group, int machine, int makTipi);

    Family family() const { return family_; }
    int slotCount() const { return info(family_).keyCount; }
    int table() const { return table_; }
    // Reads the keys of a table (always 0 where the family has no tables). Throws DbError.
    void load(int table);
    // Writes the current table: changed rows updated, new non-empty keys inserted, emptied keys
    // kept with KEYCONT 0; then commits (asking first when other windows hold posted edits).
    // A failure takes back what this call wrote and throws DbError.
    void save();

    int slot(int key) const { return key >= 1 && key < slots_.size() ? slots_[key] : 0; }
    void setSlot(int key, int plu);
    const QVector<int>& keySlots() const { return slots_; }
    // The last non-empty key after loading; 0 when none.
    int lastLoadedKey() const { return loaded_.isEmpty() ? 0 : loaded_.last(); }
    // The non-empty keys in the order loading met them.
    const QVector<int>& loadedKeys() const { return loaded_; }

private:
    bool taken(const DataSet& ds) const;
    void writeSlots();

    TKoraDM& dm_;
    Family family_;
    int group_;
    int machine_;
    int makTipi_;
    int table_ = 0;
    QVector<int> slots_;
    QVector<int> loaded_;
};

}  // namespace keys
