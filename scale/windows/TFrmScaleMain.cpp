/*
 * Builds and runs the scale program's main window. Creation opens the data module, wires the
 * unattended-mode driver, builds the actions, menus, tool bar, stacked views and the group/machine
 * tree, and then starts the driver with the command-line arguments. Tree items carry the node
 * number in Qt::UserRole and an image code in UserRole + 1, where 1 marks a machine; selection,
 * double-click and the tree buttons all read those roles. Dialogs and scale operations are
 * bracketed by pauseTimer() and resumeTimer(). The first show starts the countdowns, and closing
 * saves the geometry and commits.
 */
#include "scale/windows/TFrmScaleMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "data/AppSettings.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "import/windows/TFormImport.h"
#include "scale/AutoDriver.h"
#include "scale/StopSignals.h"
#include "scale/UnattendedStart.h"
#include "scale/windows/TFormSendTerazi.h"
#include "scale/windows/TSatRaporFrm.h"
#include "scale/windows/TransferWindowShow.h"
#include "scale/windows/TreeButtons.h"
#include "ui/Messages.h"
#include "ui/windows/WindowMemory.h"

namespace {

// Shown in the status bar's read-only link field, and opened by the event filter when that field
// is clicked.
const char* kWebSite = "https://tarvik.example/";
// Where the window's size and columns are kept per user (ui/windows/WindowMemory.h).
const QString kProgram = QStringLiteral("TarvikScale");

}  // namespace

TFrmScaleMain::TFrmScaleMain(const QStringList& arguments, QWidget* parent, SendTargets* targets)
    : QMainWindow(parent), arguments_(arguments), targets_(targets) {
    setWindowTitle(QStringLiteral("Tarvik terazi iletisim paketi"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    // All further setup runs in FormCreate, which stops early if the data module does not open.
    FormCreate();
}

// The data module's end; closing the window committed (commitAtEnd).
TFrmScaleMain::~TFrmScaleMain() = default;

QAction* TFrmScaleMain::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name) return a;
    return nullptr;
}

// Off unless the program sets it before constructing the window; FormCreate reads it once.
bool TFrmScaleMain::installStopSignals = false;

void TFrmScaleMain::FormCreate() {
    // On failure create returns null and writes the reason into failure_; the rest of the setup is
    // then skipped, so failed() is true and failureMessage() holds the text.
    dm_ = TKoraDM::create(&failure_);
    if (!dm_) return;
    ctx_.KoraDM = dm_.get();
    // The driver is parented to this window, so it lives as long as the window does.
    driver_ = new AutoDriver(ctx_, targets_, &TransferWindowShow::instance(), this);
    // After the database opened: its client library sets handlers of its own.
    if (installStopSignals)
        connect(StopSignals::install(), &StopSignals::stopRequested, driver_,
                &AutoDriver::stopSignalled);

    // buildViews creates TerGrupTV and, through buildPluViews, the PLU views; buildTree only fills
    // the tree afterwards.
    buildActions();
    buildViews();
    try {
        buildTree();
    } catch (const DbError& e) {
        msg::error(e.message());
    }

    // The buttons of the tree view start disabled until a machine is chosen.
    buttons_ = scaletree::buttonsFor(false, 0);

    statusBar()->setSizeGripEnabled(true);
    StatusPanel0 = new QLabel(QStringLiteral(" Tarvik"), this);
    StatusPanel0->setFixedWidth(280);
    StatusPanel0->setFrameStyle(QFrame::Panel | QFrame::Raised);
    StatusPanel1 = new QLabel(QStringLiteral(" Terazi yönetim paketi   Vers.14.2"), this);
    StatusPanel1->setFixedWidth(260);
    statusBar()->addWidget(StatusPanel0);
    statusBar()->addWidget(StatusPanel1);
    LinkField = new QLineEdit(QString::fromLatin1(kWebSite), this);
    LinkField->setReadOnly(true);
    LinkField->setCursor(Qt::PointingHandCursor);
    LinkField->installEventFilter(this);
    // The whole address, whatever the font and scale.
    QStyleOptionFrame frame;
    // The option takes the field's state, palette and font from initFrom and its frame width from
    // the current style. sizeFromContents then adds that frame and the margins to the text size,
    // with 8 pixels of slack on the width. The result is only a minimum, so the field can still
    // grow.
    frame.initFrom(LinkField);
    frame.lineWidth = LinkField->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame);
    const QFontMetrics fm = LinkField->fontMetrics();
    LinkField->setMinimumWidth(
        LinkField->style()
            ->sizeFromContents(QStyle::CT_LineEdit, &frame,
                               QSize(fm.horizontalAdvance(LinkField->text()) + 8, fm.height()),
                               LinkField)
            .width());
    statusBar()->addPermanentWidget(LinkField);

    // Enter moves the focus on, in every control of the window (it is consumed, not typed).
    qApp->installEventFilter(this);
    // 800x560 on first start; afterwards as the user left it.
    windowmemory::restore(this, kProgram, QSize(800, 560));

    // The driver reports countdown text through these callbacks. The panels exist only after
    // FormShow and only for active countdowns, so any text that comes before then is dropped.
    driver_->countdowns().showImport = [this](const QString& t) {
        if (ImportPanel) ImportPanel->setText(t);
    };
    driver_->countdowns().showControl = [this](const QString& t) {
        if (ControlPanel) ControlPanel->setText(t);
    };
    // After each unattended run the PLU list and the tree's status marks are read again, as after
    // a manual send.
    driver_->afterRun = [this] {
        refreshList();
        refreshScaleStatus();
    };
    driver_->closeProgram = [this] { close(); };
    // Started last, after every callback is set.
    driver_->start(arguments_);
}

void TFrmScaleMain::buildActions() {
    // make names each action, sets a shortcut only when one is given, and records it in actions_
    // for action() and for the window-wide loop below.
    auto make = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        actions_.push_back(a);
        return a;
    };
    QAction* terTuslar =
        make("ATerTuslar", QStringLiteral("Terazi tuslari"), QKeySequence(Qt::Key_F4));
    terTuslar->setIconText(QStringLiteral("Tus ve rapor isl."));
    connect(terTuslar, &QAction::triggered, this, &TFrmScaleMain::ATerTuslarExecute);
    QAction* about = make("AAbout", QStringLiteral("Program hakkinda"), QKeySequence());
    connect(about, &QAction::triggered, this, &TFrmScaleMain::AAboutExecute);
    QAction* exitAction =
        make("AExit", QStringLiteral("Çikis"), QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QAction* send =
        make("ATeraziExport", QStringLiteral("Terazilere &gönder"), QKeySequence(Qt::Key_F1));
    connect(send, &QAction::triggered, this, &TFrmScaleMain::ATeraziExportExecute);
    QAction* import =
        make("ADosyadanAl", QStringLiteral("Dosyadan I&mport"), QKeySequence(Qt::Key_F5));
    connect(import, &QAction::triggered, this, &TFrmScaleMain::ADosyadanAlExecute);
    auto plain = [&](const char* name, const QString& caption, const QKeySequence& key,
                     void (TFrmScaleMain::*slot)()) {
        QAction* a = make(name, caption, key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QAction* pluEkran = plain("APLUEkran", QStringLiteral("PLU &tablosu"), QKeySequence(Qt::Key_F3),
                              &TFrmScaleMain::APLUEkranExecute);
    QAction* pluEdit = plain("APLUEdit", QStringLiteral("&PLU tanitimi"), QKeySequence(),
                             &TFrmScaleMain::APLUEditExecute);
    QAction* exportFile = plain("ADosyayaAktar", QStringLiteral("Dosyaya &export"),
                                QKeySequence(Qt::Key_F6), &TFrmScaleMain::ADosyayaAktarExecute);
    QAction* logs = plain("ALogPreview", QStringLiteral("Log izleme"), QKeySequence(Qt::Key_F9),
                          &TFrmScaleMain::ALogPreviewExecute);
    plain("ATrnPreview", QStringLiteral("Iletisim izleme"), QKeySequence(Qt::Key_F10),
          &TFrmScaleMain::ATrnPreviewExecute);
    QAction* messages = plain("AMsgTan", QStringLiteral("Mesaj tanimlari"),
                              QKeySequence(Qt::Key_F12), &TFrmScaleMain::AMsgTanExecute);
    QAction* print = plain("APrintPLU", QStringLiteral("PLU lari yazdir"), QKeySequence(),
                           &TFrmScaleMain::APrintPLUExecute);
    QAction* preview = plain("APrintPre", QStringLiteral("Yazici önizleme"), QKeySequence(),
                             &TFrmScaleMain::APrintPreExecute);
    QAction* excel = plain("APLUExcel", QStringLiteral("PLU'lari excel'e aktar"), QKeySequence(),
                           &TFrmScaleMain::APLUExcelExecute);
    QAction* durum = plain("ATeraziDurum", QStringLiteral("Terazi &durumu"),
                           QKeySequence(Qt::Key_F8), &TFrmScaleMain::ATeraziDurumExecute);
    // Window-wide short-cuts: they work in every view.
    for (QAction* a : actions_) addAction(a);

    QMenu* plu = menuBar()->addMenu(QStringLiteral("PLU islemleri"));
    plu->addAction(send);
    plu->addSeparator();
    plu->addAction(import);
    plu->addAction(exportFile);
    plu->addSeparator();
    plu->addAction(print);
    plu->addAction(preview);
    plu->addSeparator();
    plu->addAction(excel);
    QMenu* view = menuBar()->addMenu(QStringLiteral("Görünüm"));
    view->addAction(pluEkran);
    view->addAction(terTuslar);
    view->addAction(logs);
    view->addAction(messages);
    view->addAction(durum);
    // The report menu's actions are made after the loop that adds actions to the window, so they
    // are reached only through the menu; neither has a shortcut.
    QAction* raporBilgial =
        make("RaporBilgial", QStringLiteral("Gün sonu rapor çekme islemleri"), QKeySequence());
    connect(raporBilgial, &QAction::triggered, this, &TFrmScaleMain::RaporBilgialClick);
    QAction* satRaporlar = make("Satraporlar1", QStringLiteral("Satis raporlari"), QKeySequence());
    connect(satRaporlar, &QAction::triggered, this, &TFrmScaleMain::Satraporlar1Click);
    QMenu* rapor = menuBar()->addMenu(QStringLiteral("Rapor"));
    rapor->addAction(raporBilgial);
    rapor->addAction(satRaporlar);
    QMenu* program = menuBar()->addMenu(QStringLiteral("Program"));
    program->addAction(about);
    program->addAction(exitAction);

    QToolBar* bar = addToolBar(QStringLiteral("Main"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->addAction(send);
    bar->addAction(pluEkran);
    bar->addAction(pluEdit);
    bar->addAction(import);
    bar->addAction(exportFile);
    bar->addAction(terTuslar);
    bar->addAction(about);
}

void TFrmScaleMain::buildViews() {
    views_ = new QStackedWidget(this);
    scaleView_ = new QWidget(views_);
    auto* layout = new QVBoxLayout(scaleView_);
    TerGrupTV = new QTreeWidget(scaleView_);
    TerGrupTV->setHeaderHidden(true);
    TerGrupTV->setObjectName(QStringLiteral("TerGrupTV"));
    layout->addWidget(TerGrupTV);
    connect(TerGrupTV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TerGrupTVChange(current); });
    connect(TerGrupTV, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { TerGrupTVDblClick(item); });
    auto* treeButtons = new QHBoxLayout;
    auto treeButton = [&](const char* name, const QString& text, void (TFrmScaleMain::*slot)()) {
        auto* b = new QPushButton(text, scaleView_);
        b->setObjectName(QString::fromLatin1(name));
        b->setEnabled(false);
        connect(b, &QPushButton::clicked, this, slot);
        treeButtons->addWidget(b);
        return b;
    };
    BtnTerTus =
        treeButton("BtnTerTus", QStringLiteral("Tus ta&nimlari"), &TFrmScaleMain::BtnTerTusClick);
    BtnTusSend = treeButton("BtnTusSend", QStringLiteral("&Teraziye gönder"),
                            &TFrmScaleMain::BtnTusSendClick);
    BtnRapor = treeButton("BtnRapor", QStringLiteral("&Rapor al"), &TFrmScaleMain::BtnRaporClick);
    layout->addLayout(treeButtons);
    views_->addWidget(scaleView_);
    setCentralWidget(views_);
    buildPluViews();
}

void TFrmScaleMain::buildTree() {
    // Reads the group and machine rows over the trnParamConnection() connection and builds the
    // node list; a DbError from here propagates to FormCreate.
    nodes_ = scaletree::build(scaletree::readRows(dm_->trnParamConnection()));
    TerGrupTV->clear();
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon machineIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    // Other methods tell a machine by image code 1 in UserRole + 1 and find its row by the number
    // in UserRole.
    auto makeItem = [&](const scaletree::Node& n) {
        auto* item = new QTreeWidgetItem(QStringList{n.text});
        item->setData(0, Qt::UserRole, n.number);
        item->setData(0, Qt::UserRole + 1, n.image);
        item->setIcon(0, n.isMachine() ? machineIcon : groupIcon);
        return item;
    };
    // The tree is two levels deep: each top-level node gets its direct children as items.
    for (const auto& n : nodes_) {
        QTreeWidgetItem* item = makeItem(n);
        for (const auto& c : n.children) item->addChild(makeItem(c));
        TerGrupTV->addTopLevelItem(item);
    }
    // Replaces the machine icons set above with status marks.
    refreshScaleStatus();
}

bool TFrmScaleMain::selectNode(int number) {
    // Walks every item depth-first and selects the first one whose number matches. It then calls
    // TerGrupTVChange directly, so the buttons update even when the item was already current and
    // no signal fires.
    QTreeWidgetItemIterator it(TerGrupTV);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == number) {
            TerGrupTV->setCurrentItem(*it);
            TerGrupTVChange(*it);
            return true;
        }
    }
    return false;
}

void TFrmScaleMain::TerGrupTVChange(QTreeWidgetItem* item) {
    if (!item) return;
    // Image code 1 marks a machine; groups keep type 0.
    const bool machine = item->data(0, Qt::UserRole + 1).toInt() == 1;
    int type = 0;
    if (machine) {
        DataSet& defs = dm_->IBTblDefs;
        try {
            // positionNetParam moves the definitions data set to the machine's row. When it finds
            // no row, or reading throws, type stays 0 and buttonsFor decides with that.
            if (scaletree::positionNetParam(defs, item->data(0, Qt::UserRole).toInt()))
                type = defs.asInt("MAKTIPI");
        } catch (const DbError& e) {
            msg::error(e.message());
        }
    }
    // buttons_ is also what buttons() reports, so it stays in step with the buttons' enabled
    // state.
    buttons_ = scaletree::buttonsFor(machine, type);
    if (BtnDateSend) BtnDateSend->setEnabled(buttons_.dateSend);
    BtnTerTus->setEnabled(buttons_.terTus);
    BtnTusSend->setEnabled(buttons_.tusSend);
    BtnRapor->setEnabled(buttons_.rapor);
    item->setExpanded(true);
}

void TFrmScaleMain::closeEvent(QCloseEvent* e) {
    // The geometry is saved before the commit, so it is kept even when the commit reports a
    // failure.
    windowmemory::save(this, kProgram);
    commitAtEnd();
    QMainWindow::closeEvent(e);
}

void TFrmScaleMain::commitAtEnd() {
    // Ending the program makes the open work durable; a failure is shown, not passed over.
    if (dm_) dm_->commitAtEnd();
}

// The base handler runs first; FormShow runs only on the first show.
void TFrmScaleMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!shown_) FormShow();
}

void TFrmScaleMain::FormShow() {
    // FormShow can also be called directly. shown_ makes a second call do nothing, and a window
    // without a data module never starts its timers.
    if (shown_ || !dm_) return;
    shown_ = true;
    // Fills the context's comms folder and producer flag before the timers start.
    unattended::readCommsSettings(ctx_);

    // The countdowns of the unattended mode, read once.
    const automode::Config config = driver_->startTimers();
    auto panel = [this] {
        auto* l = new QLabel(this);
        l->setFixedWidth(140);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameStyle(QFrame::NoFrame);
        statusBar()->addWidget(l);
        return l;
    };
    // Panels are appended after the fixed ones, and only for the countdowns the configuration
    // turns on.
    if (config.importActive) ImportPanel = panel();
    if (config.controlActive) ControlPanel = panel();
}

QString TFrmScaleMain::importPanelText() const {
    return ImportPanel ? ImportPanel->text() : QString();
}
QString TFrmScaleMain::controlPanelText() const {
    return ControlPanel ? ControlPanel->text() : QString();
}

void TFrmScaleMain::pauseTimer() {
    driver_->pauseTimer();
}

void TFrmScaleMain::resumeTimer() {
    driver_->resumeTimer();
}

// The send dialog is scoped so it is destroyed before the list and the tree marks are read again;
// the timer resumes last.
void TFrmScaleMain::ATeraziExportExecute() {
    pauseTimer();
    {
        TFormSendTerazi d(ctx_, this, targets_);
        d.exec();
    }
    refreshList();
    refreshScaleStatus();
    resumeTimer();
}

void TFrmScaleMain::ADosyadanAlExecute() {
    pauseTimer();
    {
        // After an import the list is read again, but the tree marks are not.
        TFormImport w(*dm_, this);
        w.exec();
    }
    refreshList();
    resumeTimer();
}

// Installed both on the link field and on the application. A mouse release on the field opens the
// address and is consumed. A Return or Enter without modifiers in any widget of this window moves
// the focus on and is consumed. Keys with modifiers, and keys in other windows such as dialogs, go
// through.
bool TFrmScaleMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == LinkField && e->type() == QEvent::MouseButtonRelease) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite)));
        return true;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    if (e->type() == QEvent::KeyPress && w && w->window() == this) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
            k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

// Switching to the scale view pauses the timer, and showView or APLUEkranExecute resumes it when
// the user leaves. Nothing happens when the view already shows or the editor refuses to be left.
void TFrmScaleMain::ATerTuslarExecute() {
    if (views_->currentWidget() == scaleView_) return;
    if (!leaveEditor()) return;
    pauseTimer();
    views_->setCurrentWidget(scaleView_);
}

void TFrmScaleMain::AAboutExecute() {
    QDialog box(this);
    box.setWindowTitle(QStringLiteral("Program hakkinda"));
    auto* layout = new QVBoxLayout(&box);
    auto* picture = new QLabel(&box);
    picture->setPixmap(style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(64, 64));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    for (const QString& line :
         {QStringLiteral("Ekin Yazılım"), QStringLiteral("İstanbul"),
          QStringLiteral("Ishida Ac4000/Bc4000 , Ac3000/Bc3000"),
          QStringLiteral("Astra Pole ve XT terazileri için kontrol programı")})
        layout->addWidget(new QLabel(line, &box), 0, Qt::AlignHCenter);
    auto* ok = new QPushButton(QStringLiteral("&Tamam"), &box);
    connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    box.exec();
}

// Only machine items open the key editor; group items and a null item are ignored.
void TFrmScaleMain::TerGrupTVDblClick(QTreeWidgetItem* item) {
    if (!item || item->data(0, Qt::UserRole + 1).toInt() != 1) return;
    pauseTimer();
    treebuttons::openKeyEditor(ctx_, item->data(0, Qt::UserRole).toInt(), this);
    resumeTimer();
}

void TFrmScaleMain::BtnTerTusClick() {
    TerGrupTVDblClick(TerGrupTV->currentItem());
}

// Sends the machine's key layout, then reads the marks again so the tree shows the attempt's
// result.
void TFrmScaleMain::BtnTusSendClick() {
    QTreeWidgetItem* item = TerGrupTV->currentItem();
    if (!item || item->data(0, Qt::UserRole + 1).toInt() != 1) return;
    pauseTimer();
    treebuttons::sendKeys(ctx_, item->data(0, Qt::UserRole).toInt());
    refreshScaleStatus();
    resumeTimer();
}

// Unlike the other tree buttons, it also runs for a group or no item: readTotals then gets machine
// false and number 0.
void TFrmScaleMain::BtnRaporClick() {
    QTreeWidgetItem* item = TerGrupTV->currentItem();
    const bool machine = item && item->data(0, Qt::UserRole + 1).toInt() == 1;
    pauseTimer();
    treebuttons::readTotals(ctx_, machine, machine ? item->data(0, Qt::UserRole).toInt() : 0,
                            QDateTime::currentDateTime());
    refreshScaleStatus();
    resumeTimer();
}

void TFrmScaleMain::Satraporlar1Click() {
    pauseTimer();
    TSatRaporFrm report(*dm_, app::DBPath(), this);
    report.exec();
    resumeTimer();
}
