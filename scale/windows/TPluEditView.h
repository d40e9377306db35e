#pragma once

#include <QWidget>
#include <vector>

#include "scale/PluEditorCore.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;
class QVBoxLayout;
class TKoraDM;

// The PLU editor (GrpPLUEdit): one PLU of IBPLU with every column the scales use. Bound edits
// write their column when their text is accepted; the six pick lists are copies of columns of
// the row (PluEditorCore).
class TPluEditView : public QWidget {
    Q_OBJECT
public:
    TPluEditView(TKoraDM& dm, QWidget* parent = nullptr);

    PluEditorCore& core() { return core_; }
    // Field availability by the scales defined (set once).
    void applyAvailability(bool aclas, bool acbcAstra);
    // Showing the editor: message lists rebuilt when stale, the controls from the current row.
    void showRow();
    // Leaving for the list: the question about unsaved changes. False when the row could not
    // be posted (it stays in the editor).
    bool leave();

    // Writes every edited text into the row; false (message shown, focus on the editor) when a
    // check refuses one.
    bool acceptEdits();

    void AKaydetExecute();
    void AEkleExecute();
    void ASilExecute();
    void AOncekiExecute();
    void ASonrakiExecute();
    void ComboMes1Change();
    void DBRadioGroup1Change();

    QAction* action(const QString& name) const;

signals:
    void backToList();
    // The PLU table changed (saved, added, deleted): the list must read it again.
    void rowsChanged();

private:
    struct Bound {
        QLineEdit* edit;
        QString column;
        enum Kind { Int, Large, Decimal, Text } kind;
        int check;  // PluEditorCore::Field + 1, or 0
    };
    QLineEdit* addEdit(const char* name, const QString& column, Bound::Kind kind, int check = 0);
    QComboBox* addCombo(const char* name, const QStringList& items);
    QLineEdit* formEdit(QFormLayout* form, const char* name, const QString& caption,
                        const QString& column, Bound::Kind kind, int check = 0);
    QComboBox* formCombo(QFormLayout* form, const char* name, const QString& caption,
                         const QStringList& items);
    // The parts of the editor, built in this order by the constructor.
    QToolBar* buildToolBar();
    void buildProductFields(QWidget* leftBox, QFormLayout* left);
    void buildSaleFields(QWidget* leftBox, QFormLayout* left);
    void buildStructureBox(QVBoxLayout* right);
    void buildProducerBox(QVBoxLayout* right);
    void fillControls();
    void fillPickCombos();
    void readPickCombos();
    void recolour();
    void afterMove();
    void stepRecord(bool forward);
    bool acceptEdit(const Bound& b, bool showError);
    void showError(const QString& text);
    void markEditing();

    TKoraDM& dm_;
    PluEditorCore core_;
    PluEditorCore::Picks picks_;
    bool filling_ = false;
    bool refusing_ = false;  // a refused text's message is showing
    std::vector<Bound> bound_;
    std::vector<QAction*> actions_;

public:
    QGroupBox* GrpPLUEdit = nullptr;
    QCheckBox* ChkRecChange = nullptr;
    QLineEdit* EdtSube = nullptr;
    QComboBox* CmbDepartman = nullptr;
    QLineEdit* EdtPluNo = nullptr;
    QLineEdit* EdtBarkod = nullptr;
    QLineEdit* EdtFiyat = nullptr;
    QLineEdit* EdtAdi = nullptr;
    QWidget* DBRadioGroup1 = nullptr;  // the sale type: weighed or counted
    QRadioButton* RadTartilan = nullptr;
    QRadioButton* RadAdetli = nullptr;
    QComboBox* CmbBarkodTipi = nullptr;
    QLineEdit* EdtDara = nullptr;
    QComboBox* ComboMes1 = nullptr;
    QComboBox* ComboMes2 = nullptr;
    QLineEdit* EdtSabitAgirlik = nullptr;
    QLineEdit* EdtOmur = nullptr;
    QLineEdit* EdtPosFlag = nullptr;
    QComboBox* ComboXTEtFormat = nullptr;
    QComboBox* ComboAcBc = nullptr;
    QComboBox* ComboACLASEtFormat = nullptr;
    QLineEdit* EdtPosBarkod = nullptr;
    QLineEdit* EdtAltLimit = nullptr;
    QLineEdit* EdtUstLimit = nullptr;
    QLineEdit* EdtKasaMiktar = nullptr;
    QLineEdit* EdtUrunMiktar = nullptr;
    QLineEdit* EdtAraToplam = nullptr;
    QComboBox* CmbTarTipi = nullptr;
    QLineEdit* EdtLabelFormat = nullptr;
    QWidget* BtnListeyeDon = nullptr;
};
