/*
 * Edits the branch table (SUBEKODU, TANIMI, SUBEIMPDOSYA) through a private copy of its rows in
 * rows_, shown both in a read-only grid and in three edit fields for the current row cur_. A mode_
 * of Browse, Edit or Insert drives the buttons. Typing into a field moves Browse to Edit, or to
 * Insert on an empty table, and Ekle starts Insert. Kaydet writes the typed values through the
 * IBSube data set inside an AdminWork that is accepted only after the post succeeds. After every
 * save or delete, load reads the table again, rebuilds the grid and picks the current row by code.
 * The loading_ flag is raised around each programmatic change to the fields or the grid, so those
 * changes are not taken for user edits.
 */
#include "admin/windows/TFormSube.h"

#include <QDir>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <limits>

#include "admin/AdminWork.h"
#include "admin/windows/WindowSupport.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/FieldRules.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "ui/windows/FileDialogs.h"
#include "ui/Messages.h"

TFormSube::TFormSube(TKoraDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormSube"));
    setWindowTitle(QStringLiteral("Şube tanımları"));
    auto* top = new QVBoxLayout(this);
    BtnKaydet = winsupport::toolButton(this, "BtnKaydet", QStringLiteral("&Kaydet"));
    BtnEkle = winsupport::toolButton(this, "BtnEkle", QStringLiteral("&Ekle"));
    BtnSil = winsupport::toolButton(this, "BtnSil", QStringLiteral("Si&l"));
    BtnOnceki = winsupport::toolButton(this, "BtnOnceki", QStringLiteral("Ö&nceki"));
    BtnSonraki = winsupport::toolButton(this, "BtnSonraki", QStringLiteral("S&onraki"));
    BtnCikis = winsupport::toolButton(this, "BtnCikis", QStringLiteral("        Çıkış          "));
    top->addLayout(
        winsupport::toolRow({BtnKaydet, BtnEkle, BtnSil, BtnOnceki, BtnSonraki, BtnCikis}));

    auto* frame = new QGroupBox(QStringLiteral("Şube tanımı "), this);
    auto* form = new QFormLayout(frame);
    EdtSubeNo = new QSpinBox(frame);
    EdtSubeNo->setObjectName(QStringLiteral("EdtSubeNo"));
    // Any number may be typed: one outside 1-32767 (SUBEKODU is a 16-bit column, 0 means "no
    // branch") is refused with a message on saving, never changed into another code.
    EdtSubeNo->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    form->addRow(QStringLiteral("Şube &kodu    :"), EdtSubeNo);
    EdtSubeTanim = winsupport::lineEdit(frame, "EdtSubeTanim", 60);
    form->addRow(QStringLiteral("Şube &tanımı   :"), EdtSubeTanim);
    EdtSubeDosya = winsupport::lineEdit(frame, "EdtSubeDosya", 255);
    // The filter lets eventFilter see focus entering the file field, where the multi-file notice
    // is shown.
    EdtSubeDosya->installEventFilter(this);
    BtnGozat = winsupport::toolButton(frame, "BtnGozat", QStringLiteral("&Gözat"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(EdtSubeDosya, 1);
    fileRow->addWidget(BtnGozat);
    form->addRow(QStringLiteral("&Import dosya adı  :"), fileRow);
    // The row's field is a layout and cannot take focus, so the label's mnemonic is pointed at the
    // file edit itself.
    if (auto* label = qobject_cast<QLabel*>(form->labelForField(fileRow)))
        label->setBuddy(EdtSubeDosya);
    top->addWidget(frame);

    GridSube = new QTableWidget(0, 3, this);
    GridSube->setObjectName(QStringLiteral("GridSube"));
    GridSube->setHorizontalHeaderLabels({QStringLiteral("Şube kodu"), QStringLiteral("Şube tanımı"),
                                         QStringLiteral("Import dosya adı")});
    // The grid only selects rows; every change goes through the three fields and the save path.
    GridSube->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridSube->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridSube->setSelectionMode(QAbstractItemView::SingleSelection);
    GridSube->horizontalHeader()->setStretchLastSection(true);
    GridSube->verticalHeader()->setVisible(false);
    top->addWidget(GridSube, 1);

    connect(BtnKaydet, &QPushButton::clicked, this, &TFormSube::BtnKaydetClick);
    connect(BtnEkle, &QPushButton::clicked, this, &TFormSube::BtnEkleClick);
    connect(BtnSil, &QPushButton::clicked, this, &TFormSube::BtnSilClick);
    connect(BtnOnceki, &QPushButton::clicked, this, &TFormSube::BtnOncekiClick);
    connect(BtnSonraki, &QPushButton::clicked, this, &TFormSube::BtnSonrakiClick);
    connect(BtnCikis, &QPushButton::clicked, this, &TFormSube::BtnCikisClick);
    connect(BtnGozat, &QPushButton::clicked, this, &TFormSube::BtnGozatClick);
    // All three fields report to fieldChanged, which ignores changes made while loading_ is set.
    connect(EdtSubeNo, &QSpinBox::valueChanged, this, [this] { fieldChanged(); });
    connect(EdtSubeTanim, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
    connect(EdtSubeDosya, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
    connect(GridSube, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        // Rows can only be picked in Browse, so while an edit or insert is pending the typed
        // values stay tied to the row they began on. The loading_ test also ignores the cell
        // changes that load and showCurrent cause themselves.
        if (loading_ || mode_ != Mode::Browse || row < 0 || row >= rows_.size()) return;
        cur_ = row;
        showCurrent();
        setButtons();
    });

    // The designed size, or what the controls need with the fonts at hand.
    resize(QSize(528, 344).expandedTo(minimumSizeHint()));
    winsupport::centreOnDesktop(this);
    // The rows are read here, so the grid is filled before the caller runs exec.
    FormOpen();
}

void TFormSube::FormOpen() {
    try {
        dm_.commit();  // a fresh snapshot: what the other program committed is shown
        // No branch has code -1, so the first row becomes current.
        load(-1);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

// Reads every IBSube row in data set order and makes the row with selectKod current, or row 0 when
// none matches. If a code appears twice, the later row wins. For example, codes 1, 3, 7 with
// selectKod 3 give cur_ 1. On an empty table cur_ stays 0 with no row behind it, which showCurrent
// and setButtons allow for.
void TFormSube::load(int selectKod) {
    DataSet& ds = dm_.IBSube;
    rows_.clear();
    for (ds.first(); !ds.eof(); ds.next())
        rows_.push_back({ds.asInt("SUBEKODU"), ds.asString("TANIMI"), ds.asString("SUBEIMPDOSYA")});
    cur_ = 0;
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].kod == selectKod) cur_ = i;
    loading_ = true;
    // Setting the count also drops grid rows beyond it, so a deleted branch leaves no stale line.
    GridSube->setRowCount(rows_.size());
    for (int i = 0; i < rows_.size(); ++i) {
        GridSube->setItem(i, 0, new QTableWidgetItem(QString::number(rows_[i].kod)));
        GridSube->setItem(i, 1, new QTableWidgetItem(rows_[i].tanim));
        GridSube->setItem(i, 2, new QTableWidgetItem(rows_[i].dosya));
    }
    loading_ = false;
    showCurrent();
    setButtons();
}

// Copies the current row into the fields and the grid's selection. With no valid row, as on an
// empty table, it clears the fields and sets the code to the spin box minimum, a value outside the
// range entryProblem accepts.
void TFormSube::showCurrent() {
    loading_ = true;
    if (cur_ >= 0 && cur_ < rows_.size()) {
        EdtSubeNo->setValue(rows_[cur_].kod);
        EdtSubeTanim->setText(rows_[cur_].tanim);
        EdtSubeDosya->setText(rows_[cur_].dosya);
        GridSube->setCurrentCell(cur_, 0);
    } else {
        EdtSubeNo->setValue(EdtSubeNo->minimum());
        EdtSubeTanim->clear();
        EdtSubeDosya->clear();
    }
    loading_ = false;
}

// Only the first change after Browse switches the mode. editingKod_ keeps the code the row had
// before editing, so the save can still find the stored row after the code itself was retyped:
// editing row 5 and typing 8 locates 5 and writes 8.
void TFormSube::fieldChanged() {
    if (loading_) return;
    if (mode_ == Mode::Browse) {
        // Typing into an empty table starts a new row, as a data-aware edit does.
        if (rows_.isEmpty()) {
            mode_ = Mode::Insert;
        } else {
            mode_ = Mode::Edit;
            editingKod_ = rows_[cur_].kod;
        }
    }
    setButtons();
}

// Sil stays on in Edit because the delete first saves the pending edit. Sonraki needs cur_ below
// the last index: with 3 rows and cur_ 2 it is off, and with no rows the bound is -1, so it is off
// too.
void TFormSube::setButtons() {
    const bool browse = mode_ == Mode::Browse;
    BtnKaydet->setEnabled(!browse);
    BtnEkle->setEnabled(browse);
    BtnSil->setEnabled(browse || mode_ == Mode::Edit);
    BtnOnceki->setEnabled(browse && cur_ > 0);
    BtnSonraki->setEnabled(browse && cur_ < rows_.size() - 1);
}

// The code is read from the spin box's cleanText through the branch-code rule. A clash with an
// existing code is refused for any row in Insert, but in Edit only when the code differs from the
// row's original. Keeping 5 while editing 5 passes, while changing it to an existing 3 is refused.
// The name is checked before the file name, and the first error found is returned.
QString TFormSube::entryProblem() const {
    const fieldrules::Result code = fieldrules::read(
        fieldrules::Field::BranchCode, EdtSubeNo->cleanText(), QStringLiteral("Şube kodu"));
    if (!code.ok()) return code.error;
    const int kod = code.value.toInt();
    for (const Row& r : rows_)
        if (r.kod == kod && (mode_ == Mode::Insert || kod != editingKod_))
            return QStringLiteral(
                       "%1 kodlu şube zaten tanımlı !\rLütfen başka bir şube kodu "
                       "girin; kayıt edilmedi.")
                .arg(kod);
    QString e = fieldrules::textError(QStringLiteral("Şube tanımı"), EdtSubeTanim->text());
    if (e.isEmpty())
        e = fieldrules::textError(QStringLiteral("Import dosya adı"), EdtSubeDosya->text());
    return e;
}

// Returns true when nothing is pending or the pending row was written. On false, mode_ and the
// fields stay as typed so the user can correct them.
bool TFormSube::savePending() {
    if (mode_ == Mode::Browse) return true;
    // A refused entry keeps every typed value in the window.
    const QString problem = entryProblem();
    if (!problem.isEmpty()) {
        msg::warning(problem);
        return false;
    }
    // entryProblem has already accepted this text as a number in range.
    const int kod = EdtSubeNo->cleanText().toInt();
    try {
        AdminWork work(dm_);
        DataSet& ds = dm_.IBSube;
        if (mode_ == Mode::Insert) {
            ds.append();
        } else {
            // The stored row is found by its original code, because SUBEKODU may have been
            // retyped; a row removed by another program ends in an error instead.
            if (!ds.locate({QStringLiteral("SUBEKODU")}, {editingKod_}))
                throw DbError(QStringLiteral("%1 kodlu şube artık tabloda yok.").arg(editingKod_));
            ds.edit();
        }
        ds.setValue("SUBEKODU", kod);
        ds.setValue("TANIMI", EdtSubeTanim->text());
        ds.setValue("SUBEIMPDOSYA", EdtSubeDosya->text());
        ds.post();
        // accept is reached only after post succeeded, so a failed write never reaches the accept.
        work.accept();
    } catch (const DbError& e) {
        // The typed values stay in the window, not saved.
        msg::error(e.message());
        return false;
    }
    // Browse is set only after the write, and load then reselects the saved row under its possibly
    // new code.
    mode_ = Mode::Browse;
    try {
        load(kod);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    return true;
}

void TFormSube::BtnKaydetClick() {
    // The result is not needed here; setButtons shows the mode either way.
    savePending();
    setButtons();
}

// Proposes one more than the highest code in use, and at least 1: codes 2 and 9 give 10, and an
// empty table gives 1. The value is held to the spin box maximum. loading_ keeps the clearing from
// being taken as an edit of the current row.
void TFormSube::BtnEkleClick() {
    if (mode_ != Mode::Browse) return;
    int next = 1;
    for (const Row& r : rows_) next = std::max(next, r.kod + 1);
    loading_ = true;
    EdtSubeNo->setValue(std::min(next, EdtSubeNo->maximum()));
    EdtSubeTanim->clear();
    EdtSubeDosya->clear();
    loading_ = false;
    mode_ = Mode::Insert;
    setButtons();
    EdtSubeNo->setFocus();
}

void TFormSube::BtnSilClick() {
    // Sil is disabled in Insert; this return also covers direct calls.
    if (mode_ == Mode::Insert) return;
    // A pending edit is saved first so the delete acts on the stored row; a refused save cancels
    // the delete.
    if (mode_ == Mode::Edit && !savePending()) {
        setButtons();
        return;
    }
    if (rows_.isEmpty()) {
        msg::warning(QStringLiteral("Silinecek şube bulunamadı !"));
        setButtons();
        return;
    }
    try {
        AdminWork work(dm_);
        DataSet& ds = dm_.IBSube;
        if (!rows_.isEmpty() && !ds.locate({QStringLiteral("SUBEKODU")}, {rows_[cur_].kod}))
            throw DbError(QStringLiteral("%1 kodlu şube artık tabloda yok.").arg(rows_[cur_].kod));
        ds.remove();  // the data layer refuses an empty table
        work.accept();
    } catch (const DbError& e) {
        msg::error(e.message());
        setButtons();
        return;
    }
    // The same position is kept after reloading, so the next row is shown, or the new last row
    // when the last one went. With 4 rows and cur_ 3, the reload leaves 3 rows and cur_ becomes 2.
    const int keep = cur_;
    try {
        load(-1);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    cur_ = std::min(keep, static_cast<int>(rows_.size()) - 1);
    // An emptied table gives -1 above, which is lifted to 0.
    if (cur_ < 0) cur_ = 0;
    showCurrent();
    setButtons();
}

void TFormSube::BtnOncekiClick() {
    // The guard matches the button's enabled state, for calls made while it is disabled.
    if (mode_ != Mode::Browse || cur_ <= 0) return;
    --cur_;
    showCurrent();
    setButtons();
}

void TFormSube::BtnSonrakiClick() {
    if (mode_ != Mode::Browse || cur_ >= rows_.size() - 1) return;
    ++cur_;
    showCurrent();
    setButtons();
}

// Rejects the dialog; nothing typed and unsaved was written, so nothing needs undoing.
void TFormSube::BtnCikisClick() {
    // What was typed and not saved is dropped; nothing of it reached the table.
    mode_ = Mode::Browse;
    QDialog::reject();
}

// Escape and the title bar close also go through BtnCikisClick, so they leave mode_ reset the same
// way.
void TFormSube::reject() {
    BtnCikisClick();
}

void TFormSube::BtnGozatClick() {
    const QString current = EdtSubeDosya->text();
    const QString chosen =
        filedlg::open(this, QStringLiteral("Import dosyası"),
                      current.isEmpty() ? QDir::rootPath() : current, QStringLiteral("*.*"));
    // A cancelled dialog returns an empty string and leaves the field as it was.
    if (chosen.isEmpty()) return;
    EdtSubeDosya->setText(chosen);  // starts editing the row through fieldChanged
}

void TFormSube::EdtSubeDosyaEnter() {
    // A MULTIFILEMODE of 0 in the parameter table means per-branch import files are not in use, so
    // the user is told to turn that on.
    if (VarParam(dm_.IBTblParam).asInt("MULTIFILEMODE") == 0)
        msg::info(QStringLiteral(
            "Lütfen Import parametrelerinden ,Çoklu dosya alımını etkinleştirin ! "));
}

bool TFormSube::eventFilter(QObject* watched, QEvent* e) {
    if (watched == EdtSubeDosya && e->type() == QEvent::FocusIn) {
        // Coming back from the message box or another window is not entering the field.
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason) {
            try {
                // A DbError from reading the parameter is shown here, since an event filter cannot
                // pass it on.
                EdtSubeDosyaEnter();
            } catch (const DbError& ex) {
                msg::error(ex.message());
            }
        }
    }
    // The base result is returned, so the focus event still reaches the field.
    return QDialog::eventFilter(watched, e);
}
