/*
 * Offers each table TableCleaner knows as a checkbox and empties the ticked ones. The boxes take
 * their captions and object names from TableCleaner::tables(), in that order. Temizle gathers the
 * ticked table names and captions, asks the user to confirm with the captions listed, then passes
 * the names to TableCleaner::clean with the data module. A failure shows the error text it
 * returns, and the dialog stays open in every case.
 */
#include "admin/windows/TFormDelete.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/TableCleaner.h"
#include "admin/windows/WindowSupport.h"
#include "ui/Messages.h"

TFormDelete::TFormDelete(TKoraDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormDelete"));
    setWindowTitle(QStringLiteral("Veritabanı işlemleri"));
    auto* top = new QVBoxLayout(this);
    BtnTemizle = winsupport::toolButton(this, "BtnTemizle", QStringLiteral("&Temizle"));
    BtnCikis = winsupport::toolButton(this, "BtnCikis", QStringLiteral("   Ekrandan çık   "));
    top->addLayout(winsupport::toolRow({BtnTemizle, BtnCikis}));
    auto* frame = new QGroupBox(QStringLiteral("Veri tabanı temizleme işlemleri"), this);
    auto* col = new QVBoxLayout(frame);
    // The i-th table's box is stored in the i-th member listed here, so the list order must follow
    // the order of TableCleaner::tables().
    QCheckBox** boxes[] = {&ChkPLU, &ChkSilPLU, &ChkOnTan, &ChkSatis, &ChkTrans, &ChkMesaj};
    const auto& tables = TableCleaner::tables();
    for (int i = 0; i < tables.size(); ++i) {
        auto* c = new QCheckBox(QString::fromUtf8(tables[i].caption), frame);
        c->setObjectName(QString::fromLatin1(tables[i].box));
        col->addWidget(c);
        *boxes[i] = c;
    }
    top->addWidget(frame);
    connect(BtnTemizle, &QPushButton::clicked, this, &TFormDelete::BtnTemizleClick);
    connect(BtnCikis, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is fixed at the size its contents need and cannot be resized.
    setFixedSize(sizeHint());
    winsupport::centreOnDesktop(this);
}

void TFormDelete::BtnTemizleClick() {
    const QCheckBox* boxes[] = {ChkPLU, ChkSilPLU, ChkOnTan, ChkSatis, ChkTrans, ChkMesaj};
    const auto& tables = TableCleaner::tables();
    QStringList ticked, captions;
    for (int i = 0; i < tables.size(); ++i) {
        // Table names and captions are collected in the same order, so the question lists the
        // tables in the order they go to clean.
        if (!boxes[i]->isChecked()) continue;
        ticked << QLatin1String(tables[i].table);
        captions << boxes[i]->text();
    }
    // With nothing ticked the button does nothing: no question and no message.
    if (ticked.isEmpty()) return;
    // Emptying commits at once and cannot be undone: the user confirms what goes.
    if (!msg::yes(QStringLiteral("Şu tabloların bütün kayıtları silinecek: %1. Emin misiniz ?")
                      .arg(captions.join(QStringLiteral(", ")))))
        return;
    QString error;
    // On success nothing is shown and the boxes stay ticked as they were.
    if (!TableCleaner::clean(dm_, ticked, &error)) msg::error(error);
}
