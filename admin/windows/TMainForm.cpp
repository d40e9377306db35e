/*
 * Main window of the administration program. Its menus and tool bar open the parameter dialogs,
 * and a tree on the left lists scale groups with their machines. The data module is created on the
 * first show by FormShow, not in the constructor, and every command that needs it returns early
 * while dm_ is null. Tree items carry a key, group number times 1000 for a group and that plus the
 * machine number for a machine, and an image value where 1 marks a machine. Each change to the
 * definitions table runs inside an AdminWork accepted only after the write, and the tree is
 * updated only after that. Closing the window saves its geometry and commits.
 */
#include "admin/windows/TMainForm.h"

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "admin/AdminTree.h"
#include "admin/AdminWork.h"
#include "admin/MachineRecords.h"
#include "admin/NetAddress.h"
#include "admin/NetParamRules.h"
#include "admin/windows/TFormACBCTan.h"
#include "admin/windows/TFormAClasTan.h"
#include "admin/windows/TFormAbout.h"
#include "admin/windows/TFormAstraTan.h"
#include "admin/windows/TFormAveryTan.h"
#include "admin/windows/TFormDelete.h"
#include "admin/windows/TFormExportPar.h"
#include "admin/windows/TFormGrupTan.h"
#include "admin/windows/TFormImportPar.h"
#include "admin/windows/TFormSatisRapPar.h"
#include "admin/windows/TFormSisPar.h"
#include "admin/windows/TFormSube.h"
#include "admin/windows/TFormUpdVersion.h"
#include "admin/windows/WindowSupport.h"
#include "comfiles/CommsFolder.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/MachineTypes.h"
#include "data/TKoraDM.h"
#include "ui/Messages.h"
#include "ui/windows/WindowMemory.h"

namespace {

// Where the window's size and place are kept per user (ui/windows/WindowMemory.h).
const QString kProgram = QStringLiteral("TarvikAdmin");
// Item data roles: the node key, and the image value that tells machines from groups.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// An item without key data gives 0.
int keyOf(const QTreeWidgetItem* item) {
    return item->data(0, kKeyRole).toInt();
}
bool isMachine(const QTreeWidgetItem* item) {
    return item->data(0, kImageRole).toInt() == 1;
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Tarvik Terazi yönetim programi"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // Actions come first because the tool bar's width is measured further down.
    buildActions();

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    TerGrupTV = new QTreeWidget(central);
    TerGrupTV->setObjectName(QStringLiteral("TerGrupTV"));
    TerGrupTV->setHeaderHidden(true);
    TerGrupTV->setAccessibleName(QStringLiteral("Terazi grupları ve teraziler"));
    TerGrupTV->setUniformRowHeights(true);
    row->addWidget(TerGrupTV, 1);
    auto* buttons = new QVBoxLayout;
    AddGrupBtn = winsupport::toolButton(central, "AddGrupBtn", QStringLiteral("Yeni grup"));
    AddMakBtn = winsupport::toolButton(central, "AddMakBtn", QStringLiteral("Terazi ekle"));
    FocusBtn = winsupport::toolButton(central, "FocusBtn", QStringLiteral("Incele"));
    DelBtn = winsupport::toolButton(central, "DelBtn", QStringLiteral("Sil"));
    for (QPushButton* b : {AddGrupBtn, AddMakBtn, FocusBtn, DelBtn}) buttons->addWidget(b);
    buttons->addStretch(1);
    row->addLayout(buttons);
    setCentralWidget(central);

    connect(TerGrupTV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TerGrupTVChange(current); });
    connect(TerGrupTV, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem*, int) { TerGrupTVDblClick(); });
    connect(AddGrupBtn, &QPushButton::clicked, this, &TMainForm::AddGrupBtnClick);
    connect(AddMakBtn, &QPushButton::clicked, this, &TMainForm::AddMakBtnClick);
    connect(FocusBtn, &QPushButton::clicked, this, &TMainForm::FocusBtnClick);
    connect(DelBtn, &QPushButton::clicked, this, &TMainForm::DelBtnClick);

    statusBar()->setSizeGripEnabled(true);
    StatusPanel0 = new QLabel(QStringLiteral("Tarvik  -  www.tarvik.example"), this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(280);
    StatusPanel0->setAlignment(Qt::AlignCenter);
    StatusPanel0->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StatusPanel1 =
        new QLabel(QStringLiteral(" Terazi yönetim paketi - Ekin Yazılım  Vers.14.2"), this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    QFont small = StatusPanel1->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);  // the whole text in the window's width
    StatusPanel1->setFont(small);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1, 1);

    // The designed client area on first start, wider where the tool bar needs it: with Qt's own
    // style and fonts its five captions do not fit in 542 pixels, and a tool bar cut short hides
    // commands behind its extension button. Afterwards as the user left it.
    const int barWidth = findChild<QToolBar*>(QStringLiteral("ToolBar"))->sizeHint().width();
    // A minimum width that keeps the whole tool bar visible.
    setMinimumWidth(barWidth + 8);
    // The computed size is used only when no saved geometry exists for this user.
    windowmemory::restore(this, kProgram,
                          QSize(std::max(542, barWidth + 8), 395 + menuBar()->sizeHint().height()));
}

// Ending the program closes the data module; closing the window committed.
TMainForm::~TMainForm() = default;

// Every action is kept in actions_ so action() can find it by object name. Five of them also go on
// the tool bar.
void TMainForm::buildActions() {
    auto make = [this](const char* name, const QString& caption, QStyle::StandardPixmap icon) {
        auto* a = new QAction(style()->standardIcon(icon), caption, this);
        a->setObjectName(QString::fromLatin1(name));
        actions_.push_back(a);
        return a;
    };
    QAction* sisPar =
        make("ASisPar", QStringLiteral("Sistem parametreleri"), QStyle::SP_ComputerIcon);
    connect(sisPar, &QAction::triggered, this, &TMainForm::ASisParExecute);
    QAction* onlinePar =
        make("AOnlinePar", QStringLiteral("Terazi parametreleri"), QStyle::SP_DriveNetIcon);
    connect(onlinePar, &QAction::triggered, this, &TMainForm::AOnlineParExecute);
    QAction* importPar = make("AImportPar", QStringLiteral("Import parametreleri"),
                              QStyle::SP_FileDialogContentsView);
    connect(importPar, &QAction::triggered, this, &TMainForm::AImportParExecute);
    QAction* exportPar =
        make("AExportPar", QStringLiteral("Export parametreleri"), QStyle::SP_ArrowRight);
    connect(exportPar, &QAction::triggered, this, &TMainForm::AExportParExecute);
    QAction* raporPar =
        make("ARaporPar", QStringLiteral("Rapor parametreleri"), QStyle::SP_FileDialogDetailedView);
    connect(raporPar, &QAction::triggered, this, &TMainForm::ARaporParExecute);
    QAction* dataDel =
        make("ADataDel", QStringLiteral("Veri tabani temizle"), QStyle::SP_TrashIcon);
    connect(dataDel, &QAction::triggered, this, &TMainForm::ADataDelExecute);
    QAction* updVers =
        make("AUpdVers", QStringLiteral("Versiyon yenileme"), QStyle::SP_BrowserReload);
    connect(updVers, &QAction::triggered, this, &TMainForm::AUpdVersExecute);
    QAction* sube = make("ASubeTan", QStringLiteral("Sube tanimlari"), QStyle::SP_DirHomeIcon);
    connect(sube, &QAction::triggered, this, &TMainForm::ASubeTanExecute);
    QAction* about =
        make("AAbout", QStringLiteral("Program hakkinda"), QStyle::SP_MessageBoxInformation);
    connect(about, &QAction::triggered, this, &TMainForm::AAboutExecute);
    QAction* exitAction = make("AExit", QStringLiteral("Çikis"), QStyle::SP_DialogCloseButton);
    // Exit goes through close, so closeEvent saves the geometry and commits as for the title bar
    // close.
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu* params = menuBar()->addMenu(QStringLiteral("&Parametreler"));
    params->setObjectName(QStringLiteral("MenuParametreler"));
    params->addAction(sisPar);
    params->addSeparator();
    params->addAction(importPar);
    params->addAction(exportPar);
    params->addAction(raporPar);
    params->addSeparator();
    params->addAction(sube);
    params->addSeparator();
    params->addAction(dataDel);
    params->addSeparator();
    params->addAction(updVers);
    QMenu* program = menuBar()->addMenu(QStringLiteral("P&rogram"));
    program->setObjectName(QStringLiteral("MenuProgram"));
    program->addAction(about);
    program->addSeparator();
    program->addAction(exitAction);

    QToolBar* bar = addToolBar(QStringLiteral("Araçlar"));
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addAction(sisPar);
    bar->addAction(importPar);
    bar->addAction(onlinePar);
    bar->addAction(sube);
    bar->addAction(about);
}

// Linear search by object name; nullptr when no action has that name.
QAction* TMainForm::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name) return a;
    return nullptr;
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // The geometry is saved before the commit, so a failing commit does not lose it.
    windowmemory::save(this, kProgram);
    // Ending the program makes the open work durable; a failure is shown, not passed over.
    if (dm_) dm_->commitAtEnd();
    QMainWindow::closeEvent(e);
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // showEvent fires on every show, such as after minimising; the data module is set up only the
    // first time.
    if (!shownOnce_) FormShow();
}

// Returns whether a data module exists. A second call does not retry a failed creation; failure_
// receives the reason from create. ctx_ holds a raw pointer while dm_ keeps ownership.
bool TMainForm::FormShow() {
    if (shownOnce_) return static_cast<bool>(dm_);
    shownOnce_ = true;
    dm_ = TKoraDM::create(&failure_);
    if (!dm_) return false;
    ctx_.KoraDM = dm_.get();
    try {
        // A DbError while finding the comms folder or building the tree is shown, but the call
        // still returns true because the module exists.
        ctx_.MX100_Path = AdminCommsFolder(*dm_);
        buildTree();
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    return true;
}

// The icons are built once, on the first call; image 1 gets the machine icon and anything else the
// group icon.
QTreeWidgetItem* TMainForm::makeItem(int key, int image, const QString& text) const {
    static const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    static const QIcon machineIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, kKeyRole, key);
    item->setData(0, kImageRole, image);
    item->setIcon(0, image == 1 ? machineIcon : groupIcon);
    return item;
}

// Rebuilds the tree from the rows admintree reads over the parameter connection; top-level nodes
// may be groups or machines. The last group becomes current, which through currentItemChanged sets
// SelectedGrup and enables the add-machine button.
void TMainForm::buildTree() {
    const std::vector<admintree::Node> nodes =
        admintree::build(admintree::readRows(dm_->trnParamConnection()));
    TerGrupTV->clear();
    QList<QTreeWidgetItem*> top;
    top.reserve(static_cast<int>(nodes.size()));
    QTreeWidgetItem* lastGroup = nullptr;
    for (const auto& n : nodes) {
        QTreeWidgetItem* item = makeItem(n.key, n.image, n.text);
        QList<QTreeWidgetItem*> children;
        children.reserve(static_cast<int>(n.children.size()));
        for (const auto& c : n.children) children << makeItem(c.key, c.image, c.text);
        item->addChildren(children);
        top << item;
        if (!n.isMachine()) lastGroup = item;
    }
    TerGrupTV->addTopLevelItems(top);
    if (lastGroup) TerGrupTV->setCurrentItem(lastGroup);
}

// A top-level item matches when its key is equal and its kind agrees with the key: a multiple of
// 1000 means a group, anything else a machine. Otherwise only the group numbered key / 1000 is
// searched. Key 3005 skips every other group, then finds child 3005 under group 3000.
QTreeWidgetItem* TMainForm::nodeOf(int key) const {
    for (int i = 0; i < TerGrupTV->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = TerGrupTV->topLevelItem(i);
        if (keyOf(g) == key && (key % 1000 == 0) != isMachine(g)) return g;
        if (key / 1000 != keyOf(g) / 1000 || isMachine(g)) continue;
        for (int c = 0; c < g->childCount(); ++c)
            if (keyOf(g->child(c)) == key) return g->child(c);
    }
    return nullptr;
}

bool TMainForm::selectNode(int key) {
    QTreeWidgetItem* item = nodeOf(key);
    if (!item) return false;
    TerGrupTV->setCurrentItem(item);
    return true;
}

// A null item arrives when the tree is cleared. Selecting a machine disables adding a machine but
// leaves SelectedGrup at the last group chosen.
void TMainForm::TerGrupTVChange(QTreeWidgetItem* item) {
    if (!item) return;
    if (isMachine(item)) {
        AddMakBtn->setEnabled(false);
    } else {
        AddMakBtn->setEnabled(true);
        SelectedGrup = keyOf(item) / 1000;
    }
    item->setExpanded(true);
}

void TMainForm::TerGrupTVDblClick() {
    FocusBtnClick();
}

bool TMainForm::renewAndLocate(int key) {
    dm_->commit();  // nothing is pending between actions: this only renews the snapshot
    // Positions IBTblDefs on the node's row, or returns false when no row has that key.
    return netparam::locateNode(dm_->IBTblDefs, key);
}

void TMainForm::addMachineNode(const admintree::MachineRow& row) {
    // A machine whose group is not in the tree is shown at top level.
    QTreeWidgetItem* group = nodeOf(row.grupkodu * 1000);
    QTreeWidgetItem* item =
        makeItem(row.grupkodu * 1000 + row.makkodu, 1, admintree::machineText(row));
    if (group)
        group->addChild(item);
    else
        TerGrupTV->addTopLevelItem(item);
}

void TMainForm::AddGrupBtnClick() {
    if (!dm_) return;
    TFormGrupTan d(dm_->trnParamConnection(), this);
    // Both an accepted dialog and its accepted mark are needed before anything is written.
    if (d.exec() != QDialog::Accepted || !d.acceptedMark()) return;
    const machines::GroupValues v = d.values();
    int number = 0;
    try {
        AdminWork work(*dm_);
        // The group number is chosen inside the same work as the insert that uses it.
        number = netparam::GrupNoBul(dm_->IBTblDefs);
        machines::insertGroup(dm_->IBTblDefs, number, v);
        work.accept();
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    QTreeWidgetItem* item =
        makeItem(number * 1000, 0, admintree::groupText(number, v.type, v.subeno, v.depPos));
    TerGrupTV->addTopLevelItem(item);
    TerGrupTV->setCurrentItem(item);
}

// Adds a machine to the selected group. The new row inherits the group's type, branch and
// department, and the dialog that fits the type fills in the rest.
void TMainForm::AddMakBtnClick() {
    if (!dm_) return;
    QTreeWidgetItem* item = TerGrupTV->currentItem();
    if (!item || isMachine(item)) return;
    const int grup = keyOf(item) / 1000;
    DataSet& ds = dm_->IBTblDefs;
    admintree::MachineRow row;
    try {
        AdminWork work(*dm_);
        const int mak = netparam::MakNoBul(ds, grup);
        // The machine number is added to group * 1000, so 1000 would reach the next group's key:
        // machine 1000 in group 2 gives 3000, group 3's own key. The early return leaves the work
        // unaccepted.
        if (mak > 999) {
            msg::warning(QStringLiteral("Bir grupta en fazla 999 terazi tanımlanabilir !"));
            return;
        }
        if (!netparam::locateNode(ds, grup * 1000))
            throw DbError(QStringLiteral("%1. grup tabloda bulunamadı.").arg(grup + 1));
        const int type = ds.asInt("MAKTIPI");
        const int sube = ds.asInt("SUBENO");
        const int dep = ds.asInt("DEPKODU");
        switch (admintree::kindOf(type)) {
            case admintree::Kind::Serial: {
                // The serial dialog edits the begun row in the data set itself, so the row is
                // begun before the dialog opens.
                machines::beginMachine(ds, grup, sube, dep, type, mak);
                TFormACBCTan d(ds, this);
                d.NewMode = true;
                d.ComboBaud->setCurrentIndex(1);  // 2400 baud for every new machine
                if (machinetypes::find(type)->keys == machinetypes::KeyLayout::Astra)
                    d.applyAstraPreset();
                d.exec();
                if (!d.saved()) return;  // the begun row is dropped
                break;
            }
            case admintree::Kind::Network:
            case admintree::Kind::AClas: {
                const bool aclas = admintree::kindOf(type) == admintree::Kind::AClas;
                std::unique_ptr<NetworkMachineDialog> d;
                if (aclas)
                    d = std::make_unique<TFormAClasTan>(this);
                else
                    d = std::make_unique<TFormAstraTan>(this);
                const bool producer = machinetypes::find(type)->producer;
                d->CheckEprom->setEnabled(producer);
                if (d->exec() != QDialog::Accepted || !d->acceptedMark()) return;
                // For network types the dialog runs first, and the row is begun and posted only
                // once its values were accepted.
                machines::beginMachine(ds, grup, sube, dep, type, mak);
                machines::writeNetwork(ds, d->values(), producer);
                ds.post();
                break;
            }
            case admintree::Kind::Avery: {
                machines::beginMachine(ds, grup, sube, dep, type, mak);
                TFormAveryTan d(ds, dm_->trnParamConnection(), this);
                d.exec();
                if (!d.saved()) return;
                break;
            }
            case admintree::Kind::None:
                msg::warning(QStringLiteral("%1 tipindeki bir gruba terazi eklenemez !")
                                 .arg(admintree::typeName(type)));
                return;
        }
        // Reads the saved row while the data set is still on it, for the tree text and the address
        // check.
        row = machines::rowOf(ds);
        work.accept();
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    // The tree and the warning come only after the work was accepted.
    addMachineNode(row);
    warnSharedAddress(row);
}

// Serial machines are skipped. Others are checked for another machine with the same IP and port;
// the result is only a warning, and the row stays saved.
void TMainForm::warnSharedAddress(const admintree::MachineRow& row) {
    if (admintree::kindOf(row.maktipi) == admintree::Kind::Serial) return;
    const QString warning = netparam::duplicateAddressWarning(
        dm_->trnParamConnection(), row.grupkodu, row.makkodu, row.ip, row.port);
    if (!warning.isEmpty()) msg::warning(warning);
}

// A DbError from either inspection is shown here.
void TMainForm::FocusBtnClick() {
    if (!dm_) return;
    QTreeWidgetItem* item = TerGrupTV->currentItem();
    if (!item) return;
    try {
        if (isMachine(item))
            inspectMachine(item);
        else
            inspectGroup(item);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

void TMainForm::inspectGroup(QTreeWidgetItem* item) {
    const int grup = keyOf(item) / 1000;
    DataSet& ds = dm_->IBTblDefs;
    // Renews the snapshot so the dialog opens with the group's stored values, not older ones.
    if (!renewAndLocate(grup * 1000))
        throw DbError(QStringLiteral("%1. grup tabloda bulunamadı.").arg(grup + 1));
    machines::GroupValues now;
    now.type = ds.asInt("MAKTIPI");
    now.depPos = ds.asInt("DEPKODU");
    now.subeno = ds.asInt("SUBENO");
    TFormGrupTan d(dm_->trnParamConnection(), this);
    d.setExisting(now);
    if (d.exec() != QDialog::Accepted || !d.acceptedMark()) return;
    const machines::GroupValues v = d.values();
    // The work opens only after the dialog closed, so none is open while the user decides; a
    // DbError from the update reaches FocusBtnClick's handler.
    AdminWork work(*dm_);
    machines::updateGroup(ds, grup, v);
    work.accept();
    item->setText(0, admintree::groupText(grup, v.type, v.subeno, v.depPos));
}

// Serial and Avery dialogs edit the data set directly, so their work opens before the dialog and
// the row is located again inside it. Network values are copied out, edited with no work open,
// then located again and written.
void TMainForm::inspectMachine(QTreeWidgetItem* item) {
    const int key = keyOf(item);
    DataSet& ds = dm_->IBTblDefs;
    if (!renewAndLocate(key))
        throw DbError(QStringLiteral("%1 numaralı terazi tabloda bulunamadı.").arg(key));
    const int type = ds.asInt("MAKTIPI");
    admintree::MachineRow row;
    switch (admintree::kindOf(type)) {
        case admintree::Kind::Serial: {
            AdminWork work(*dm_);
            if (!netparam::locateNode(ds, key)) return;
            TFormACBCTan d(ds, this);
            d.exec();
            if (!d.saved()) return;
            row = machines::rowOf(ds);
            work.accept();
            break;
        }
        case admintree::Kind::Network:
        case admintree::Kind::AClas: {
            const bool aclas = admintree::kindOf(type) == admintree::Kind::AClas;
            machines::NetworkValues v = machines::readNetwork(ds);
            std::unique_ptr<NetworkMachineDialog> d;
            if (aclas) {
                d = std::make_unique<TFormAClasTan>(this);
            } else {
                d = std::make_unique<TFormAstraTan>(this);
                v.ip = netaddr::padded(v.ip);  // every part three digits, as the field shows it
            }
            d->NotSend = ds.asInt("NOTSEND") == 1;
            d->setValues(v);
            d->CheckEprom->setEnabled(machinetypes::find(type)->producer);
            if (d->exec() != QDialog::Accepted || !d->acceptedMark()) return;
            machines::NetworkValues nv = d->values();
            // The stored address for Astra machines is the plain form, without the three-digit
            // padding the dialog shows.
            if (!aclas) nv.ip = netaddr::plain(nv.ip);
            AdminWork work(*dm_);
            if (!netparam::locateNode(ds, key))
                throw DbError(QStringLiteral("%1 numaralı terazi tabloda bulunamadı.").arg(key));
            ds.edit();
            machines::writeNetwork(ds, nv, !aclas);
            // Each save of an AClas machine sets NOTSEND back to 0.
            if (aclas) ds.setValue("NOTSEND", 0);
            ds.post();
            row = machines::rowOf(ds);
            work.accept();
            break;
        }
        case admintree::Kind::Avery: {
            AdminWork work(*dm_);
            if (!netparam::locateNode(ds, key)) return;
            TFormAveryTan d(ds, dm_->trnParamConnection(), this);
            d.exec();
            if (!d.saved()) return;
            row = machines::rowOf(ds);
            work.accept();
            break;
        }
        case admintree::Kind::None:
            return;
    }
    item->setText(0, admintree::machineText(row));
    warnSharedAddress(row);
}

void TMainForm::DelBtnClick() {
    if (!dm_) return;
    // Confirmation is asked before the current item is even looked at.
    if (msg::show(QStringLiteral("Silmek istediğinizden emin misiniz ?"), msg::Kind::Warning,
                  msg::Buttons::OkCancel) != msg::Answer::Ok)
        return;
    QTreeWidgetItem* item = TerGrupTV->currentItem();
    if (!item) return;
    const int key = keyOf(item);
    const bool group = !isMachine(item);
    try {
        AdminWork work(*dm_);
        DataSet& ds = dm_->IBTblDefs;
        // A group that still has machines is not deleted, and it becomes SelectedGrup.
        if (group && netparam::groupHasMachines(ds, key / 1000)) {
            SelectedGrup = key / 1000;
            msg::warning(QStringLiteral("Önce altındaki makinaları silmelisiniz !"));
            return;
        }
        if (!netparam::locateNode(ds, key))
            throw DbError(QStringLiteral("%1 numaralı kayıt tabloda bulunamadı.").arg(key));
        ds.remove();
        work.accept();
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    // Deleting the item also removes it from the tree.
    delete item;
    // SelectedGrup becomes -1 only when the deleted group was the selected one and no item is
    // current any more.
    if (group && SelectedGrup == key / 1000 && !TerGrupTV->currentItem()) SelectedGrup = -1;
}

void TMainForm::ASubeTanExecute() {
    if (!dm_) return;
    // Each parameter dialog is modal, lives on the stack for the call and works on the shared data
    // module.
    TFormSube w(*dm_, this);
    w.exec();
}

void TMainForm::ASisParExecute() {
    if (!dm_) return;
    TFormSisPar w(*dm_, TFormSisPar::PageProgram, this);
    // A dialog that could not open its data is not shown.
    if (w.opened()) w.exec();
}

void TMainForm::AOnlineParExecute() {
    if (!dm_) return;
    TFormSisPar w(*dm_, TFormSisPar::PageMagaza, this);
    if (w.opened()) w.exec();
}

void TMainForm::AImportParExecute() {
    if (!dm_) return;
    TFormImportPar w(*dm_, this);
    w.exec();
}

void TMainForm::AExportParExecute() {
    if (!dm_) return;
    TFormExportPar w(*dm_, this);
    w.exec();
}

void TMainForm::ARaporParExecute() {
    if (!dm_) return;
    TFormSatisRapPar w(*dm_, this);
    w.exec();
}

void TMainForm::ADataDelExecute() {
    if (!dm_) return;
    TFormDelete w(*dm_, this);
    w.exec();
}

void TMainForm::AUpdVersExecute() {
    if (!dm_) return;
    TFormUpdVersion w(*dm_, this);
    w.exec();
}

// The about box needs no data module, so it has no dm_ check.
void TMainForm::AAboutExecute() {
    TFormAbout box(this);
    box.exec();
}
