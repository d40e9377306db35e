#pragma once

#include <QDialog>
#include <QStringList>

#include "admin/windows/ParamBinder.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QVBoxLayout;
class TKoraDM;

// "Import parametreleri": the host file's column layout against a fixed-pitch preview of the
// file, the import options of VARPARAM and the department code table DEPBAGLA. "&Kaydet" stores
// and commits; leaving drops what was not saved. "&Dosyadan import" runs an import with the
// stored settings.
class TFormImportPar : public QDialog {
    Q_OBJECT
public:
    explicit TFormImportPar(TKoraDM& dm, QWidget* parent = nullptr);

    QTabWidget* PageControl = nullptr;
    // "Genel "
    QCheckBox* ChkMultiFile = nullptr;
    QLineEdit* ImportDosya = nullptr;
    QPushButton* BtnDosya = nullptr;
    QPushButton* BtnIncele = nullptr;
    QCheckBox* ChkAsciiConv = nullptr;
    QGroupBox* RGRefresh = nullptr;
    QGroupBox* RGPLUAuto = nullptr;
    // "Alanlar 1" and "Alanlar 2": start and length of field n (1-16) where the window edits it.
    QSpinBox* EdtSatirNo1 = nullptr;
    QSpinBox* EdtSatirNo2 = nullptr;
    QSpinBox* start(int field) const { return start_[field - 1]; }
    QSpinBox* length(int field) const { return stop_[field - 1]; }
    QLabel* LblPLU = nullptr;
    QLabel* LblBar = nullptr;
    QLabel* LblFiat = nullptr;
    QLabel* LblDep = nullptr;
    QLabel* LblSat = nullptr;
    QLabel* Lbl10Hane = nullptr;
    QLabel* LblAd1 = nullptr;
    QLabel* LblIptal = nullptr;
    QCheckBox* ChkWorkYtl = nullptr;
    QComboBox* CmbFiatBol = nullptr;
    QCheckBox* ChkPosFlagSabit = nullptr;
    QSpinBox* EdtPosFlag = nullptr;
    QCheckBox* ChkRafOmruSabit = nullptr;
    QLineEdit* EdtRafOmru = nullptr;
    QCheckBox* ChkDaraSabit = nullptr;
    QDoubleSpinBox* EdtDara = nullptr;
    QSpinBox* EdtAdetFlag = nullptr;
    QLineEdit* EdtAdetFlagStr = nullptr;
    QSpinBox* EdtTartiFlag = nullptr;
    QComboBox* CmbPluFont = nullptr;
    QComboBox* CmbTarTipi = nullptr;
    QSpinBox* EdtMesaj1 = nullptr;
    QSpinBox* EdtMesaj2 = nullptr;
    // "Departman"
    QGroupBox* RGDepKullan = nullptr;
    QSpinBox* EdtDepSabit = nullptr;
    QTableWidget* GridDepBagla = nullptr;
    QGroupBox* RGIshidaFormat = nullptr;
    QComboBox* CmbIshidaTarti = nullptr;
    QComboBox* CmbIshidaAdet = nullptr;
    // Readout and preview.
    QLabel* LblStart = nullptr;
    QLabel* LblLen = nullptr;
    QLabel* LblRuler = nullptr;
    QPlainTextEdit* FileMemo = nullptr;
    QPushButton* BtnKaydet = nullptr;
    QPushButton* BtnImport = nullptr;
    QPushButton* BtnCikis = nullptr;

    // The position of a radio group (-1: none chosen), and choosing one.
    static int position(const QGroupBox* group);
    static void choose(QGroupBox* group, int position);

    void BtnDosyaClick();
    void BtnInceleClick();
    void BtnKaydetClick();
    void BtnImportClick();
    void BtnCikisClick();
    void ChkMultiFileClick();
    void ImportDosyaChange();
    void RefreshLabels();
    void UpdateReadout();
    // Leaving the shelf-life edit: false (with the message) when it holds more than 4 characters.
    bool EdtRafOmruExit();
    const QStringList& previewLines() const { return lines_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QWidget* fieldRow(QWidget* page, class QGridLayout* grid, int row, const QString& caption,
                      int field, int maxLength, QLabel** label, const char* labelName);
    QGroupBox* radioGroup(QWidget* parent, const char* name, const QString& caption,
                          const QStringList& items);
    // The pages and parts of the window, built in this order by the constructor.
    QWidget* buildGeneralPage();
    QWidget* fieldsPage(const QString& name, QSpinBox** lineNo, QGridLayout** grid);
    QWidget* buildFieldsPage1();
    QWidget* buildFieldsPage2();
    QWidget* buildDepartmentPage();
    void buildPreview(QVBoxLayout* top);
    void bindParams();
    void FormOpen();
    void loadChoices();
    void loadDepBagla();
    void lineChanged(QSpinBox* from, QSpinBox* to);

    TKoraDM& dm_;
    ParamBinder binder_;
    QSpinBox* start_[16] = {};
    QSpinBox* stop_[16] = {};
    QString caption_[16];
    QStringList lines_;
    bool loading_ = false;
};
