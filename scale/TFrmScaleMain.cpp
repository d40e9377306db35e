/*
 * Main window of the scale program: creating it opens the data module and publishes it through the
 * global KoraDM, then builds the actions, the stacked view holding the scale tree, and the status
 * bar. Selecting a tree node recomputes buttons_ from whether the node is a machine and its
 * NETPARAM machine type. The first show centres the window and reads the comms folder and the
 * producer flag. An application-wide event filter turns Enter into focus movement and makes the
 * link field open the web site.
 */
#include "scale/TFrmScaleMain.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "comfiles/KoraComFiles.h"
#include "data/AppSettings.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "ui/Messages.h"

namespace {

const char* kWebSite = "https://tarvik.example/";

}  // namespace

TFrmScaleMain::TFrmScaleMain(const QStringList& arguments, QWidget* parent)
    : QMainWindow(parent), arguments_(arguments) {
    setWindowTitle(QStringLiteral("Tarvik terazi iletisim paketi"));
    // Setting the flags replaces Qt's defaults, so the title bar keeps only the system menu,
    // minimize and close buttons.
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    FormCreate();
}

// The global is cleared only when it still points at this window's module, so a module set by
// another owner is left alone.
TFrmScaleMain::~TFrmScaleMain() {
    // Ending the program commits the open transaction.
    if (KoraDM == dm_.get()) KoraDM = nullptr;
}

// Linear search by object name over the actions made in buildActions; the first match wins, and
// nullptr comes back when none matches.
QAction* TFrmScaleMain::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name) return a;
    return nullptr;
}

void TFrmScaleMain::FormCreate() {
    // On failure create leaves dm_ null with the reason in failure_; the early return then skips
    // every widget, so failed() is the only thing callers may use.
    dm_ = TKoraDM::create(&failure_);
    if (!dm_) return;
    KoraDM = dm_.get();

    buildActions();
    buildViews();
    try {
        // If reading the rows throws, nodes_ keeps its earlier value and the tree stays empty, but
        // the window still opens.
        buildTree();
    } catch (const DbError& e) {
        msg::error(e.message());
    }

    // The buttons of the tree view start disabled until a machine is chosen.
    buttons_ = scaletree::buttonsFor(false, 0);

    statusBar()->setSizeGripEnabled(false);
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
    // Lets eventFilter open the site when the read-only field is clicked.
    LinkField->installEventFilter(this);
    statusBar()->addPermanentWidget(LinkField);

    // Enter moves the focus on, in every control of the window (it is consumed, not typed).
    qApp->installEventFilter(this);
    setFixedSize(800, 560);
}

void TFrmScaleMain::buildActions() {
    // Every action is recorded in actions_ so action(name) can find it; an empty key sequence
    // leaves the action without a shortcut.
    auto make = [this](const char* name, const QString& caption, const QKeySequence& key) {
        auto* a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        actions_.push_back(a);
        return a;
    };
    QAction* terTuslar = make("ATerTuslar", QStringLiteral("Terazi tuslari"), QKeySequence(Qt::Key_F4));
    // The toolbar shows text under the icon, so this shorter icon text is what appears there.
    terTuslar->setIconText(QStringLiteral("Tus ve rapor isl."));
    connect(terTuslar, &QAction::triggered, this, &TFrmScaleMain::ATerTuslarExecute);
    QAction* about = make("AAbout", QStringLiteral("Program hakkinda"), QKeySequence());
    connect(about, &QAction::triggered, this, &TFrmScaleMain::AAboutExecute);
    QAction* exitAction = make("AExit", QStringLiteral("Çikis"), QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(exitAction, &QAction::triggered, this, &QWidget::close);

    QMenu* view = menuBar()->addMenu(QStringLiteral("Görünüm"));
    view->addAction(terTuslar);
    QMenu* program = menuBar()->addMenu(QStringLiteral("Program"));
    program->addAction(about);
    program->addAction(exitAction);

    QToolBar* bar = addToolBar(QStringLiteral("Main"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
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
    // Only the new item matters; it is null when the tree is cleared, which TerGrupTVChange
    // ignores.
    connect(TerGrupTV, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { TerGrupTVChange(current); });
    views_->addWidget(scaleView_);
    setCentralWidget(views_);
    views_->setCurrentWidget(scaleView_);
}

void TFrmScaleMain::buildTree() {
    // Only two levels are shown: each top-level node and its direct children, because makeItem
    // does not recurse.
    nodes_ = scaletree::build(scaletree::readRows(dm_->trnParamConnection()));
    TerGrupTV->clear();
    const QIcon groupIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon machineIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    auto makeItem = [&](const scaletree::Node& n) {
        auto* item = new QTreeWidgetItem(QStringList{n.text});
        // TerGrupTVChange and selectNode read the node number from UserRole and the image from
        // UserRole + 1.
        item->setData(0, Qt::UserRole, n.number);
        item->setData(0, Qt::UserRole + 1, n.image);
        item->setIcon(0, n.isMachine() ? machineIcon : groupIcon);
        return item;
    };
    for (const auto& n : nodes_) {
        QTreeWidgetItem* item = makeItem(n);
        for (const auto& c : n.children) item->addChild(makeItem(c));
        TerGrupTV->addTopLevelItem(item);
    }
}

bool TFrmScaleMain::selectNode(int number) {
    // The iterator walks every item depth-first, so the first item with the number is chosen.
    QTreeWidgetItemIterator it(TerGrupTV);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == number) {
            TerGrupTV->setCurrentItem(*it);
            // Called directly as well, because setCurrentItem emits no change signal when the item
            // is already current.
            TerGrupTVChange(*it);
            return true;
        }
    }
    return false;
}

void TFrmScaleMain::TerGrupTVChange(QTreeWidgetItem* item) {
    if (!item) return;
    // Image 1 marks a machine. The type stays 0 when NETPARAM has no row for the number or the
    // read throws; for example, a machine whose MAKTIPI is 3 gives buttonsFor(true, 3), and a
    // group gives the same state as at start.
    const bool machine = item->data(0, Qt::UserRole + 1).toInt() == 1;
    int type = 0;
    if (machine) {
        DataSet& defs = dm_->IBTblDefs;
        try {
            if (scaletree::positionNetParam(defs, item->data(0, Qt::UserRole).toInt()))
                type = defs.asInt("MAKTIPI");
        } catch (const DbError& e) {
            msg::error(e.message());
        }
    }
    buttons_ = scaletree::buttonsFor(machine, type);
    item->setExpanded(true);
}

void TFrmScaleMain::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // shown_ limits FormShow to the first show; later shows after hiding do nothing extra.
    if (!shown_) FormShow();
}

void TFrmScaleMain::FormShow() {
    if (shown_ || !dm_) return;
    shown_ = true;
    // Centres on the available area: on a 1920x1040 screen at the origin, 959,519 minus 399,279
    // moves the 800x560 window to 560,240.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    try {
        // After a database fault both values keep whatever they held before.
        MX100_Path = Avery_var() ? app::mx100Folder() : app::DBPath();
        Ac4000_Urt_fl = Ac4000Urt_var();
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

bool TFrmScaleMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == LinkField && e->type() == QEvent::MouseButtonRelease) {
        QDesktopServices::openUrl(QUrl(QString::fromLatin1(kWebSite)));
        return true;
    }
    auto* w = qobject_cast<QWidget*>(watched);
    // The window() check leaves other windows alone, such as the about dialog, where Enter still
    // reaches its own controls; Enter with any modifier is passed on unchanged.
    if (e->type() == QEvent::KeyPress && w && w->window() == this) {
        auto* k = static_cast<QKeyEvent*>(e);
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier) {
            focusNextChild();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

void TFrmScaleMain::ATerTuslarExecute() { views_->setCurrentWidget(scaleView_); }

void TFrmScaleMain::AAboutExecute() {
    // The dialog lives on the stack and exec blocks until it closes; the labels and the button are
    // its children and are deleted with it.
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
