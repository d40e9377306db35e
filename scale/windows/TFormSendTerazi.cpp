/*
 * Builds the PLU sending dialog and turns its controls into a SendRun::Choices for SendRun::send.
 * The constructor lays out three radio panels and an options box, then FormCreate fills the branch
 * and department combos and enables each option that SendRun reports available. Every show hides
 * the branch and department panels the parameters switch off. BtnSendClick wraps the send between
 * two commits and rolls back on a DbError, and only a Done outcome closes the dialog as accepted.
 */
#include "scale/windows/TFormSendTerazi.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "scale/windows/TransferWindowShow.h"
#include "ui/Messages.h"

namespace {

// Runs inside the initializer of run_, which works because ownTargets_ is declared before run_ and
// already exists when assigned; with no given targets the dialog owns a StoreSendTargets that
// shows its transfers through the shared TransferWindowShow.
SendTargets* ensureTargets(const KoraContext& ctx, SendTargets* given,
                           std::unique_ptr<SendTargets>& own) {
    if (given) return given;
    own = std::make_unique<StoreSendTargets>(ctx, false, nullptr, &TransferWindowShow::instance());
    return own.get();
}

}  // namespace

TFormSendTerazi::TFormSendTerazi(const KoraContext& ctx, QWidget* parent, SendTargets* targets)
    : QDialog(parent), dm_(*ctx.KoraDM), run_(dm_, *ensureTargets(ctx, targets, ownTargets_)) {
    setWindowTitle(QStringLiteral("Terazilere PLU gönderimi"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    // Each panel gets its own QButtonGroup, so its two buttons exclude only each other, and the
    // first starts checked; the combo is added only when a slot for it is passed.
    auto radioPanel = [&](QGroupBox*& panel, QRadioButton*& first, QRadioButton*& second,
                          const QString& a, const QString& b, QComboBox** combo) {
        panel = new QGroupBox(this);
        auto* l = new QVBoxLayout(panel);
        first = new QRadioButton(a, panel);
        second = new QRadioButton(b, panel);
        auto* g = new QButtonGroup(panel);
        g->addButton(first);
        g->addButton(second);
        first->setChecked(true);
        l->addWidget(first);
        l->addWidget(second);
        if (combo) {
            *combo = new QComboBox(panel);
            l->addWidget(*combo);
        }
        layout->addWidget(panel);
    };
    radioPanel(PanelSube, RadSubeAll, RadSubeOne, QStringLiteral("Tüm şubelere gönder"),
               QStringLiteral("Sadece seçili şubeye gönder"), &ComboSube);
    radioPanel(PanelDep, RadDepAll, RadDepOne, QStringLiteral("Tüm departmanlara gönder"),
               QStringLiteral("Sadece seçili departmana gönder"), &ComboDep);
    radioPanel(PanelPLU, RadChangeAll, RadChangeOnly, QStringLiteral("Tüm PLU'ları gönder"),
               QStringLiteral("Sadece değişen PLU'ları gönder"), nullptr);
    PanelSec = new QGroupBox(this);
    auto* sec = new QVBoxLayout(PanelSec);
    CheckDel = new QCheckBox(QStringLiteral("Terazide kayıtlı bütün PLU ları sil !"), PanelSec);
    CheckMes = new QCheckBox(QStringLiteral("Ekstra mesaj tanımlarını gönder"), PanelSec);
    CheckMag =
        new QCheckBox(QStringLiteral("Mağaza ad ve Reklam (ACLAS) tanımlarını gönder"), PanelSec);
    sec->addWidget(CheckDel);
    sec->addWidget(CheckMes);
    sec->addWidget(CheckMag);
    layout->addWidget(PanelSec);
    auto* buttons = new QHBoxLayout;
    BtnSend = new QPushButton(QStringLiteral("Terazilere &gönder"), this);
    BtnExit = new QPushButton(QStringLiteral("Çıkış"), this);
    buttons->addWidget(BtnSend);
    buttons->addWidget(BtnExit);
    layout->addLayout(buttons);

    // clicked comes only from the user, so the checked state set above never runs these slots;
    // FormCreate disables the combos itself.
    connect(RadSubeAll, &QRadioButton::clicked, this, &TFormSendTerazi::RadSubeClick);
    connect(RadSubeOne, &QRadioButton::clicked, this, &TFormSendTerazi::RadSubeClick);
    connect(RadDepAll, &QRadioButton::clicked, this, &TFormSendTerazi::RadDepClick);
    connect(RadDepOne, &QRadioButton::clicked, this, &TFormSendTerazi::RadDepClick);
    connect(BtnSend, &QPushButton::clicked, this, &TFormSendTerazi::BtnSendClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFormSendTerazi::BtnExitClick);

    FormCreate();
}

TFormSendTerazi::~TFormSendTerazi() = default;

void TFormSendTerazi::FormCreate() {
    try {
        // On a DbError the rest of this block is skipped: the combos keep what was added and the
        // option boxes stay unchecked and enabled as created.
        branches_ = SendRun::branchItems(dm_.trnParamConnection());
        departments_ = SendRun::departmentItems(dm_.trnParamConnection());
        for (const auto& b : branches_) ComboSube->addItem(b.text);
        for (const auto& d : departments_) ComboDep->addItem(d.text);
        ComboSube->setCurrentIndex(0);
        ComboDep->setCurrentIndex(0);
        ComboSube->setEnabled(false);
        ComboDep->setEnabled(false);

        const SendRun::Availability a = run_.availability();
        CheckDel->setChecked(false);
        CheckDel->setEnabled(a.checkDel);
        CheckMes->setChecked(false);
        CheckMes->setEnabled(a.checkMes);
        CheckMag->setChecked(false);
        CheckMag->setEnabled(a.checkMag);
        // RadChangeAll stays checked unless SendRun's default asks for changed PLUs only.
        if (run_.changedOnlyDefault()) RadChangeOnly->setChecked(true);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

void TFormSendTerazi::showEvent(QShowEvent* e) {
    // Runs on every show, so a change of the branch or department flag takes effect at the next
    // opening; a panel shows only when its flag is exactly 1.
    FormShow();
    QDialog::showEvent(e);
}

void TFormSendTerazi::FormShow() {
    VarParam p(dm_.IBTblParam);
    PanelSube->setVisible(p.asInt("SUBEKULLAN_FL") == 1);
    PanelDep->setVisible(p.asInt("DEPKULLAN_FL") == 1);
    adjustSize();
}

void TFormSendTerazi::RadSubeClick() {
    if (RadSubeOne->isChecked()) {
        ComboSube->setEnabled(true);
    } else {
        ComboSube->setEnabled(false);
        // Index -1 leaves no branch selected, so choices() then gives branch code 0.
        ComboSube->setCurrentIndex(-1);
    }
}

void TFormSendTerazi::RadDepClick() {
    if (RadDepOne->isChecked()) {
        ComboDep->setEnabled(true);
    } else {
        // The department combo goes back to its first row instead, whose code choices() still
        // reads.
        ComboDep->setCurrentIndex(0);
        ComboDep->setEnabled(false);
    }
}

SendRun::Choices TFormSendTerazi::choices() const {
    SendRun::Choices c;
    c.oneBranch = RadSubeOne->isChecked();
    c.branchIndex = ComboSube->currentIndex();
    // An index outside the list, such as -1 after RadSubeAll, gives code 0; index 2 of three
    // branches gives the third branch's code.
    c.branchCode =
        c.branchIndex >= 0 && c.branchIndex < branches_.size() ? branches_[c.branchIndex].code : 0;
    c.oneDepartment = RadDepOne->isChecked();
    c.departmentIndex = ComboDep->currentIndex();
    c.departmentCode = c.departmentIndex >= 0 && c.departmentIndex < departments_.size()
                           ? departments_[c.departmentIndex].code
                           : 0;
    c.changedOnly = RadChangeOnly->isChecked();
    c.deleteAll = CheckDel->isChecked();
    c.messages = CheckMes->isChecked();
    c.storeInfo = CheckMag->isChecked();
    return c;
}

void TFormSendTerazi::BtnSendClick() {
    // AutoMode skips the question; answering no closes the window without sending and leaves
    // outcome_ as it was.
    if (!AutoMode &&
        !msg::yes(QStringLiteral("Plu bilgilerini terazilere göndermek istediğinizden \r\r"
                                 "                  emin misiniz?"))) {
        close();
        return;
    }
    try {
        // The machine rows and PLUs as they are now (another program may have changed them
        // while this window was open), and the sending's marks committed when it ends.
        dm_.commit();
        outcome_ = run_.send(choices());
        dm_.commit();
    } catch (const DbError& e) {
        // A failing rollback is swallowed so the user sees the send's own error.
        try {
            dm_.rollback();
        } catch (const DbError&) {
        }
        msg::error(e.message());
        outcome_ = SendRun::Outcome::Aborted;
    }
    // A refused choice or a file that could not be written leaves the dialog open.
    if (outcome_ == SendRun::Outcome::Done) accept();
}

// IBPLU is moved back to its first row before the dialog is rejected.
void TFormSendTerazi::BtnExitClick() {
    dm_.IBPLU.first();
    reject();
}
