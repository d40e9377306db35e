#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include "admin/windows/ParamBinder.h"

class DataSet;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class TKoraDM;

// "Sistem parametreleri": the automatic-mode timers, store texts, barcode formats, sending
// defaults and fonts of VARPARAM, and the rows of DEPARTMAN and MESAJLAR. The tool row acts on
// the data set of the page shown. "&Kaydet" and "Si&l" are accepting actions and commit at once
// (so do "Ö&nceki" and "S&onraki" when they store a changed grid); leaving drops what was not
// saved.
class TFormSisPar : public QDialog {
    Q_OBJECT
public:
    enum Page { PageProgram, PageMagaza, PageDepartman, PageMesaj, PageFont };
    TFormSisPar(TKoraDM& dm, int firstPage = PageProgram, QWidget* parent = nullptr);

    // False when the opening failed (its message was shown); the window is then not shown.
    bool opened() const { return opened_; }

    QTabWidget* PageControl = nullptr;
    QCheckBox* CheckOto = nullptr;
    QComboBox* ComboBoxTime = nullptr;
    QCheckBox* ChkOtoGonder = nullptr;
    QCheckBox* CheckOtoBalance = nullptr;
    QComboBox* ComboBoxTerCTime = nullptr;
    QLineEdit* EdtMagAdi = nullptr;
    QLineEdit* EdtMagAdres = nullptr;
    QCheckBox* ChkFiatChange = nullptr;
    QComboBox* ComboTarBarkTipi = nullptr;
    QComboBox* CmbWGTPosCode = nullptr;
    QComboBox* CmbCNTPosCode = nullptr;
    QComboBox* CmbWGTPLUPosCode = nullptr;
    QComboBox* CmbCNTPLUPosCode = nullptr;
    QComboBox* CmbOTOPLU = nullptr;
    QCheckBox* ChkSubeKullan = nullptr;
    QCheckBox* ChkDepKullan = nullptr;
    QCheckBox* ChkPluForDept = nullptr;
    QTableWidget* GridDepartman = nullptr;
    QTableWidget* GridMesaj = nullptr;
    QPlainTextEdit* MemoMesaj = nullptr;
    QSpinBox* EdtPluFont = nullptr;
    QSpinBox* EdtExtra1Font = nullptr;
    QSpinBox* EdtExtra2Font = nullptr;
    QSpinBox* EdtExtra3Font = nullptr;
    QSpinBox* EdtMagazaFont = nullptr;
    QPushButton* BtnKaydet = nullptr;
    QPushButton* BtnEkle = nullptr;
    QPushButton* BtnSil = nullptr;
    QPushButton* BtnOnceki = nullptr;
    QPushButton* BtnSonraki = nullptr;
    QPushButton* BtnCikis = nullptr;

    void BtnKaydetClick();
    void BtnEkleClick();
    void BtnSilClick();
    void BtnOncekiClick();
    void BtnSonrakiClick();
    void BtnCikisClick();
    void CheckOtoClick();
    void PageControlChange();

private:
    struct GridPage {
        DataSet* ds = nullptr;
        QTableWidget* grid = nullptr;
        QStringList columns;  // shown columns first, then hidden ones
        QStringList key;
        QVector<QVariantList> deleted;
        bool dirty = false;
    };
    // The pages and parts of the window, built in this order by the constructor.
    QWidget* buildProgramPage();
    QWidget* buildStorePage();
    QWidget* buildDepartmentPage();
    QWidget* buildMessagePage();
    QWidget* buildFontPage();
    void bindParams();
    void connectControls();
    void FormOpen(int firstPage);
    void loadParams();
    void loadGrid(GridPage& g);
    bool saveGrid(GridPage& g);
    bool saveParams(bool combos);
    GridPage* activeGrid();
    void setButtons();
    void showMessageText();

    TKoraDM& dm_;
    ParamBinder binder_;
    ParamBinder deptFlags_;  // the check boxes of the department page
    GridPage dep_;
    GridPage mes_;
    bool opened_ = false;
    bool loading_ = false;
};
