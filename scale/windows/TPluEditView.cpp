/*
 * Edits one PLU row of dm_.IBPLU through line edits and pick lists, with core_ loading, checking
 * and saving the row. Each line edit is registered in bound_ with its column, kind and optional
 * length check. Its text is written into the row when editing finishes, and acceptEdits checks all
 * pending texts again before save, add, delete, move or leave. picks_ holds the six pick-list
 * positions: fillPickCombos shows them and readPickCombos collects them. filling_ is raised while
 * controls are set from the row, so that their signals write nothing.
 */
#include "scale/windows/TPluEditView.h"

#include "scale/windows/ViewActions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "data/DbError.h"
#include "data/FieldRules.h"
#include "data/TKoraDM.h"
#include "data/ValueLists.h"
#include "ui/Messages.h"

namespace {

// Adds a caption and its editor to a form; the caption is the editor's buddy.
QLabel* addRow(QFormLayout* form, const QString& caption, QWidget* field) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
    // The accessible name drops the padding spaces that some captions carry.
    field->setAccessibleName(caption.trimmed());
    return label;
}

// When the widget sits in a QFormLayout, the label paired with it is enabled or disabled along
// with it. Widgets in a layout of another kind only change themselves.
void setAvailable(QWidget* w, bool on) {
    w->setEnabled(on);
    if (auto* f =
            w->parentWidget() ? qobject_cast<QFormLayout*>(w->parentWidget()->layout()) : nullptr)
        if (QWidget* label = f->labelForField(w)) label->setEnabled(on);
}

QString numberText(const QVariant& v) {
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15);
    return v.toString();
}

}  // namespace

TPluEditView::TPluEditView(TKoraDM& dm, QWidget* parent) : QWidget(parent), dm_(dm), core_(dm) {
    setObjectName(QStringLiteral("PLUEditView"));
    auto* outer = new QVBoxLayout(this);
    // The tool bar is built first, so that actions_ and BtnListeyeDon exist before the field boxes
    // are built.
    outer->addWidget(buildToolBar());

    GrpPLUEdit = new QGroupBox(this);
    GrpPLUEdit->setObjectName(QStringLiteral("GrpPLUEdit"));
    outer->addWidget(GrpPLUEdit, 1);
    auto* columns = new QHBoxLayout(GrpPLUEdit);
    auto* leftBox = new QWidget(GrpPLUEdit);
    auto* left = new QFormLayout(leftBox);
    left->setVerticalSpacing(4);
    columns->addWidget(leftBox, 1);
    auto* right = new QVBoxLayout;
    columns->addLayout(right, 1);

    buildProductFields(leftBox, left);
    buildSaleFields(leftBox, left);
    buildStructureBox(right);
    buildProducerBox(right);
    right->addStretch(1);

    // The hidden edit is still in bound_, so fillControls fills LABELFORMAT and acceptEdits writes
    // it like the visible fields.
    EdtLabelFormat = addEdit("EdtLabelFormat", "LABELFORMAT", Bound::Int);
    EdtLabelFormat->setParent(GrpPLUEdit);
    EdtLabelFormat->hide();

    // Pick lists: every change writes the six positions into the row.
    for (QComboBox* c :
         {ComboMes1, ComboMes2, CmbBarkodTipi, ComboXTEtFormat, CmbTarTipi, ComboACLASEtFormat})
        connect(c, QOverload<int>::of(&QComboBox::activated), this, [this] {
            if (filling_) return;
            ComboMes1Change();
        });
}

// The tool bar of the editor: the record actions and the way back to the list.
QToolBar* TPluEditView::buildToolBar() {
    // Each record action is made by addViewAction. The way back is a plain QAction whose handler
    // emits backToList only when leave() allows it.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("PLUEditToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto make = [&](const char* name, const QString& caption, void (TPluEditView::*slot)()) {
        QAction* a = addViewAction(this, bar, name, caption);
        connect(a, &QAction::triggered, this, slot);
        actions_.push_back(a);
        return a;
    };
    make("AKaydet", QStringLiteral(".       &Kaydet        . "), &TPluEditView::AKaydetExecute);
    make("AEkle", QStringLiteral("&Ekle"), &TPluEditView::AEkleExecute);
    make("ASil", QStringLiteral("Si&l"), &TPluEditView::ASilExecute);
    make("AOnceki", QStringLiteral("Ö&nceki"), &TPluEditView::AOncekiExecute);
    make("ASonraki", QStringLiteral("S&onraki"), &TPluEditView::ASonrakiExecute);
    auto* back = new QAction(QStringLiteral("Listeye dön"), this);
    back->setObjectName(QStringLiteral("AListeyeDon"));
    connect(back, &QAction::triggered, this, [this] {
        if (leave()) emit backToList();
    });
    bar->addAction(back);
    actions_.push_back(back);
    // BtnListeyeDon is the tool button the bar made for the action, so it is the bar's widget, not
    // a separate button.
    BtnListeyeDon = bar->widgetForAction(back);
    BtnListeyeDon->setObjectName(QStringLiteral("BtnListeyeDon"));
    return bar;
}

// The row's change mark, branch, department, number, barcode, price and name.
void TPluEditView::buildProductFields(QWidget* leftBox, QFormLayout* left) {
    ChkRecChange = new QCheckBox(QStringLiteral("Degisti"), leftBox);
    ChkRecChange->setObjectName(QStringLiteral("ChkRecChange"));
    ChkRecChange->setAutoFillBackground(true);
    left->addRow(ChkRecChange);
    // A click writes RECCHANGED as 1 or 0 only once the row is in Edit or Insert. With an empty
    // data set only the colour changes.
    connect(ChkRecChange, &QCheckBox::clicked, this, [this](bool on) {
        if (filling_) return;
        markEditing();
        if (dm_.IBPLU.state() != DataSet::State::Browse)
            dm_.IBPLU.setValue(QStringLiteral("RECCHANGED"), on ? 1 : 0);
        recolour();
    });
    EdtSube = new QLineEdit(leftBox);
    EdtSube->setObjectName(QStringLiteral("EdtSube"));
    EdtSube->setReadOnly(true);
    addRow(left, QStringLiteral("Sube :"), EdtSube);
    CmbDepartman = new QComboBox(leftBox);
    CmbDepartman->setObjectName(QStringLiteral("CmbDepartman"));
    addRow(left, QStringLiteral("Departman :"), CmbDepartman);
    // The item data of each entry is its DEPKODU, as put there by fillControls, so that value is
    // what is written.
    connect(CmbDepartman, QOverload<int>::of(&QComboBox::activated), this, [this](int i) {
        if (filling_ || i < 0) return;
        markEditing();
        if (dm_.IBPLU.state() != DataSet::State::Browse)
            dm_.IBPLU.setValue(QStringLiteral("DEPKODU"), CmbDepartman->itemData(i));
    });
    EdtPluNo = formEdit(left, "EdtPluNo", QStringLiteral("PLU no :"), "PLUKODU", Bound::Int);
    EdtBarkod = formEdit(left, "EdtBarkod", QStringLiteral("Ürün barkodu"), "ITEMKOD", Bound::Text);
    // check holds a PluEditorCore::Field plus 1, so the default 0 means "no length check".
    // acceptEdit subtracts 1 again; for example, Price + 1 is checked as Price.
    EdtFiyat = formEdit(left, "EdtFiyat", QStringLiteral("Fiyati :"), "PRICE", Bound::Decimal,
                        int(PluEditorCore::Field::Price) + 1);
    EdtAdi = formEdit(left, "EdtAdi", QStringLiteral("Ürün adi  :"), "PLUISMI", Bound::Text);
    EdtAdi->setMaxLength(60);
    EdtBarkod->setMaxLength(25);
}

// The sale type, barcode type, tare, extra messages, fixed weight, shelf life and POS flag.
void TPluEditView::buildSaleFields(QWidget* leftBox, QFormLayout* left) {
    DBRadioGroup1 = new QWidget(leftBox);
    DBRadioGroup1->setObjectName(QStringLiteral("DBRadioGroup1"));
    auto* radios = new QHBoxLayout(DBRadioGroup1);
    radios->setContentsMargins(0, 0, 0, 0);
    RadTartilan = new QRadioButton(QStringLiteral("Tartilan ürün"), DBRadioGroup1);
    RadTartilan->setObjectName(QStringLiteral("RadTartilan"));
    RadAdetli = new QRadioButton(QStringLiteral("Adetli ürün"), DBRadioGroup1);
    RadAdetli->setObjectName(QStringLiteral("RadAdetli"));
    radios->addWidget(RadTartilan);
    radios->addWidget(RadAdetli);
    radios->addStretch(1);
    // The label's buddy is moved from the container to the first radio button, so its shortcut
    // focuses a control that can take focus.
    addRow(left, QStringLiteral("Satis sekli "), DBRadioGroup1)->setBuddy(RadTartilan);
    for (QRadioButton* r : {RadTartilan, RadAdetli})
        connect(r, &QRadioButton::clicked, this, [this] {
            if (filling_) return;
            DBRadioGroup1Change();
        });

    CmbBarkodTipi =
        formCombo(left, "CmbBarkodTipi", QStringLiteral("Barkod tipi :"), lists::barcodeTypes());
    EdtDara = formEdit(left, "EdtDara", QStringLiteral("Dara :"), "TARE", Bound::Decimal);
    ComboMes1 = formCombo(left, "ComboMes1", QStringLiteral("Ekstra mesaj 2 :"), {});
    ComboMes2 = formCombo(left, "ComboMes2", QStringLiteral("Ekstra mesaj 3 :"), {});
    EdtSabitAgirlik = formEdit(left, "EdtSabitAgirlik", QStringLiteral("Sabit agirlik :"),
                               "FIXWEIGHT", Bound::Decimal);
    EdtOmur = formEdit(left, "EdtOmur", QStringLiteral("Ü.Ömrü  :"), "SHELF_LIFE", Bound::Decimal,
                       int(PluEditorCore::Field::ShelfLife) + 1);
    EdtPosFlag = formEdit(left, "EdtPosFlag", QStringLiteral("Pos Flag :"), "POSFLAG", Bound::Int,
                          int(PluEditorCore::Field::PosFlag) + 1);
}

void TPluEditView::buildStructureBox(QVBoxLayout* right) {
    auto* structures = new QGroupBox(QStringLiteral(" Barkod yapisi "), GrpPLUEdit);
    structures->setObjectName(QStringLiteral("GrpBarkodYapisi"));
    auto* structuresBox = new QWidget(structures);
    auto* form = new QFormLayout(structuresBox);
    (new QVBoxLayout(structures))->addWidget(structuresBox);
    right->addWidget(structures);
    ComboXTEtFormat = formCombo(form, "ComboXTEtFormat", QStringLiteral("Ac/Bc 4000 / Astra XT"),
                                lists::ishidaNetFormats().mid(0, 36));
    ComboAcBc =
        formCombo(form, "ComboAcBc", QStringLiteral("Ac/Bc 3000"), lists::ac3000WeighedFormats());
    ComboAcBc->setCurrentIndex(10);  // "11- FIIIIIIWWWWWc"
    ComboACLASEtFormat =
        formCombo(form, "ComboACLASEtFormat", QStringLiteral("ACLAS"), lists::aclasFormats());
    EdtPosBarkod = formEdit(form, "EdtPosBarkod", QStringLiteral("Barkod  (10) :"), "POSBARKOD",
                            Bound::Large, int(PluEditorCore::Field::PosBarkod) + 1);
}

void TPluEditView::buildProducerBox(QVBoxLayout* right) {
    auto* producer = new QGroupBox(QStringLiteral("Üretici "), GrpPLUEdit);
    producer->setObjectName(QStringLiteral("GrpUretici"));
    auto* producerBox = new QWidget(producer);
    auto* form = new QFormLayout(producerBox);
    (new QVBoxLayout(producer))->addWidget(producerBox);
    right->addWidget(producer);
    EdtAltLimit =
        formEdit(form, "EdtAltLimit", QStringLiteral("Alt limit :"), "ALTLIMIT", Bound::Decimal);
    EdtUstLimit =
        formEdit(form, "EdtUstLimit", QStringLiteral("Üst limit :"), "USTLIMIT", Bound::Decimal);
    EdtKasaMiktar =
        formEdit(form, "EdtKasaMiktar", QStringLiteral("Kasa miktar :"), "KASAMIKTAR", Bound::Int);
    EdtUrunMiktar =
        formEdit(form, "EdtUrunMiktar", QStringLiteral("Ürün miktar :"), "URUNMIKTAR", Bound::Int);
    EdtAraToplam = formEdit(form, "EdtAraToplam", QStringLiteral("Ara toplam kodu :"),
                            "ARATOPLAMKODU", Bound::Int);
    CmbTarTipi =
        formCombo(form, "CmbTarTipi", QStringLiteral("Tarih tipi öndegeri  :"), lists::dateTypes());
}

// Bound edits and pick lists are built as rows of the form they are given.
QLineEdit* TPluEditView::formEdit(QFormLayout* form, const char* name, const QString& caption,
                                  const QString& column, Bound::Kind kind, int check) {
    // formEdit and formCombo only add the caption row; binding and signal wiring happen in addEdit
    // and addCombo.
    auto* e = addEdit(name, column, kind, check);
    addRow(form, caption, e);
    return e;
}

QComboBox* TPluEditView::formCombo(QFormLayout* form, const char* name, const QString& caption,
                                   const QStringList& items) {
    auto* c = addCombo(name, items);
    addRow(form, caption, c);
    return c;
}

QLineEdit* TPluEditView::addEdit(const char* name, const QString& column, Bound::Kind kind,
                                 int check) {
    // The edit is given this view as parent here; addRow later places it in the form.
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    if (kind != Bound::Text) e->setAlignment(Qt::AlignRight);
    bound_.push_back({e, column, kind, check});
    // A copy of the Bound is captured, because later push_backs can move the vector's elements and
    // a reference to them would no longer hold.
    const Bound b = bound_.back();
    // Typing puts the row into Edit at once, so leave() sees a pending change before the text is
    // accepted.
    connect(e, &QLineEdit::textEdited, this, [this] {
        if (!filling_) markEditing();
    });
    connect(e, &QLineEdit::editingFinished, this, [this, b] {
        // The box of a refusal takes the focus: that is no second accepting of the text.
        if (!filling_ && !refusing_ && b.edit->isModified()) acceptEdit(b, true);
    });
    return e;
}

QComboBox* TPluEditView::addCombo(const char* name, const QStringList& items) {
    auto* c = new QComboBox(this);
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

QAction* TPluEditView::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name) return a;
    return nullptr;
}

// The ACLAS list is enabled only for an ACLAS scale, and then eleven other controls are disabled.
// ComboAcBc is set last, so acbcAstra decides it even when aclas disabled it. For example, aclas
// and acbcAstra both true leave ComboAcBc enabled.
void TPluEditView::applyAvailability(bool aclas, bool acbcAstra) {
    setAvailable(ComboACLASEtFormat, false);
    if (aclas) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 EdtAltLimit, EdtUstLimit, CmbTarTipi, EdtKasaMiktar, EdtUrunMiktar, EdtAraToplam,
                 ComboMes2, ComboXTEtFormat, EdtPosBarkod, CmbBarkodTipi, ComboAcBc})
            setAvailable(w, false);
        setAvailable(ComboACLASEtFormat, true);
    }
    setAvailable(ComboAcBc, acbcAstra);
}

void TPluEditView::markEditing() {
    DataSet& p = dm_.IBPLU;
    // An empty data set has no row to edit, so it stays in Browse, and the writers below check for
    // Browse before calling setValue.
    if (p.state() == DataSet::State::Browse && !p.isEmpty()) p.edit();
}

void TPluEditView::showError(const QString& text) {
    msg::error(text);
}

// The trimmed text first meets the optional length check, then the column's field rule. An empty
// text is stored as null whatever the rule returns. On refusal the text turns red, refusing_ is
// raised while the message box is up, and focus goes back to the edit. Browse after markEditing
// means an empty data set: true is returned, nothing is written, and the modified flag stays set.
// Only a successful setValue clears the flag, so the same text is not accepted twice.
bool TPluEditView::acceptEdit(const Bound& b, bool show) {
    const QString text = b.edit->text().trimmed();
    QString error;
    if (b.check) error = PluEditorCore::lengthError(PluEditorCore::Field(b.check - 1), text);
    QVariant value;
    if (error.isEmpty()) {
        // The field's own rule: a value it refuses is shown, never changed into another.
        const fieldrules::Result r = fieldrules::read(
            PluEditorCore::ruleOf(b.column), b.edit->text(), fieldrules::caption(b.column));
        error = r.error;
        if (!text.isEmpty()) value = r.value;  // an emptied text is stored null, as before
    }
    if (!error.isEmpty()) {
        b.edit->setStyleSheet(QStringLiteral("color: red;"));
        refusing_ = true;
        if (show) showError(error);
        refusing_ = false;
        b.edit->setFocus();
        return false;
    }
    b.edit->setStyleSheet(QString());
    markEditing();
    DataSet& p = dm_.IBPLU;
    if (p.state() == DataSet::State::Browse) return true;  // no row to write to
    try {
        p.setValue(b.column, value);
    } catch (const DbError& e) {
        b.edit->setStyleSheet(QStringLiteral("color: red;"));
        if (show) showError(e.message());
        b.edit->setFocus();
        return false;
    }
    b.edit->setModified(false);
    return true;
}

// Stops at the first refused edit. Edits accepted before it have already been written into the
// row.
bool TPluEditView::acceptEdits() {
    for (const Bound& b : bound_)
        if (b.edit->isModified() && !acceptEdit(b, true)) return false;
    return true;
}

void TPluEditView::fillPickCombos() {
    // A position outside the list shows nothing. For example, 7 in a five-entry list sets index
    // -1, while picks_ keeps 7.
    auto set = [](QComboBox* c, int v) { c->setCurrentIndex(v >= 0 && v < c->count() ? v : -1); };
    set(ComboMes1, picks_.mes1);
    set(ComboMes2, picks_.mes2);
    set(ComboXTEtFormat, picks_.xt);
    set(ComboACLASEtFormat, picks_.aclas);
    set(CmbBarkodTipi, picks_.barType);
    set(CmbTarTipi, picks_.tarih);
}

void TPluEditView::readPickCombos() {
    // A structure list showing nothing keeps the row's value: a number outside it is not lost.
    auto get = [](QComboBox* c, int& v) {
        if (c->currentIndex() >= 0) v = c->currentIndex();
    };
    // The message lists store what they show: nothing shown is no message.
    picks_.mes1 = std::max(0, ComboMes1->currentIndex());
    picks_.mes2 = std::max(0, ComboMes2->currentIndex());
    get(ComboXTEtFormat, picks_.xt);
    get(ComboACLASEtFormat, picks_.aclas);
    get(CmbBarkodTipi, picks_.barType);
    get(CmbTarTipi, picks_.tarih);
}

void TPluEditView::recolour() {
    ChkRecChange->setStyleSheet(ChkRecChange->isChecked()
                                    ? QStringLiteral("QCheckBox { background-color: teal; }")
                                    : QStringLiteral("QCheckBox { background-color: silver; }"));
}

// When the data set is empty and in Browse there is no row, and every control is blanked. Each
// bound edit first gets the number text of its value; a Text edit is then overwritten with
// asString. The branch and the department list are read from IBSube and IBDepartman each time. A
// department code missing from that list is added as its bare number, so the row's value stays
// selected.
void TPluEditView::fillControls() {
    filling_ = true;
    DataSet& p = dm_.IBPLU;
    const bool row = !(p.state() == DataSet::State::Browse && p.isEmpty());
    for (const Bound& b : bound_) {
        b.edit->setText(row ? numberText(p.value(b.column)) : QString());
        if (b.kind == Bound::Text && row) b.edit->setText(p.asString(b.column));
        b.edit->setModified(false);
        b.edit->setStyleSheet(QString());
    }
    ChkRecChange->setChecked(row && p.asInt(QStringLiteral("RECCHANGED")) == 1);
    // The branch and department captions from their tables.
    const int sube = row ? p.asInt(QStringLiteral("SUBENO")) : 0;
    QString subeText = row ? QString::number(sube) : QString();
    CmbDepartman->clear();
    try {
        DataSet& s = dm_.IBSube;
        if (row && s.active() && s.locate({QStringLiteral("SUBEKODU")}, {sube}))
            subeText += QStringLiteral(" - ") + s.asString(QStringLiteral("TANIMI"));
        DataSet& d = dm_.IBDepartman;
        if (d.active())
            for (d.first(); !d.eof(); d.next())
                CmbDepartman->addItem(
                    QStringLiteral("%1 - %2").arg(d.asInt("DEPKODU")).arg(d.asString("DEPISMI")),
                    d.asInt("DEPKODU"));
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    EdtSube->setText(subeText);
    if (row) {
        const int dep = p.asInt(QStringLiteral("DEPKODU"));
        int i = CmbDepartman->findData(dep);
        if (i < 0) {
            CmbDepartman->addItem(QString::number(dep), dep);
            i = CmbDepartman->count() - 1;
        }
        CmbDepartman->setCurrentIndex(i);
    } else {
        CmbDepartman->setCurrentIndex(-1);
    }
    const int mode = p.asInt(QStringLiteral("WEIGHT_MODE"));
    // With auto-exclusive off, both buttons can be unchecked. A null WEIGHT_MODE then checks
    // neither, and any value other than 0 or 1 also checks neither.
    RadTartilan->setAutoExclusive(false);
    RadAdetli->setAutoExclusive(false);
    RadTartilan->setChecked(row && !p.isNull(QStringLiteral("WEIGHT_MODE")) && mode == 0);
    RadAdetli->setChecked(row && mode == 1);
    RadTartilan->setAutoExclusive(true);
    RadAdetli->setAutoExclusive(true);
    if (ComboMes1->count() != core_.mes1().size() || ComboMes1->itemText(0).isEmpty() || true) {
        ComboMes1->clear();
        // The message lists are refilled from core_ before fillPickCombos sets their positions, so
        // a position is judged against the current list.
        ComboMes1->addItems(core_.mes1());
        ComboMes2->clear();
        ComboMes2->addItems(core_.mes2());
    }
    fillPickCombos();
    recolour();
    filling_ = false;
}

void TPluEditView::showRow() {
    try {
        // The message lists are rebuilt only when core_ reports them stale, for example after
        // TMesajView saves. The controls are filled even when loading throws, and then show picks_
        // from before.
        if (core_.messagesStale()) core_.rebuildMessageLists();
        picks_ = core_.load();
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    fillControls();
}

void TPluEditView::afterMove() {
    try {
        picks_ = core_.load();
        // Unlike showRow, a move also lets core_ fill its ACLAS default into picks_.
        core_.fillAclasDefault(picks_);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    fillControls();
}

void TPluEditView::AKaydetExecute() {
    if (!acceptEdits()) return;
    readPickCombos();
    try {
        // save returns a problem text for a row it refuses, and DbError for a database failure.
        // Either one keeps the row and the controls as they are.
        const QString problem = core_.save(picks_);
        if (!problem.isEmpty()) {
            msg::error(problem);
            return;
        }
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    fillControls();
    emit rowsChanged();
}

void TPluEditView::AEkleExecute() {
    if (!acceptEdits()) return;
    DataSet& p = dm_.IBPLU;
    try {
        // A new row is started only from Browse. During an edit or insert the action just reloads
        // the controls.
        if (p.state() == DataSet::State::Browse) {
            // The new PLU belongs to the branch the user is in (the branch is not edited here).
            const QVariant sube = p.isEmpty() ? QVariant(0) : p.value(QStringLiteral("SUBENO"));
            p.insert();
            if (p.isNull(QStringLiteral("SUBENO"))) p.setValue(QStringLiteral("SUBENO"), sube);
        }
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    afterMove();
}

void TPluEditView::ASilExecute() {
    if (msg::show(QStringLiteral("Kayıdı silmek istediğinizden emin misiniz ?"),
                  msg::Kind::Question, msg::Buttons::OkCancel) != msg::Answer::Ok)
        return;
    try {
        // A row still being inserted is not posted first; deleteCurrent decides what happens to
        // it.
        if (dm_.IBPLU.state() != DataSet::State::Insert) {
            if (!acceptEdits()) return;
            const QString problem = core_.postPending();
            if (!problem.isEmpty()) {
                msg::error(problem);
                return;
            }
        }
        if (!core_.deleteCurrent()) msg::show(QStringLiteral("Silinecek kayıt bulunamadı !"));
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    // The controls are reloaded and rowsChanged is emitted even when the delete was refused or
    // threw.
    afterMove();
    emit rowsChanged();
}

void TPluEditView::AOncekiExecute() {
    stepRecord(false);
}

void TPluEditView::ASonrakiExecute() {
    stepRecord(true);
}

// Posts what is pending (a refused row keeps the cursor where it is), then moves one row.
void TPluEditView::stepRecord(bool forward) {
    if (!acceptEdits()) return;
    try {
        const QString problem = core_.postPending();
        if (!problem.isEmpty()) {
            msg::error(problem);
            return;
        }
        if (forward)
            dm_.IBPLU.next();
        else
            dm_.IBPLU.prior();
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    afterMove();
    emit rowsChanged();
}

// Serves all six pick lists: every position is read again and handed to core_ together.
void TPluEditView::ComboMes1Change() {
    readPickCombos();
    try {
        core_.picksChanged(picks_);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

void TPluEditView::DBRadioGroup1Change() {
    // With neither button checked there is no sale type to write.
    if (!RadTartilan->isChecked() && !RadAdetli->isChecked()) return;
    const int mode = RadAdetli->isChecked() ? 1 : 0;
    try {
        markEditing();
        // Browse after markEditing means an empty data set, and nothing is written.
        if (dm_.IBPLU.state() == DataSet::State::Browse) return;
        dm_.IBPLU.setValue(QStringLiteral("WEIGHT_MODE"), mode);
        core_.saleTypeChanged(mode, picks_);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    // saleTypeChanged is given picks_, and the lists then show picks_ as it stands after that
    // call. filling_ stops the combo signals from writing the same positions back.
    filling_ = true;
    fillPickCombos();
    filling_ = false;
}

// Returns true when nothing is pending. Otherwise the pending texts must pass, and then Yes posts
// the row while any other answer cancels it and throws the changes away. A refused post or a
// database error returns false, and the view stays where it is.
bool TPluEditView::leave() {
    DataSet& p = dm_.IBPLU;
    if (p.state() != DataSet::State::Edit && p.state() != DataSet::State::Insert) return true;
    if (!acceptEdits()) return false;
    const bool post =
        msg::show(QStringLiteral("Yaptığınız değişiklikleri kayıt edilmedi !\r kayıt etmek ister "
                                 "misiniz ?"),
                  msg::Kind::Information, msg::Buttons::YesCancel) == msg::Answer::Yes;
    try {
        if (post) {
            const QString problem = core_.postPending();
            if (!problem.isEmpty()) {
                msg::error(problem);
                return false;
            }
        } else {
            p.cancel();
        }
    } catch (const DbError& e) {
        msg::error(e.message());
        return false;
    }
    emit rowsChanged();
    return true;
}
