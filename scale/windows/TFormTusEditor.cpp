/*
 * Edits the key layout of one scale in a modal dialog: each key of the family is a tile placed as
 * on the scale, and the selected tile's PLU is set from two pickers, an optional number field, the
 * tile's menu or the delete buttons. All edits go into layout_, a keys::KeyLayout that loads one
 * key table at a time and is written only by BtnKaydetClick. Tiles are recaptioned from layout_
 * after each change. The syncing_ flag marks changes made by the code so the picker, field and
 * table slots ignore them. ToolButton1Click exports the current slots as a workbook and opens it.
 */
#include "scale/windows/TFormTusEditor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "ui/Messages.h"
#include "ui/windows/DesktopOpen.h"

namespace {

// Every tile goes back to this style on reload, on delete-all and when another tile is picked, so
// at most one tile carries kSelected.
const char* kNormal = "QToolButton { background: #f0f0f0; color: black; text-align: left; }";
const char* kSelected = "QToolButton { background: red; color: white; text-align: left; }";

}  // namespace

TFormTusEditor::TFormTusEditor(const KoraContext& ctx, keys::Family family, int group, int machine,
                               int makTipi, QWidget* parent)
    : QDialog(parent),
      dm_(*ctx.KoraDM),
      family_(family),
      layout_(dm_, family, group, machine, makTipi),
      comms_(ctx.MX100_Path) {
    const keys::FamilyInfo& fi = keys::info(family);
    setObjectName(QString::fromLatin1(fi.editor));
    setWindowTitle(fi.caption);
    setModal(true);

    // Must run before buildEditBox, which fills both pickers from plus_; FormShow comes last
    // because it needs every widget built.
    readPluList();

    auto* main = new QVBoxLayout(this);
    main->addLayout(buildKeyboard());
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(buildEditBox(), 1);
    // Families without key tables get no table box, which leaves TblUpDown null; loadKeys then
    // always loads table 0.
    if (fi.tables) bottom->addWidget(buildTableBox());
    bottom->addLayout(buildButtons());
    main->addLayout(bottom);
    FormShow();
}

// The PLU list of both pickers, in the list's order; the first row of a number names it.
void TFormTusEditor::readPluList() {
    QSqlQuery q(QSqlDatabase::database(dm_.transParamConnection()));
    if (q.exec(QStringLiteral(
            "SELECT PLUKODU, PLUISMI FROM PLUTABLE ORDER BY SUBENO, DEPKODU, PLUKODU"))) {
        QSet<int> seen;
        while (q.next()) {
            const int n = q.value(0).toInt();
            // Without this a number listed under several SUBENO or DEPKODU rows would appear once
            // per row in each picker.
            if (seen.contains(n)) continue;
            seen.insert(n);
            plus_.append({n, q.value(1).toString()});
        }
    } else {
        // On a failed query the pickers hold only their blank entry and every lookup finds
        // nothing.
        msg::error(q.lastError().text());
    }
}

// The tiles of the keys, placed as the scale's keyboard has them, and their menu.
QGridLayout* TFormTusEditor::buildKeyboard() {
    const keys::FamilyInfo& fi = keys::info(family_);
    const bool astra = family_ == keys::Family::Astra;
    auto* keyboard = new QGridLayout;
    keyboard->setSpacing(2);
    TusPopUp = new QMenu(this);
    TusPopUp->setObjectName(QStringLiteral("TusPopUp"));
    QAction* tusDelete = TusPopUp->addAction(QStringLiteral("Plu tanımını kaldır "));
    tusDelete->setObjectName(QStringLiteral("TusDelete"));
    connect(tusDelete, &QAction::triggered, this, &TFormTusEditor::BtnDelClick);
    // Index 0 stays null, so tiles_ is indexed by key number 1..keyCount; a key missing from
    // tileRows also stays null and is skipped everywhere.
    tiles_.fill(nullptr, fi.keyCount + 1);
    const auto rows = keys::tileRows(family_);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            const int k = rows[r][c];
            auto* t = new QToolButton(this);
            t->setObjectName(QStringLiteral("Tus%1").arg(k));
            t->setText(keys::emptyCaption(family_, k));
            t->setMinimumSize(72, 36);
            t->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            t->setStyleSheet(QString::fromLatin1(kNormal));
            t->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(t, &QToolButton::clicked, this, [this, k] { Tus1Click(k); });
            connect(t, &QWidget::customContextMenuRequested, this, [this, k, t](const QPoint& p) {
                Tus1Click(k);  // TusPopUpPopup: the tile under the menu is the selected one
                TusPopUp->popup(t->mapToGlobal(p));
            });
            // Astra's first two rows start one column to the right: the key at row 0, column 0
            // lands in grid column 1, while row 2, column 0 lands in column 0.
            keyboard->addWidget(t, r, astra ? c + (r >= 2 ? 0 : 1) : c);
            tiles_[k] = t;
        }
    }
    return keyboard;
}

// The selected key: its number, the PLU pickers, the number field and the key function.
QGroupBox* TFormTusEditor::buildEditBox() {
    const keys::FamilyInfo& fi = keys::info(family_);
    const bool astra = family_ == keys::Family::Astra;
    GrpEdit = new QGroupBox(this);
    GrpEdit->setObjectName(QStringLiteral("GrpEdit"));
    auto* form = new QGridLayout(GrpEdit);
    form->addWidget(new QLabel(QStringLiteral("Tuş no :"), GrpEdit), 0, 0);
    LblTusNo = new QLabel(GrpEdit);
    LblTusNo->setObjectName(QStringLiteral("LblTusNo"));
    form->addWidget(LblTusNo, 0, 1);
    auto* pluCaption = new QLabel(QStringLiteral("PLU : "), GrpEdit);
    form->addWidget(pluCaption, 1, 0);
    EdtPLUKod = new QComboBox(GrpEdit);
    EdtPLUKod->setObjectName(QStringLiteral("EdtPLUKod"));
    EdtPluIsmi = new QComboBox(GrpEdit);
    EdtPluIsmi->setObjectName(QStringLiteral("EdtPluIsmi"));
    // The blank first entry carries 0, so choosing it clears the key, and findData misses fall
    // back to it.
    EdtPLUKod->addItem(QString(), 0);
    EdtPluIsmi->addItem(QString(), 0);
    for (const auto& p : plus_) {
        EdtPLUKod->addItem(QStringLiteral("%1  %2").arg(p.first).arg(p.second), p.first);
        EdtPluIsmi->addItem(QStringLiteral("%1  %2").arg(p.second, QString::number(p.first)),
                            p.first);
    }
    for (QComboBox* box : {EdtPLUKod, EdtPluIsmi}) {
        box->view()->setMinimumWidth(250);
        // activated fires only on a user's choice, never on setCurrentIndex, and hands over the
        // PLU number stored as the entry's data.
        connect(box, qOverload<int>(&QComboBox::activated), this,
                [this, box](int i) { EdtPLUKodChange(box->itemData(i).toInt()); });
        // Ctrl+Delete in either picker clears the selected key's PLU.
        auto* clear = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete), box);
        clear->setContext(Qt::WidgetShortcut);
        connect(clear, &QShortcut::activated, this, [this] { EdtPLUKodChange(0); });
    }
    pluCaption->setBuddy(EdtPLUKod);
    EdtPluIsmi->setAccessibleName(QStringLiteral("PLU ismi"));
    form->addWidget(EdtPLUKod, 1, 1);
    form->addWidget(EdtPluIsmi, 1, 2);
    if (fi.numberField) {
        EdtPLUKodu = new QLineEdit(GrpEdit);
        EdtPLUKodu->setObjectName(QStringLiteral("EdtPLUKodu"));
        // Digits only, and no more than the family's key record carries: the Astra and ACLAS
        // keys hold six digits, which must never reach the scale cut to another PLU.
        const bool sixDigits = family_ == keys::Family::Astra || family_ == keys::Family::AClas;
        EdtPLUKodu->setValidator(new QIntValidator(0, sixDigits ? 999999 : 999999999, EdtPLUKodu));
        auto* numCaption = new QLabel(QStringLiteral("PLU no :"), GrpEdit);
        numCaption->setBuddy(EdtPLUKodu);
        form->addWidget(numCaption, 2, 0);
        form->addWidget(EdtPLUKodu, 2, 1);
        connect(EdtPLUKodu, &QLineEdit::textEdited, this, &TFormTusEditor::EdtPLUKoduChange);
    }
    if (astra) {
        auto* fnCaption = new QLabel(QStringLiteral("Tuş fonsiyonu : "), GrpEdit);
        auto* fn = new QComboBox(GrpEdit);
        fn->setObjectName(QStringLiteral("CmbTusFonk"));
        fn->addItem(QStringLiteral("300 - PLU"));
        fnCaption->setBuddy(fn);
        form->addWidget(fnCaption, 3, 0);
        form->addWidget(fn, 3, 1);
    }
    return GrpEdit;
}

QGroupBox* TFormTusEditor::buildTableBox() {
    auto* tables = new QGroupBox(QStringLiteral("Tuş tablosu işlemleri "), this);
    tables->setObjectName(QStringLiteral("GrpTable"));
    auto* tl = new QHBoxLayout(tables);
    LblTable = new QLabel(QStringLiteral("0"), tables);
    LblTable->setObjectName(QStringLiteral("LblTable"));
    QFont big = LblTable->font();
    big.setPointSize(big.pointSize() * 3);
    LblTable->setFont(big);
    TblUpDown = new QSpinBox(tables);
    TblUpDown->setObjectName(QStringLiteral("TblUpDown"));
    // Key tables 0 to 14; the label beside the spin box shows the value in triple size, followed
    // by the table's word.
    TblUpDown->setRange(0, 14);
    TblUpDown->setAccessibleName(QStringLiteral("Tuş tablosu"));
    LblTableWord = new QLabel(keys::tableWord(0), tables);
    LblTableWord->setObjectName(QStringLiteral("LblTableWord"));
    tl->addWidget(LblTable);
    tl->addWidget(TblUpDown);
    tl->addWidget(LblTableWord);
    connect(TblUpDown, qOverload<int>(&QSpinBox::valueChanged), this,
            &TFormTusEditor::TblUpDownChanging);
    return tables;
}

QVBoxLayout* TFormTusEditor::buildButtons() {
    const bool astra = family_ == keys::Family::Astra;
    auto* buttons = new QVBoxLayout;
    // None of these buttons becomes the dialog's default when it gets focus, so Enter does not
    // press save or delete.
    auto button = [&](const char* name, const QString& text, void (TFormTusEditor::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button("BtnKaydet", QStringLiteral("&Kaydet ve çık"), &TFormTusEditor::BtnKaydetClick);
    button("BtnExit", QStringLiteral("   Çıkış   "), &TFormTusEditor::BtnExitClick);
    button("ToolButton1", astra ? QStringLiteral("Excel'e at") : QStringLiteral("Excel 'e  at"),
           &TFormTusEditor::ToolButton1Click);
    button(
        "BtnDel",
        astra ? QStringLiteral("Tuş üzerindeki PLU'yu &sil") : QStringLiteral("Tuş tanıımını sil"),
        &TFormTusEditor::BtnDelClick);
    button("BtnDelAll", QStringLiteral("Bütün tanımları sil"), &TFormTusEditor::BtnDelAllClick);
    return buttons;
}

QToolButton* TFormTusEditor::tile(int key) const {
    // Key 0, the no-selection value of selected_, and any number past the tiles give null, which
    // every handler uses to ignore the event.
    return key >= 1 && key < tiles_.size() ? tiles_[key] : nullptr;
}

keys::Plu TFormTusEditor::lookup(int plu) const {
    // A linear search over plus_; a PLU not in the list gives a default keys::Plu.
    for (const auto& p : plus_)
        if (p.first == plu) return {true, p.second};
    return {};
}

void TFormTusEditor::FormShow() {
    GrpEdit->setEnabled(false);
    if (TblUpDown) {
        // The flag keeps TblUpDownChanging from reloading here; loadKeys below loads table 0 once.
        syncing_ = true;
        TblUpDown->setValue(0);
        syncing_ = false;
        LblTable->setText(QStringLiteral("0"));
        LblTableWord->setText(keys::tableWord(0));
    }
    loadKeys();
}

void TFormTusEditor::loadKeys() {
    try {
        // On a DbError the tiles keep their old captions and the selection is left as it was.
        layout_.load(TblUpDown ? TblUpDown->value() : 0);
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    for (int k = 1; k < tiles_.size(); ++k) {
        if (!tiles_[k]) continue;
        tiles_[k]->setStyleSheet(QString::fromLatin1(kNormal));
        tiles_[k]->setText(keys::tileCaption(family_, k, layout_.slot(k), lookup(layout_.slot(k))));
    }
    // If no loaded key has a tile, selected_ stays 0 and the edit box keeps its enabled state.
    selected_ = 0;
    // The tile of the last stored key that has one ends up selected.
    const QVector<int>& loaded = layout_.loadedKeys();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        if (tile(*it)) {
            Tus1Click(*it);
            break;
        }
}

void TFormTusEditor::showKey(int key) {
    if (QToolButton* t = tile(key))
        t->setText(keys::tileCaption(family_, key, layout_.slot(key), lookup(layout_.slot(key))));
}

void TFormTusEditor::setPickers(int plu) {
    syncing_ = true;
    // A PLU missing from the pickers, such as 777 stored through the number field, shows the blank
    // entry while the field shows 777.
    const int i = plu > 0 ? EdtPLUKod->findData(plu) : 0;
    EdtPLUKod->setCurrentIndex(i < 0 ? 0 : i);
    const int j = plu > 0 ? EdtPluIsmi->findData(plu) : 0;
    EdtPluIsmi->setCurrentIndex(j < 0 ? 0 : j);
    if (EdtPLUKodu) EdtPLUKodu->setText(plu > 0 ? QString::number(plu) : QString());
    syncing_ = false;
}

void TFormTusEditor::Tus1Click(int key) {
    QToolButton* t = tile(key);
    if (!t) return;
    // The previous tile is unstyled before selected_ moves, so only the new tile is red.
    if (QToolButton* old = tile(selected_)) old->setStyleSheet(QString::fromLatin1(kNormal));
    selected_ = key;
    t->setStyleSheet(QString::fromLatin1(kSelected));
    GrpEdit->setEnabled(true);
    LblTusNo->setText(QString::number(key));
    // setPickers sets syncing_, so filling the pickers here never writes back into layout_.
    setPickers(layout_.slot(key));
}

void TFormTusEditor::EdtPLUKodChange(int plu) {
    if (syncing_ || !tile(selected_)) return;
    // Values of 0 or less are stored as 0; the pickers are then reset from the stored slot so both
    // show the same PLU.
    layout_.setSlot(selected_, plu > 0 ? plu : 0);
    showKey(selected_);
    setPickers(layout_.slot(selected_));
}

void TFormTusEditor::EdtPLUKoduChange(const QString& text) {
    if (syncing_ || !tile(selected_)) return;
    bool ok = false;
    // The text is trimmed; anything that is not a positive number, such as an empty field or 0,
    // clears the key, while " 42 " stores 42.
    const int n = text.trimmed().toInt(&ok);
    layout_.setSlot(selected_, ok && n > 0 ? n : 0);
    showKey(selected_);
    // Only the pickers follow; the field keeps the user's text instead of being rewritten by
    // setPickers.
    syncing_ = true;
    const int i = EdtPLUKod->findData(layout_.slot(selected_));
    EdtPLUKod->setCurrentIndex(i < 0 ? 0 : i);
    const int j = EdtPluIsmi->findData(layout_.slot(selected_));
    EdtPluIsmi->setCurrentIndex(j < 0 ? 0 : j);
    syncing_ = false;
}

void TFormTusEditor::BtnDelClick() {
    if (!tile(selected_)) return;
    layout_.setSlot(selected_, 0);
    showKey(selected_);
    setPickers(0);
}

void TFormTusEditor::BtnDelAllClick() {
    // Only families whose info sets askDeleteAll get the confirmation.
    if (keys::info(family_).askDeleteAll &&
        !msg::yes(QStringLiteral(
            "Terazi tuş bilgilerini silmek istediğinizden \r\r           emin misiniz?")))
        return;
    for (int k = 1; k < tiles_.size(); ++k) {
        if (!tiles_[k]) continue;
        tiles_[k]->setStyleSheet(QString::fromLatin1(kNormal));
        // Changes layout_ alone; the database keeps its rows until the layout is saved.
        layout_.setSlot(k, 0);
        showKey(k);
    }
    if (tile(selected_)) setPickers(0);
}

void TFormTusEditor::TblUpDownChanging(int table) {
    if (syncing_) return;
    LblTable->setText(QString::number(table));
    LblTableWord->setText(keys::tableWord(table));
    // The old tile is unstyled here, and loadKeys then restyles all of them and selects a tile of
    // the new table.
    if (QToolButton* old = tile(selected_)) old->setStyleSheet(QString::fromLatin1(kNormal));
    loadKeys();
}

void TFormTusEditor::BtnKaydetClick() {
    try {
        // On a DbError the dialog stays open with the edits still in layout_.
        layout_.save();
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    accept();
}

void TFormTusEditor::BtnExitClick() {
    reject();
}

void TFormTusEditor::ToolButton1Click() {
    QString written, error;
    const auto look = [this](int p) { return lookup(p); };
    // The workbook is written from the slots as edited, not as saved, and opened only when writing
    // succeeded; on failure the error text is shown.
    if (!keys::writeWorkbook(family_, layout_.keySlots(), look, comms_, &written, &error)) {
        msg::error(error);
        return;
    }
    desk::open(written);
}
