/*
 * Asks for the type, department and branch of a new scale group, or shows them for an existing
 * one. The caller may call setExisting before the first show; that first show then fills the
 * department and branch lists from the list connection and picks the kept positions. values()
 * returns the type index, the department's list position and the branch code read from the chosen
 * item's text; for an existing group the kept type and branch always win. Tamam warns a new group
 * about the import mode, sets the accepted mark and closes.
 */
#include "admin/windows/TFormGrupTan.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "admin/AdminTree.h"
#include "admin/NetParamRules.h"
#include "admin/windows/WindowSupport.h"
#include "ui/Messages.h"

TFormGrupTan::TFormGrupTan(const QString& listConnection, QWidget* parent)
    : QDialog(parent), listConnection_(listConnection) {
    setObjectName(QStringLiteral("FormGrupTan"));
    setWindowTitle(QStringLiteral("Grup tanımlama"));
    auto* top = new QVBoxLayout(this);
    BtnTamam = winsupport::toolButton(this, "BtnTamam", QStringLiteral("&Tamam"));
    BtnExit = winsupport::toolButton(this, "BtnExit", QStringLiteral("   iptal et ve çık   "));
    top->addLayout(winsupport::toolRow({BtnTamam, BtnExit}));
    auto* form = new QFormLayout;
    CmbGrupTipi = winsupport::combo(this, "CmbGrupTipi");
    // Each type name gets a leading space, and the list index is the type number that values()
    // returns.
    for (int t = 0; t < admintree::typeCount(); ++t)
        CmbGrupTipi->addItem(QLatin1Char(' ') + admintree::typeName(t));
    // No type is shown until FormShow or setExisting picks one.
    CmbGrupTipi->setCurrentIndex(-1);
    form->addRow(QStringLiteral("Terazi grup &tipi"), CmbGrupTipi);
    CmpDepartman = winsupport::combo(this, "CmpDepartman");
    form->addRow(QStringLiteral("Terazi &departmanı"), CmpDepartman);
    CmbSube = winsupport::combo(this, "CmbSube");
    form->addRow(QStringLiteral("Şube &no"), CmbSube);
    top->addLayout(form);
    connect(BtnTamam, &QPushButton::clicked, this, &TFormGrupTan::BtnTamamClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFormGrupTan::BtnExitClick);
    BtnTamam->setDefault(true);
    winsupport::centreOnDesktop(this);
}

// Must be called before the first show: FormShow reads existing_, subeKodu_ and depPos_ to choose
// the department and branch items.
void TFormGrupTan::setExisting(const machines::GroupValues& v) {
    existing_ = true;
    kept_ = v;
    subeKodu_ = v.subeno;
    depPos_ = v.depPos;
    // A type outside the list leaves nothing chosen; values() still returns the kept type.
    CmbGrupTipi->setCurrentIndex(v.type >= 0 && v.type < CmbGrupTipi->count() ? v.type : -1);
    CmbGrupTipi->setEnabled(false);
    CmbSube->setEnabled(false);
}

void TFormGrupTan::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!loaded_) FormShow();
}

void TFormGrupTan::FormShow() {
    loaded_ = true;
    QSqlDatabase db = QSqlDatabase::database(listConnection_);

    CmpDepartman->clear();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select DEPKODU, DEPISMI from DEPARTMAN"))) {
        msg::error(q.lastError().databaseText());
    } else {
        while (q.next())
            CmpDepartman->addItem(q.value(0).toString() + QLatin1Char('-') + q.value(1).toString());
    }
    CmpDepartman->setEnabled(CmpDepartman->count() > 0);
    if (CmpDepartman->count() > 0)
        CmpDepartman->setCurrentIndex(depPos_ >= 0 && depPos_ < CmpDepartman->count() ? depPos_
                                      : existing_                                     ? -1
                                                                                      : 0);

    CmbSube->clear();
    QSqlQuery s(db);
    s.setForwardOnly(true);
    if (!s.exec(QStringLiteral("select SUBEKODU, TANIMI from SUBETANIM ORDER BY SUBEKODU"))) {
        msg::error(s.lastError().databaseText());
    } else {
        int chosen = 0;
        while (s.next()) {
            // "0-YOK" goes in as item 0 only when the query returns at least one branch, so an
            // empty table leaves the list empty and disabled.
            if (CmbSube->count() == 0) CmbSube->addItem(QStringLiteral("0-YOK"));
            // The count taken before the add is the index the next item will have. With branches 3
            // and 5 and a kept code of 5, the items are "0-YOK", "3-…", "5-…" and chosen becomes
            // 2; with no match chosen stays 0, which is "0-YOK".
            if (subeKodu_ > 0 && s.value(0).toInt() == subeKodu_) chosen = CmbSube->count();
            CmbSube->addItem(s.value(0).toString() + QLatin1Char('-') + s.value(1).toString());
        }
        if (CmbSube->count() > 0) CmbSube->setCurrentIndex(chosen);
    }
    // The branch list is only open for a new group, and only when it has items.
    CmbSube->setEnabled(!existing_ && CmbSube->count() > 0);

    // A new group with no type chosen yet starts on type 1.
    if (!existing_ && CmbGrupTipi->currentIndex() < 0) CmbGrupTipi->setCurrentIndex(1);
    // Cleared on load, so the mark is only true after Tamam.
    accepted_ = false;
}

machines::GroupValues TFormGrupTan::values() const {
    machines::GroupValues v;
    // With no type chosen the value is 0.
    v.type = std::max(0, CmbGrupTipi->currentIndex());
    // With no department chosen, an existing group keeps its stored position and a new one gets 0.
    v.depPos = CmpDepartman->currentIndex() >= 0 ? CmpDepartman->currentIndex()
               : existing_                       ? kept_.depPos
                                                 : 0;
    // The code is the number before the first "-" of the chosen item.
    v.subeno = CmbSube->currentIndex() < 0 ? 0 : CmbSube->currentText().section('-', 0, 0).toInt();
    if (existing_) {
        // Type and branch cannot be changed here, even when the lists do not hold them.
        v.type = kept_.type;
        v.subeno = kept_.subeno;
    }
    return v;
}

void TFormGrupTan::BtnTamamClick() {
    if (!existing_) {
        // A group under a branch the import never fills would never get a PLU: say so, the
        // store may be about to change its import mode.
        QSqlQuery q(QSqlDatabase::database(listConnection_));
        q.setForwardOnly(true);
        // The warning is only considered when the VARPARAM query runs and returns a row; a failed
        // query passes silently. A value of 1 is passed as true.
        if (q.exec(QStringLiteral("select MULTIFILEMODE from VARPARAM")) && q.next()) {
            const QString warning =
                netparam::importBranchWarning(q.value(0).toInt() == 1, values().subeno);
            if (!warning.isEmpty()) msg::warning(warning);
        }
    }
    // Set before accept, so acceptedMark() is already true when exec returns.
    accepted_ = true;
    accept();
}

void TFormGrupTan::BtnExitClick() {
    // Closes without setting the accepted mark.
    reject();
}
