#pragma once

#include <QMainWindow>
#include <memory>
#include <vector>

#include "scale/ScaleTree.h"

class QAction;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class TKoraDM;

// The scale program's main window: the views, the scale tree, the actions of the menus and the
// tool bar. Its creation opens the data module; when that fails, failed() is true and
// failureMessage() holds what the program shows before it ends.
class TFrmScaleMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmScaleMain(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TFrmScaleMain() override;

    bool failed() const { return !dm_; }
    const QString& failureMessage() const { return failure_; }

    // For the program and its tests.
    const std::vector<scaletree::Node>& treeNodes() const { return nodes_; }
    QTreeWidget* tree() const { return TerGrupTV; }
    const scaletree::Buttons& buttons() const { return buttons_; }
    QAction* action(const QString& name) const;
    // Selects the node of a number as a click in the tree would (TerGrupTVChange).
    bool selectNode(int number);
    // The steps of the first show, also run by show().
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void buildActions();
    void buildViews();
    void buildTree();
    void TerGrupTVChange(QTreeWidgetItem* item);
    void ATerTuslarExecute();
    void AAboutExecute();

    std::unique_ptr<TKoraDM> dm_;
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
    std::vector<QAction*> actions_;
};
