/*
 * A dialog for one network machine. The constructor builds the tool buttons, the disable box, the
 * address, timeout and description fields, an optional Eprom box and a status label. The caller
 * sets NotSend and the values before showing it, and reads values() after an accepted close. On
 * each show, the status label takes its text and colour from NotSend. "&Tamam" checks the
 * description and the address before accepting.
 */
#include "admin/windows/NetworkMachineDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "admin/windows/AddressEdit.h"
#include "admin/NetAddress.h"
#include "admin/windows/WindowSupport.h"
#include "ui/Messages.h"
#include "ui/windows/TypedText.h"

NetworkMachineDialog::NetworkMachineDialog(const QString& objectName, const QString& caption,
                                           bool withEprom, QWidget* parent)
    : QDialog(parent) {
    setObjectName(objectName);
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    BtnTamam = winsupport::toolButton(this, "BtnTamam", QStringLiteral("&Tamam"));
    BtnExit = winsupport::toolButton(this, "BtnExit", QStringLiteral("   iptal et ve çık   "));
    top->addLayout(winsupport::toolRow({BtnTamam, BtnExit}));

    CheckNotWork = new QCheckBox(QStringLiteral("Devre dışı bırak"), this);
    CheckNotWork->setObjectName(QStringLiteral("CheckNotWork"));
    // Without its own background fill, the red window colour that CheckNotWorkClick sets would not
    // be painted behind the box.
    CheckNotWork->setAutoFillBackground(true);
    top->addWidget(CheckNotWork);

    auto* form = new QFormLayout;
    // Four groups of three digits; the text is checked as an address on "&Tamam".
    EdtIPNO = new AddressEdit(QStringLiteral("EdtIPNO"), true, this);
    form->addRow(QStringLiteral("&IP adresi"), EdtIPNO);
    EdtTimeOut = new QSpinBox(this);
    EdtTimeOut->setObjectName(QStringLiteral("EdtTimeOut"));
    EdtTimeOut->setRange(0, 32767);  // TIMEOUT is a 16-bit column
    EdtTimeOut->setValue(0);
    form->addRow(QStringLiteral("Time&Out"), EdtTimeOut);
    EdtTanim = winsupport::lineEdit(this, "EdtTanim", 25);
    form->addRow(QStringLiteral("Terazi ta&nımı "), EdtTanim);
    top->addLayout(form);

    CheckEprom = new QCheckBox(QStringLiteral("Üretici Epromu kullanılıyor"), this);
    CheckEprom->setObjectName(QStringLiteral("CheckEprom"));
    // The Eprom box is never enabled here. It only shows the flag given by setValues, and only
    // when `withEprom`; values() returns that flag unchanged.
    CheckEprom->setEnabled(false);
    CheckEprom->setVisible(withEprom);
    top->addWidget(CheckEprom);

    auto* durum = new QFormLayout;
    LblDurum = new QLabel(this);
    LblDurum->setObjectName(QStringLiteral("LblDurum"));
    durum->addRow(QStringLiteral("İletişim "), LblDurum);
    top->addLayout(durum);

    connect(BtnTamam, &QPushButton::clicked, this, &NetworkMachineDialog::BtnTamamClick);
    connect(BtnExit, &QPushButton::clicked, this, &NetworkMachineDialog::BtnExitClick);
    connect(CheckNotWork, &QCheckBox::toggled, this, &NetworkMachineDialog::CheckNotWorkClick);
    // Enter in the dialog triggers "&Tamam".
    BtnTamam->setDefault(true);
    winsupport::centreOnDesktop(this);
}

void NetworkMachineDialog::setValues(const machines::NetworkValues& v) {
    // The address is shown as stored; padding happens only when the field is left, or in values().
    EdtIPNO->setText(v.ip);
    EdtTimeOut->setValue(v.timeout);
    EdtTanim->setText(v.description);
    CheckNotWork->setChecked(v.notWork);
    CheckEprom->setChecked(v.prodEprom);
}

machines::NetworkValues NetworkMachineDialog::values() const {
    machines::NetworkValues v;
    // Padding here as well means an address accepted without leaving the field is still returned
    // with three digits per group.
    v.ip = netaddr::padded(EdtIPNO->text().trimmed());
    v.timeout = EdtTimeOut->value();
    v.description = EdtTanim->text();
    v.notWork = CheckNotWork->isChecked();
    v.prodEprom = CheckEprom->isChecked();
    return v;
}

void NetworkMachineDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // Reset on every show, so a dialog shown again does not report an earlier acceptance.
    accepted_ = false;
    QPalette p = LblDurum->palette();
    if (NotSend) {
        LblDurum->setText(QStringLiteral("Son iletişimde bilgi gönderilemedi !"));
        p.setColor(QPalette::WindowText, Qt::red);
    } else {
        LblDurum->setText(QStringLiteral("Çalışıyor"));
        p.setColor(QPalette::WindowText, Qt::darkGreen);
    }
    LblDurum->setPalette(p);
    // Applied by hand because `toggled` fires only when setValues actually changed the box's
    // state.
    CheckNotWorkClick();
}

void NetworkMachineDialog::CheckNotWorkClick() {
    // Starting from the dialog's palette lets an unticked box lose the red instead of keeping it.
    QPalette p = palette();
    if (CheckNotWork->isChecked()) p.setColor(QPalette::Window, Qt::red);
    CheckNotWork->setPalette(p);
}

void NetworkMachineDialog::BtnTamamClick() {
    // A description the database cannot store keeps the dialog open with every value typed.
    if (!typedtext::storable(this)) return;
    const QString ip = EdtIPNO->text().trimmed();
    // The trimmed text is checked, not the padded form; focus returns to the field so the user can
    // correct it.
    if (!netaddr::isValid(ip)) {
        msg::warning(netaddr::invalidMessage(ip));
        EdtIPNO->setFocus();
        return;
    }
    // Set before accept(), so acceptedMark() is already true for anything reacting to the dialog's
    // close.
    accepted_ = true;
    accept();
}

void NetworkMachineDialog::BtnExitClick() {
    // accepted_ stays false on this path.
    reject();
}
