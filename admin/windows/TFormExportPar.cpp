/*
 * Sets seven on/off parameters, one for each entry of kFlags, each tied to a column of the
 * parameter table. The constructor builds one checkbox per entry, commits the data module's
 * transaction and ticks a box only when its column reads exactly 1. Kaydet writes all seven
 * columns as 1 or 0 through winsupport::saveParams, and the window stays open afterwards. The
 * kFlags order, the boxes arrays and the loop bound of 7 all have to stay in step.
 */
#include "admin/windows/TFormExportPar.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/ParamRow.h"
#include "admin/windows/WindowSupport.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "ui/Messages.h"

namespace {

// A checkbox's object name, its caption (UTF-8) and the parameter column it reads and writes.
struct Flag {
    const char* name;
    const char* caption;
    const char* column;
};
// The index of an entry here is the index into the boxes arrays of the constructor and
// BtnKaydetClick, so an entry added here needs a member added in both places and a new loop bound.
const Flag kFlags[] = {
    {"ChkAD2", "Plu adı 2.satır bilgisini terazilere gönder", "PLU_AD2"},
    {"ChkAd3", "Plu adı 3.satır bilgisini terazilere gönder", "PLU_AD3"},
    {"ChkMes1", "Satış mesajı satır 1. satır gönder", "SATMES1"},
    {"ChkMes2", "Satış mesajı satır 2. satır gönder", "SATMES2"},
    {"ChkUrnOmur", "Ürün ömrü bilgisini terazilere gönder", "URN_OMRU"},
    {"ChkDara", "Dara bilgisini terazilere gönder", "URN_DARA"},
    {"ChkSabitDara", "Sabit ağırlık bilgisini terazilere gönder", "URN_SABIT"},
};

}  // namespace

TFormExportPar::TFormExportPar(TKoraDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormExportPar"));
    setWindowTitle(QStringLiteral("Teraziye PLU gönderim seçenekleri"));
    auto* top = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Export parametreleri"), this);
    auto* col = new QVBoxLayout(frame);
    QCheckBox** boxes[] = {&ChkAD2,     &ChkAd3,  &ChkMes1,     &ChkMes2,
                           &ChkUrnOmur, &ChkDara, &ChkSabitDara};
    for (int i = 0; i < 7; ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(kFlags[i].caption), frame);
        c->setObjectName(QString::fromLatin1(kFlags[i].name));
        col->addWidget(c);
        *boxes[i] = c;
    }
    top->addWidget(frame);
    BtnKaydet = winsupport::toolButton(this, "BtnKaydet", QStringLiteral("&Kaydet"));
    BtnCikis = winsupport::toolButton(this, "BtnCikis", QStringLiteral("   Ekrandan çık   "));
    // The buttons are made after the frame, but inserting their row at index 0 puts them above it.
    top->insertLayout(0, winsupport::toolRow({BtnKaydet, BtnCikis}));
    connect(BtnKaydet, &QPushButton::clicked, this, &TFormExportPar::BtnKaydetClick);
    connect(BtnCikis, &QPushButton::clicked, this, &TFormExportPar::BtnCikisClick);
    setFixedSize(sizeHint());
    winsupport::centreOnDesktop(this);

    try {
        // Ending the open transaction first means the flags are read from a fresh view of the
        // table, not from an older snapshot.
        dm_.commit();
        for (int i = 0; i < 7; ++i) {
            const QVariant v =
                paramrow::read(dm_.IBTblParam, QString::fromLatin1(kFlags[i].column));
            (*boxes[i])->setChecked(!v.isNull() && v.toInt() == 1);
        }
    } catch (const DbError& e) {
        // After a read error the boxes read before it keep their state and the rest stay unticked.
        msg::error(e.message());
    }
}

void TFormExportPar::BtnKaydetClick() {
    const QCheckBox* boxes[] = {ChkAD2,     ChkAd3,  ChkMes1,     ChkMes2,
                                ChkUrnOmur, ChkDara, ChkSabitDara};
    QVariantMap values;
    for (int i = 0; i < 7; ++i)
        values.insert(QString::fromLatin1(kFlags[i].column), boxes[i]->isChecked() ? 1 : 0);
    winsupport::saveParams(dm_, values);
}

void TFormExportPar::BtnCikisClick() {
    // Closes without saving anything; ticks not yet saved are lost.
    reject();
}
