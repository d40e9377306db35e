#pragma once

#include <QDialog>
#include <QVector>
#include <memory>

#include "data/KoraContext.h"
#include "scale/KeyLayout.h"

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QToolButton;
class QVBoxLayout;
class TKoraDM;

// The key layout editor of one scale, built once for all five families: the window's object name
// is the family's editor (TFormAcBcTus, TFormAc4000Tus, TFormBc4000Tus, TFormAstraTus,
// TFormAClasTus). Nothing reaches the database before "&Kaydet ve çık".
class TFormTusEditor : public QDialog {
    Q_OBJECT
public:
    // The context's data module and comms folder (the workbook's folder) as they are now.
    TFormTusEditor(const KoraContext& ctx, keys::Family family, int group, int machine, int makTipi,
                   QWidget* parent = nullptr);

    keys::KeyLayout& layout() { return layout_; }
    QToolButton* tile(int key) const;
    int selectedKey() const { return selected_; }

    void FormShow();
    void Tus1Click(int key);
    void EdtPLUKodChange(int plu);  // 0: the picker was cleared
    void EdtPLUKoduChange(const QString& text);
    void BtnDelClick();
    void BtnDelAllClick();
    void TblUpDownChanging(int table);
    void BtnKaydetClick();
    void BtnExitClick();
    void ToolButton1Click();

private:
    // The parts of the window, built in this order by the constructor.
    void readPluList();
    QGridLayout* buildKeyboard();
    QGroupBox* buildEditBox();
    QGroupBox* buildTableBox();
    QVBoxLayout* buildButtons();
    void loadKeys();
    void showKey(int key);
    keys::Plu lookup(int plu) const;
    void setPickers(int plu);

    TKoraDM& dm_;
    keys::Family family_;
    keys::KeyLayout layout_;
    QString comms_;
    QVector<QPair<int, QString>> plus_;  // the PLU list of the pickers: number, name
    QVector<QToolButton*> tiles_;        // by key number
    int selected_ = 0;
    bool syncing_ = false;

    QGroupBox* GrpEdit = nullptr;
    QLabel* LblTusNo = nullptr;
    QComboBox* EdtPLUKod = nullptr;
    QComboBox* EdtPluIsmi = nullptr;
    QLineEdit* EdtPLUKodu = nullptr;
    QSpinBox* TblUpDown = nullptr;
    QLabel* LblTable = nullptr;
    QLabel* LblTableWord = nullptr;
    QMenu* TusPopUp = nullptr;
};
