#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "data/KoraContext.h"
#include "scale/ScaleTree.h"

class AutoDriver;
class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class PluListModel;
class TLogView;
class TMesajView;
class TPluEditView;
class TPluListView;
class TScaleStatusView;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class SendTargets;
class TKoraDM;

// The scale program's main window: the views, the scale tree, the actions of the menus and the
// tool bar. Its creation opens the data module; when that fails, failed() is true and
// failureMessage() holds what the program shows before it ends.
class TFrmScaleMain : public QMainWindow {
    Q_OBJECT
public:
    // targets: the scale families the sending reaches; null takes the store's real transfers.
    explicit TFrmScaleMain(const QStringList& arguments = {}, QWidget* parent = nullptr,
                           SendTargets* targets = nullptr);
    ~TFrmScaleMain() override;

    // Set by the program (not by tests): SIGTERM and SIGINT end the window in order.
    static bool installStopSignals;

    bool failed() const { return !dm_; }
    const QString& failureMessage() const { return failure_; }
    // The program's context: the data module from the window's creation, the comms folder and
    // the producer flag from its first show (or from the start of an "auto" run).
    const KoraContext& context() const { return ctx_; }
    // The program's end (closing the window, a stop signal): commits the open work.
    void commitAtEnd();

    // For the program and its tests.
    const std::vector<scaletree::Node>& treeNodes() const { return nodes_; }
    QTreeWidget* tree() const { return TerGrupTV; }
    const scaletree::Buttons& buttons() const { return buttons_; }
    QAction* action(const QString& name) const;
    // Selects the node of a number as a click in the tree would (TerGrupTVChange).
    bool selectNode(int number);
    // The steps of the first show, also run by show().
    void FormShow();

    // The unattended mode: its runs, countdowns and exit codes; the window shows the countdowns.
    AutoDriver& autoDriver() const { return *driver_; }
    QString importPanelText() const;
    QString controlPanelText() const;
    // The automatic-mode timer stops while the import window, the send dialog or the scale
    // tree have the user, and goes on afterwards.
    void pauseTimer();
    void resumeTimer();
    void ATeraziExportExecute();
    void ADosyadanAlExecute();
    // Key layouts and sales totals of the selected machine; the sales report window.
    void TerGrupTVDblClick(QTreeWidgetItem* item);
    void BtnTerTusClick();
    void BtnTusSendClick();
    void BtnRaporClick();
    void RaporBilgialClick() { BtnRaporClick(); }
    void Satraporlar1Click();

    // The PLU list and editor, the message and log views, the list outputs, the date button.
    void APLUEkranExecute();
    void APLUEditExecute();
    void AMsgTanExecute();
    void ALogPreviewExecute();
    void ATrnPreviewExecute() {}
    void ADosyayaAktarExecute();
    void APrintPLUExecute();
    void APrintPreExecute();
    void APLUExcelExecute();
    void BtnDateSendClick();
    // "Terazi durumu": the status view of every scale and the history of the one selected.
    void ATeraziDurumExecute();
    TScaleStatusView* statusView() const { return statusView_; }
    // Reads every scale's state again: the tree's marks, and the status view when it shows.
    void refreshScaleStatus();
    TPluListView* pluList() const { return listView_; }
    TPluEditView* pluEdit() const { return editView_; }
    TMesajView* mesajView() const { return mesajView_; }
    TLogView* logView() const { return logView_; }
    QWidget* scaleView() const { return scaleView_; }
    QWidget* currentView() const;
    QPushButton* dateButton() const { return BtnDateSend; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void buildActions();
    void buildViews();
    void buildTree();
    void buildPluViews();
    void showView(QWidget* view);
    // The PLU table changed outside the views (import, sending): the list reads it again.
    void refreshList();
    bool leaveEditor();
    void TerGrupTVChange(QTreeWidgetItem* item);
    void ATerTuslarExecute();
    void AAboutExecute();

    std::unique_ptr<TKoraDM> dm_;
    KoraContext ctx_;
    QString failure_;
    QStringList arguments_;
    bool shown_ = false;
    std::vector<scaletree::Node> nodes_;
    scaletree::Buttons buttons_;

    QStackedWidget* views_ = nullptr;
    QWidget* scaleView_ = nullptr;
    QTreeWidget* TerGrupTV = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;
    QLineEdit* LinkField = nullptr;
    QPushButton* BtnTerTus = nullptr;
    QPushButton* BtnTusSend = nullptr;
    QPushButton* BtnRapor = nullptr;
    std::vector<QAction*> actions_;
    PluListModel* pluModel_ = nullptr;
    TPluListView* listView_ = nullptr;
    TPluEditView* editView_ = nullptr;
    TMesajView* mesajView_ = nullptr;
    TLogView* logView_ = nullptr;
    TScaleStatusView* statusView_ = nullptr;
    QGroupBox* GrpDateFont = nullptr;
    QPushButton* BtnDateSend = nullptr;
    bool listStale_ = true;

    SendTargets* targets_ = nullptr;
    AutoDriver* driver_ = nullptr;
    QLabel* ImportPanel = nullptr;
    QLabel* ControlPanel = nullptr;
};
