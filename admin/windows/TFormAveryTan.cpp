/*
 * Edits the Avery Berkel settings held in the current NETPARAM row. The constructor only builds
 * the controls; the first show fills the message list from MESAJLAR on the list connection and
 * copies the row's values in through machines::readAvery. Kaydet checks the IP address and port,
 * packs every control into an AveryValues and posts it through machines::writeAvery, closing only
 * when the post succeeds. Exit, Escape and closing the window all cancel what is pending. Each
 * radio group is a QGroupBox holding one QButtonGroup whose button ids are the positions that get
 * stored.
 */
#include "admin/windows/TFormAveryTan.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "admin/windows/AddressEdit.h"
#include "admin/MachineRecords.h"
#include "admin/NetAddress.h"
#include "admin/windows/WindowSupport.h"
#include "data/DataSet.h"
#include "ui/Messages.h"
#include "ui/windows/TypedText.h"

TFormAveryTan::TFormAveryTan(DataSet& netparam, const QString& listConnection, QWidget* parent)
    : QDialog(parent), ds_(netparam), listConnection_(listConnection) {
    setObjectName(QStringLiteral("FormAveryTan"));
    setWindowTitle(QStringLiteral("Avery Berkel terazi tanımı"));
    auto* top = new QVBoxLayout(this);
    BtnKaydet = winsupport::toolButton(this, "BtnKaydet", QStringLiteral("&Kaydet"));
    BtnExit = winsupport::toolButton(this, "BtnExit", QStringLiteral("   Ekrandan çık   "));
    top->addLayout(winsupport::toolRow({BtnKaydet, BtnExit}));

    RadMasSlv = radioGroup("RadMasSlv", QStringLiteral("Master/Slave "),
                           {QStringLiteral("Host (Master)"), QStringLiteral("Slave")});
    top->addWidget(RadMasSlv);
    auto* form = new QFormLayout;
    ComboHost = winsupport::combo(this, "ComboHost");
    // Host items show 1 to 49 but the stored value is the list index, so index 0 shows "  1" and
    // index 48 shows " 49".
    for (int i = 1; i <= 49; ++i) ComboHost->addItem(QStringLiteral("%1").arg(i, 3));
    ComboHost->setCurrentIndex(0);
    form->addRow(QStringLiteral("&Host no    :"), ComboHost);
    ComboSlave = winsupport::combo(this, "ComboSlave");
    // Slave items start at 0, so here the list index and the shown number are the same.
    for (int i = 0; i <= 49; ++i) ComboSlave->addItem(QStringLiteral("%1").arg(i, 3));
    ComboSlave->setCurrentIndex(0);
    form->addRow(QStringLiteral("S&lave no   :"), ComboSlave);
    // Typed as the other address fields; stored as typed.
    EdtIP = new AddressEdit(QStringLiteral("EdtIP"), false, this);
    form->addRow(QStringLiteral("&IP adresi      :"), EdtIP);
    EdtPort = winsupport::lineEdit(this, "EdtPort");
    // A new machine starts with port 0, which Kaydet accepts.
    EdtPort->setText(QStringLiteral("0"));
    form->addRow(QStringLiteral("&Port no        :"), EdtPort);
    EdtTanim = winsupport::lineEdit(this, "EdtTanim", 25);
    form->addRow(QStringLiteral("Terazi &tanımı "), EdtTanim);
    top->addLayout(form);

    RadProtocol = radioGroup("RadProtocol", QStringLiteral("Protocol  "),
                             {QStringLiteral("UDP"), QStringLiteral("TCP")});
    top->addWidget(RadProtocol);
    CheckTrn = new QCheckBox(QStringLiteral("Transaction"), this);
    CheckTrn->setObjectName(QStringLiteral("CheckTrn"));
    CheckTrn->setChecked(true);
    CheckData = new QCheckBox(QStringLiteral("Data Security"), this);
    CheckData->setObjectName(QStringLiteral("CheckData"));
    CheckData->setChecked(true);
    top->addWidget(CheckTrn);
    top->addWidget(CheckData);
    RadKlavye = radioGroup("RadKlavye", QStringLiteral("Klavye  "),
                           {QStringLiteral("M100 v.b."), QStringLiteral("M202 v.b.")});
    top->addWidget(RadKlavye);

    auto* frame = new QGroupBox(QStringLiteral("Gösterge mesajı  "), this);
    auto* fl = new QFormLayout(frame);
    ComboMesaj = winsupport::combo(frame, "ComboMesaj");
    ComboMesaj->setMaxVisibleItems(9);
    fl->addRow(QStringLiteral("&Mesaj"), ComboMesaj);
    top->addWidget(frame);

    connect(BtnKaydet, &QPushButton::clicked, this, &TFormAveryTan::BtnKaydetClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFormAveryTan::BtnExitClick);
    // idToggled fires for the button turned off as well as the one turned on; RadMasSlvClick only
    // reads the checked position, so the repeat does no harm.
    connect(RadMasSlv->findChild<QButtonGroup*>(), &QButtonGroup::idToggled, this,
            [this](int, bool) { RadMasSlvClick(); });
    BtnKaydet->setDefault(true);
    // Sets the slave box's state before any row is loaded, with the first position (Host) checked.
    RadMasSlvClick();
    winsupport::centreOnDesktop(this);
}

// Builds a horizontal radio group whose buttons get ids 0, 1, … in item order and object names
// such as "RadProtocol0". The first button is checked, so a group never starts with nothing
// chosen.
QGroupBox* TFormAveryTan::radioGroup(const char* name, const QString& caption,
                                     const QStringList& items) {
    auto* box = new QGroupBox(caption, this);
    box->setObjectName(QString::fromLatin1(name));
    auto* group = new QButtonGroup(box);
    auto* l = new QHBoxLayout(box);
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], box);
        r->setObjectName(QStringLiteral("%1%2").arg(QString::fromLatin1(name)).arg(i));
        group->addButton(r, i);
        l->addWidget(r);
    }
    group->button(0)->setChecked(true);
    return box;
}

int TFormAveryTan::position(QGroupBox* g) const {
    // checkedId is -1 when no button is checked; the clamp reads that as position 0.
    return std::max(0, g->findChild<QButtonGroup*>()->checkedId());
}

void TFormAveryTan::setPosition(QGroupBox* g, int p) {
    // A position with no button, such as 3 in a two-button group, leaves the current choice as it
    // is.
    if (QAbstractButton* b = g->findChild<QButtonGroup*>()->button(p)) b->setChecked(true);
}

void TFormAveryTan::RadMasSlvClick() {
    // A slave number only means something in the Slave position (1); in the Host position the box
    // is greyed out but keeps its value.
    ComboSlave->setEnabled(position(RadMasSlv) == 1);
}

void TFormAveryTan::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Loading runs on the first show only, so showing the dialog again does not overwrite what the
    // user has typed.
    if (!loaded_) FormShow();
}

void TFormAveryTan::FormShow() {
    loaded_ = true;
    saved_ = false;
    ComboMesaj->clear();
    QSqlQuery q(QSqlDatabase::database(listConnection_));
    q.setForwardOnly(true);
    // The messages come through the list connection, not the NETPARAM data set; a failed query
    // shows the database text and leaves the list empty.
    if (!q.exec(QStringLiteral("select * from MESAJLAR WHERE TANIMI=401"))) {
        msg::error(q.lastError().databaseText());
    } else {
        while (q.next())
            ComboMesaj->addItem(q.value("KODU").toString() + QStringLiteral(") ") +
                                q.value("MESAJ").toString());
    }
    const machines::AveryValues v = machines::readAvery(ds_);
    EdtIP->setText(v.ip);
    EdtPort->setText(QString::number(v.port));
    EdtTanim->setText(v.description);
    setPosition(RadMasSlv, v.isno);
    // A host or slave number outside the list leaves that combo on its first item.
    if (v.hostno >= 0 && v.hostno < ComboHost->count()) ComboHost->setCurrentIndex(v.hostno);
    if (v.slaveno >= 0 && v.slaveno < ComboSlave->count()) ComboSlave->setCurrentIndex(v.slaveno);
    setPosition(RadProtocol, v.protokol);
    CheckTrn->setChecked(v.trans);
    CheckData->setChecked(v.dataSec);
    setPosition(RadKlavye, v.keyboard);
    // The stored message value is used as a list position; one past the end of the list leaves
    // nothing chosen.
    ComboMesaj->setCurrentIndex(v.scrollkod < ComboMesaj->count() ? v.scrollkod : -1);
    // The role just loaded may differ from the one the constructor applied, so the slave box's
    // state is worked out again.
    RadMasSlvClick();
}

void TFormAveryTan::BtnKaydetClick() {
    // Stops here, before any other check, when typedtext::storable turns down what is typed in the
    // dialog.
    if (!typedtext::storable(this)) return;
    const QString ip = EdtIP->text().trimmed();
    // An invalid address shows netaddr's own message, and focus goes back to the field so it can
    // be corrected.
    if (!netaddr::isValid(ip)) {
        msg::warning(netaddr::invalidMessage(ip));
        EdtIP->setFocus();
        return;
    }
    bool ok = false;
    const QString portText = EdtPort->text().trimmed();
    const int port = portText.toInt(&ok);
    // For example "70000", "-1" or "12a" are refused, while "0" and "65535" pass.
    if (!ok || port < 0 || port > 65535) {
        msg::warning(QStringLiteral("\"%1\" geçerli bir port numarası değil !\rPort 0 ile 65535 "
                                    "arasında bir tam sayı olmalı.")
                         .arg(portText));
        EdtPort->setFocus();
        return;
    }
    machines::AveryValues v;
    v.ip = ip;
    v.port = port;
    v.description = EdtTanim->text();
    v.isno = position(RadMasSlv);
    v.hostno = ComboHost->currentIndex();
    v.slaveno = ComboSlave->currentIndex();
    v.protokol = position(RadProtocol);
    v.trans = CheckTrn->isChecked();
    v.dataSec = CheckData->isChecked();
    v.keyboard = position(RadKlavye);
    v.scrollkod = ComboMesaj->currentIndex();  // -1 with nothing chosen: the column stays
    // A refused row stays pending with the user's values; the dialog stays open.
    if (!winsupport::postRow(ds_, [&](DataSet& d) { machines::writeAvery(d, v); })) return;
    saved_ = true;
    // Reached only after a successful post, so saved() is true exactly when the row was written.
    accept();
}

void TFormAveryTan::BtnExitClick() {
    // Drops the row's pending changes, including a row the caller began for a new machine, then
    // closes through the base class's reject, because this class's own reject would call back
    // here.
    winsupport::cancelPending(ds_);
    QDialog::reject();
}

// Escape and the window's close button both go through here, so they drop pending changes just as
// the exit button does.
void TFormAveryTan::reject() {
    BtnExitClick();
}
