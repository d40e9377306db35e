/*
 * Lets the user pick the first and last PLU of the sales report, and whether its total amount
 * comes from the scale or is computed from price and quantity, then stores them as the RAP_ILK,
 * RAP_SON and RAP_TUTAR parameters. The constructor builds the controls, commits the data module,
 * fills both combo boxes from PLUTABLE through loadList, and selects the stored codes with choose.
 * Each combo item keeps the PLU code as its Qt::UserRole data and the name under kNameRole, which
 * showName copies into the label beside the combo. BtnKaydetClick checks both codes with
 * reportrange::refusal before handing the values to winsupport::saveParams.
 */
#include "admin/windows/TFormSatisRapPar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVBoxLayout>

#include "admin/ParamRow.h"
#include "admin/ReportRange.h"
#include "admin/windows/WindowSupport.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "ui/Messages.h"

namespace {
// A second item-data role beside Qt::UserRole, so the PLU name can be kept apart from the code
// that addItem stores.
constexpr int kNameRole = Qt::UserRole + 1;
}

TFormSatisRapPar::TFormSatisRapPar(TKoraDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormSatisRapPar"));
    setWindowTitle(QStringLiteral("Satış raporu parametreleri"));
    auto* top = new QVBoxLayout(this);
    BtnKaydet = winsupport::toolButton(this, "BtnKaydet", QStringLiteral("&Kaydet"));
    BtnCikis = winsupport::toolButton(this, "BtnCikis", QStringLiteral("   Ekrandan çık   "));
    top->addLayout(winsupport::toolRow({BtnKaydet, BtnCikis}));
    auto* frame = new QGroupBox(QStringLiteral("Rapor parametreleri"), this);
    auto* form = new QFormLayout(frame);
    RAP_ILK = winsupport::combo(frame, "RAP_ILK");
    RAP_SON = winsupport::combo(frame, "RAP_SON");
    LblIlk = new QLabel(frame);
    LblIlk->setObjectName(QStringLiteral("LblIlk"));
    LblSon = new QLabel(frame);
    LblSon->setObjectName(QStringLiteral("LblSon"));
    for (QComboBox* c : {RAP_ILK, RAP_SON}) {
        c->setMaxVisibleItems(10);
        c->view()->setMinimumWidth(250);
    }
    auto* ilkRow = new QHBoxLayout;
    ilkRow->addWidget(RAP_ILK);
    ilkRow->addWidget(LblIlk, 1);
    form->addRow(QStringLiteral("İ&lk PLU     :"), ilkRow);
    auto* sonRow = new QHBoxLayout;
    sonRow->addWidget(RAP_SON);
    sonRow->addWidget(LblSon, 1);
    form->addRow(QStringLiteral("&Son PLU   :"), sonRow);
    if (auto* l = qobject_cast<QLabel*>(form->labelForField(ilkRow))) l->setBuddy(RAP_ILK);
    if (auto* l = qobject_cast<QLabel*>(form->labelForField(sonRow))) l->setBuddy(RAP_SON);
    auto* amount = new QGroupBox(QStringLiteral("Toplam satış tutarı olarak  "), frame);
    amount->setObjectName(QStringLiteral("RGTutar"));
    auto* amountCol = new QVBoxLayout(amount);
    RadTutar0 = new QRadioButton(QStringLiteral("Teraziden gelen tutarı kullan"), amount);
    RadTutar0->setObjectName(QStringLiteral("RadTutar0"));
    RadTutar1 =
        new QRadioButton(QStringLiteral("PLU fiatı ile satış miktarı kulllanarak hesapla"), amount);
    RadTutar1->setObjectName(QStringLiteral("RadTutar1"));
    amountCol->addWidget(RadTutar0);
    amountCol->addWidget(RadTutar1);
    form->addRow(amount);
    top->addWidget(frame);
    connect(BtnKaydet, &QPushButton::clicked, this, &TFormSatisRapPar::BtnKaydetClick);
    connect(BtnCikis, &QPushButton::clicked, this, &QDialog::reject);
    connect(RAP_ILK, &QComboBox::currentIndexChanged, this, [this] { showName(RAP_ILK, LblIlk); });
    connect(RAP_SON, &QComboBox::currentIndexChanged, this, [this] { showName(RAP_SON, LblSon); });
    setFixedSize(sizeHint().expandedTo(QSize(460, 0)));
    winsupport::centreOnDesktop(this);

    // A DbError from any step is shown as a message and the remaining steps are skipped; the
    // dialog still opens with whatever was filled so far.
    try {
        dm_.commit();
        loadList(RAP_ILK);
        loadList(RAP_SON);
        const QVariant ilk = paramrow::read(dm_.IBTblParam, QStringLiteral("RAP_ILK"));
        const QVariant son = paramrow::read(dm_.IBTblParam, QStringLiteral("RAP_SON"));
        // A stored code that is not listed leaves the blank first item selected, because choose
        // then returns false without changing the index.
        if (!ilk.isNull()) choose(RAP_ILK, ilk.toInt());
        if (!son.isNull()) choose(RAP_SON, son.toInt());
        const QVariant tutar = paramrow::read(dm_.IBTblParam, QStringLiteral("RAP_TUTAR"));
        // A value of 1 checks RadTutar1, any other non-null value checks RadTutar0, and a null
        // value leaves both unchecked.
        if (!tutar.isNull()) (tutar.toInt() == 1 ? RadTutar1 : RadTutar0)->setChecked(true);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    // Refreshed after the try so the labels match the selection even when loading stopped partway
    // or choose found nothing to select.
    showName(RAP_ILK, LblIlk);
    showName(RAP_SON, LblSon);
}

void TFormSatisRapPar::loadList(QComboBox* box) {
    box->clear();
    // The blank item carries no data, so currentData() is an invalid QVariant when no PLU is
    // chosen; that is what BtnKaydetClick passes to refusal.
    box->addItem(QString());  // no PLU chosen
    // The false argument asks Qt not to open the named connection if it is closed.
    QSqlQuery q(QSqlDatabase::database(dm_.trnParamConnection(), false));
    q.setForwardOnly(true);
    // MIN(PLUISMI) gives one name per code when PLUTABLE holds the same code in several rows, so
    // each code is listed once, in ascending order.
    if (!q.exec(QStringLiteral("SELECT PLUKODU, MIN(PLUISMI) FROM PLUTABLE GROUP BY PLUKODU "
                               "ORDER BY PLUKODU")))
        throw DbError(q.lastError().databaseText().trimmed());
    while (q.next()) {
        const int kod = q.value(0).toInt();
        const QString name = q.value(1).toString();
        // For code 12 named "Peynir" the item reads "12  Peynir", with 12 kept as its data.
        box->addItem(QStringLiteral("%1  %2").arg(kod).arg(name), kod);
        box->setItemData(box->count() - 1, name, kNameRole);
    }
}

bool TFormSatisRapPar::choose(QComboBox* box, int pluKodu) {
    const int i = box->findData(pluKodu);
    if (i < 0) return false;
    box->setCurrentIndex(i);
    return true;
}

void TFormSatisRapPar::showName(QComboBox* box, QLabel* label) {
    label->setText(box->currentData(kNameRole).toString());
}

void TFormSatisRapPar::BtnKaydetClick() {
    const QVariant ilk = RAP_ILK->currentData();
    const QVariant son = RAP_SON->currentData();
    // Both codes are checked in order; the first refusal is shown and nothing is saved, and an
    // empty refusal means the value is accepted.
    for (const auto& [caption, v] : {std::pair<QString, QVariant>{QStringLiteral("İlk PLU"), ilk},
                                     {QStringLiteral("Son PLU"), son}}) {
        const QString refused = reportrange::refusal(caption, v);
        if (!refused.isEmpty()) {
            msg::error(refused);
            return;
        }
    }
    QVariantMap values{{QStringLiteral("RAP_ILK"), ilk}, {QStringLiteral("RAP_SON"), son}};
    // RAP_TUTAR is written only when one of the buttons is checked; with neither checked the
    // stored value is left as it is.
    if (RadTutar0->isChecked() || RadTutar1->isChecked())
        values.insert(QStringLiteral("RAP_TUTAR"), RadTutar1->isChecked() ? 1 : 0);
    winsupport::saveParams(dm_, values);
}
