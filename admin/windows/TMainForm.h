#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "data/KoraContext.h"

class QAction;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKoraDM;

namespace admintree {
struct MachineRow;
}

// The administration program's main window: the tree of scale groups and machines of NETPARAM
// with "Yeni grup", "Terazi ekle", "Incele" and "Sil", the branch window and the About window.
// The data module is created when the window is first shown; when that fails, failed() is true
// and failureMessage() holds what the program shows before it ends. Every accepting action
// commits its work at once (AdminWork).
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // The steps of the first show (also run by show()); false when the program has to end.
    bool FormShow();
    bool failed() const { return shownOnce_ && !dm_; }
    const QString& failureMessage() const { return failure_; }
    TKoraDM* dataModule() const { return dm_.get(); }
    // The program's context, filled at the first show: the data module and the comms folder.
    const KoraContext& context() const { return ctx_; }

    QTreeWidget* TerGrupTV = nullptr;
    QPushButton* AddGrupBtn = nullptr;
    QPushButton* AddMakBtn = nullptr;
    QPushButton* FocusBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    int SelectedGrup = -1;  // the group new machines go into; -1 for none

    QAction* action(const QString& name) const;
    QTreeWidgetItem* nodeOf(int key) const;
    // Selects the node of a key as a click in the tree would.
    bool selectNode(int key);

    void TerGrupTVChange(QTreeWidgetItem* item);
    void TerGrupTVDblClick();
    void AddGrupBtnClick();
    void AddMakBtnClick();
    void FocusBtnClick();
    void DelBtnClick();
    void ASisParExecute();
    void AOnlineParExecute();
    void AImportParExecute();
    void AExportParExecute();
    void ARaporParExecute();
    void ASubeTanExecute();
    void ADataDelExecute();
    void AUpdVersExecute();
    void AAboutExecute();

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void buildActions();
    void buildTree();
    QTreeWidgetItem* makeItem(int key, int image, const QString& text) const;
    void addMachineNode(const admintree::MachineRow& row);
    void inspectGroup(QTreeWidgetItem* item);
    void inspectMachine(QTreeWidgetItem* item);
    // Saved machine `row`: a warning when another machine has its address and port.
    void warnSharedAddress(const admintree::MachineRow& row);
    // A fresh snapshot with NETPARAM on the row of the key.
    bool renewAndLocate(int key);

    std::unique_ptr<TKoraDM> dm_;
    KoraContext ctx_;
    QString failure_;
    bool shownOnce_ = false;
    std::vector<QAction*> actions_;
};
