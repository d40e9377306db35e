/*
 * The dialog of a serial-line machine, bound to a NETPARAM data set. The constructor fills the
 * port, baud, char-length and stop-bit lists, the parity and price-divider radio groups, the Eprom
 * box and the description. On the first show, FormShow() loads the stored row unless NewMode is
 * set, and warns about any stored value the controls cannot show. "&Kaydet" posts all controls
 * through winsupport::postRow and accepts. "Ekrandan çık", Escape and the close button cancel the
 * pending row.
 */
#include "admin/windows/TFormACBCTan.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QVBoxLayout>

#include "admin/MachineRecords.h"
#include "admin/windows/WindowSupport.h"
#include "data/DataSet.h"
#include "ui/Messages.h"
#include "ui/windows/TypedText.h"

TFormACBCTan::TFormACBCTan(DataSet& netparam, QWidget* parent) : QDialog(parent), ds_(netparam) {
    setObjectName(QStringLiteral("FormACBCTan"));
    setWindowTitle(QStringLiteral("Ishida Ac/Bc 3000 - Astra tanımları"));
    auto* top = new QVBoxLayout(this);
    BtnKaydet = winsupport::toolButton(this, "BtnKaydet", QStringLiteral("&Kaydet"));
    BtnExit = winsupport::toolButton(this, "BtnExit", QStringLiteral("   Ekrandan çık   "));
    top->addLayout(winsupport::toolRow({BtnKaydet, BtnExit}));

    auto* form = new QFormLayout;
    ComboPort = winsupport::combo(this, "ComboPort");
    // Index i - 1 is COM i, so the stored port number is the list index: index 0 is COM 1. Numbers
    // below 10 get an extra space.
    for (int i = 1; i <= 35; ++i)
        ComboPort->addItem(i < 10 ? QStringLiteral("COM  %1  :").arg(i)
                                  : QStringLiteral("COM %1 :").arg(i));
    ComboPort->setCurrentIndex(0);
    form->addRow(QStringLiteral("&Port"), ComboPort);
    ComboBaud = winsupport::combo(this, "ComboBaud");
    // Same order as SerialSettings::baudTexts(), so the list index is baudIndex; the default,
    // index 1, is 2400.
    ComboBaud->addItems(
        {"  1200", "  2400", "  4800", "  9600", "14400", "19200", "28800", "38400", "57600"});
    ComboBaud->setCurrentIndex(1);
    form->addRow(QStringLiteral("&Baud"), ComboBaud);
    ComboCL = winsupport::combo(this, "ComboCL");
    // The index is the data bits minus 5; the default, index 2, is 7 bits.
    ComboCL->addItems({"5", "6", "7", "8"});
    ComboCL->setCurrentIndex(2);
    form->addRow(QStringLiteral("&Char Length"), ComboCL);
    ComboSB = winsupport::combo(this, "ComboSB");
    // The index is the stop bits minus 1.
    ComboSB->addItems({" 1", " 2"});
    ComboSB->setCurrentIndex(0);
    form->addRow(QStringLiteral("&Stop Bit"), ComboSB);
    top->addLayout(form);

    RadioParity = new QGroupBox(QStringLiteral(" Parity  "), this);
    RadioParity->setObjectName(QStringLiteral("RadioParity"));
    parityGroup_ = new QButtonGroup(this);
    auto* pl = new QHBoxLayout(RadioParity);
    RadParityNo = new QRadioButton(QStringLiteral("No"), RadioParity);
    RadParityOdd = new QRadioButton(QStringLiteral("Odd"), RadioParity);
    RadParityEven = new QRadioButton(QStringLiteral("Even"), RadioParity);
    int id = 0;
    for (QRadioButton* r : {RadParityNo, RadParityOdd, RadParityEven}) {
        r->setObjectName(QStringLiteral("RadioParity%1").arg(id));
        // Button ids 0, 1 and 2 match SerialSettings parity (none, odd, even), and Even is the
        // default, as it is there.
        parityGroup_->addButton(r, id++);
        pl->addWidget(r);
    }
    RadParityEven->setChecked(true);
    top->addWidget(RadioParity);

    RadioBolen = new QGroupBox(QStringLiteral("Fiat bölen"), this);
    RadioBolen->setObjectName(QStringLiteral("RadioBolen"));
    bolenGroup_ = new QButtonGroup(this);
    auto* bl = new QHBoxLayout(RadioBolen);
    id = 0;
    for (const char* t : {"    1 / 1", "    1 / 10", "    1 / 100", "    1 / 1000"}) {
        auto* r = new QRadioButton(QString::fromLatin1(t), RadioBolen);
        r->setObjectName(QStringLiteral("RadioBolen%1").arg(id));
        // Ids 0 to 3 are the stored price-divider value (fiatBolen).
        bolenGroup_->addButton(r, id++);
        bl->addWidget(r);
    }
    bolenGroup_->button(0)->setChecked(true);
    top->addWidget(RadioBolen);

    CheckEprom = new QCheckBox(QStringLiteral("Üretici Epromu kullanılıyor"), this);
    CheckEprom->setObjectName(QStringLiteral("CheckEprom"));
    top->addWidget(CheckEprom);
    auto* tanim = new QFormLayout;
    EdtTanim = winsupport::lineEdit(this, "EdtTanim", 25);
    tanim->addRow(QStringLiteral("Terazi &tanımı (Astra)"), EdtTanim);
    top->addLayout(tanim);

    connect(BtnKaydet, &QPushButton::clicked, this, &TFormACBCTan::BtnKaydetClick);
    connect(BtnExit, &QPushButton::clicked, this, &TFormACBCTan::BtnExitClick);
    BtnKaydet->setDefault(true);
    winsupport::centreOnDesktop(this);
}

int TFormACBCTan::parity() const {
    // checkedId() is -1 when no button is checked; clamping makes that 0, no parity.
    return std::max(0, parityGroup_->checkedId());
}

void TFormACBCTan::setParity(int p) {
    // An id with no button leaves the current choice as it is.
    if (QAbstractButton* b = parityGroup_->button(p)) b->setChecked(true);
}

// Takes the preset from a fresh SerialSettings: baud index 7 (38400), 8 data bits (list index 3)
// and parity 0. Stop bits and port are left untouched.
void TFormACBCTan::applyAstraPreset() {
    SerialSettings s;
    s.applyAstraPreset();
    ComboBaud->setCurrentIndex(s.baudIndex);
    ComboCL->setCurrentIndex(s.dataBits - 5);
    setParity(s.parity);
}

void TFormACBCTan::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // loaded_ limits FormShow to the first show, so showing the dialog again does not reload the
    // row over the user's edits.
    if (!loaded_) FormShow();
}

void TFormACBCTan::FormShow() {
    loaded_ = true;
    saved_ = false;
    // In NewMode the controls keep the constructor's defaults and nothing is read.
    if (NewMode) return;
    machines::SerialValues v;
    // What the controls show now stays where the stored text cannot be read.
    v.settings.baudIndex = ComboBaud->currentIndex();
    v.settings.parity = parity();
    v.settings.dataBits = ComboCL->currentIndex() + 5;
    v.settings.stopBits = ComboSB->currentIndex() + 1;
    QString error;
    // A false answer adds its error to the warning; the values in `v` are applied below either
    // way.
    const bool ok = machines::readSerial(ds_, &v, &error);
    QStringList problems;
    if (!ok) problems << error;
    // A port beyond the 35 entries, for example 39 (COM 40), keeps the list's current choice, and
    // the warning says saving writes that choice.
    if (v.port >= 0 && v.port < ComboPort->count())
        ComboPort->setCurrentIndex(v.port);
    else
        problems << QStringLiteral(
                        "Kayıtlı port (COM %1) listede yok; \"&Kaydet\" seçili portu yazar.")
                        .arg(v.port + 1);
    ComboBaud->setCurrentIndex(v.settings.baudIndex);
    setParity(v.settings.parity);
    ComboCL->setCurrentIndex(v.settings.dataBits - 5);
    ComboSB->setCurrentIndex(v.settings.stopBits - 1);
    CheckEprom->setChecked(v.prodEprom);
    EdtTanim->setText(v.description);
    // A stored divider with no button, for example 4, keeps the checked button and adds a warning.
    if (QAbstractButton* b = bolenGroup_->button(v.fiatBolen))
        b->setChecked(true);
    else
        problems << QStringLiteral(
                        "Kayıtlı fiat bölen (%1) listede yok; \"&Kaydet\" seçili değeri "
                        "yazar.")
                        .arg(v.fiatBolen);
    // Nothing stored is changed without the user being told.
    if (!problems.isEmpty()) msg::warning(problems.join(QLatin1Char('\r')));
}

void TFormACBCTan::BtnKaydetClick() {
    // When a typed text cannot be stored, nothing is built and the dialog stays open.
    if (!typedtext::storable(this)) return;
    machines::SerialValues v;
    v.port = ComboPort->currentIndex();
    v.settings.baudIndex = ComboBaud->currentIndex();
    v.settings.parity = parity();
    v.settings.dataBits = ComboCL->currentIndex() + 5;
    v.settings.stopBits = ComboSB->currentIndex() + 1;
    v.prodEprom = CheckEprom->isChecked();
    v.description = EdtTanim->text();
    // With no divider checked, the value saved is 0, "1 / 1".
    v.fiatBolen = std::max(0, bolenGroup_->checkedId());
    // A refused row stays pending with the user's values; the dialog stays open.
    if (!winsupport::postRow(ds_, [&](DataSet& d) { machines::writeSerial(d, v); })) return;
    // Set only here, after a successful post; FormShow resets it.
    saved_ = true;
    accept();
}

void TFormACBCTan::BtnExitClick() {
    // A row left pending by a refused post is cancelled before the dialog closes.
    winsupport::cancelPending(ds_);
    QDialog::reject();
}

// Escape and the window's close button call reject(), so they take the same path as "Ekrandan
// çık". BtnExitClick calls QDialog::reject() directly, so this does not recurse.
void TFormACBCTan::reject() {
    BtnExitClick();
}
