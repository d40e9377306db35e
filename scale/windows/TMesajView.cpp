/*
 * Edits the rows of dm_.IBMesaj in a grid whose columns follow kColumns, with the MESAJ text of
 * the current row also in a memo. current_ is the grid row the data set's cursor stands on, and -1
 * when there is none. filling_ is raised while the view changes the grid or the memo itself, so
 * the change handlers do not write those changes back. Edits go into the data set's row and are
 * posted through posted(), by TKoraDM::saveWork. Save, add and delete end by reading the grid
 * again with showRows, or by adding to it.
 */
#include "scale/windows/TMesajView.h"

#include "scale/windows/ViewActions.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "ui/Messages.h"
#include "ui/windows/TypedText.h"

namespace {
// The index is the grid column: showRows and AMesEkleExecute fill the cells in this order, and
// cellEdited maps an edited column back to its field through it.
const char* kColumns[] = {"MESAJTIP", "KODU", "MSGFONT", "MESAJ"};
}  // namespace

TMesajView::TMesajView(TKoraDM& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    setObjectName(QStringLiteral("MesajView"));
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QToolBar(this);
    auto make = [&](const char* name, const QString& caption, void (TMesajView::*slot)()) {
        QAction* a = addViewAction(this, bar, name, caption);
        connect(a, &QAction::triggered, this, slot);
        actions_.push_back(a);
    };
    make("AMesKaydet", QStringLiteral("       &Kaydet         "), &TMesajView::AMesKaydetExecute);
    make("AMesEkle", QStringLiteral("&Ekle"), &TMesajView::AMesEkleExecute);
    make("AMesSil", QStringLiteral("Si&l"), &TMesajView::AMesSilExecute);
    outer->addWidget(bar);

    GrpMesajTan = new QGroupBox(this);
    GrpMesajTan->setObjectName(QStringLiteral("GrpMesajTan"));
    outer->addWidget(GrpMesajTan, 1);
    auto* layout = new QVBoxLayout(GrpMesajTan);
    dxDBGrid1 = new QTableWidget(0, 4, GrpMesajTan);
    dxDBGrid1->setObjectName(QStringLiteral("dxDBGrid1"));
    dxDBGrid1->setHorizontalHeaderLabels({QStringLiteral("Mesaj tipi"), QStringLiteral("Mesaj no"),
                                          QStringLiteral("Mesaj font no"),
                                          QStringLiteral("Mesaj ")});
    // Column 2 (MSGFONT) is still filled and written, but the user cannot see or edit it.
    dxDBGrid1->setColumnHidden(2, true);
    dxDBGrid1->horizontalHeader()->setStretchLastSection(true);
    dxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    dxDBGrid1->verticalHeader()->hide();
    layout->addWidget(dxDBGrid1, 2);
    auto* caption = new QLabel(QStringLiteral(" Seçili mesaj tanimi "), GrpMesajTan);
    layout->addWidget(caption);
    MesajMemo = new QPlainTextEdit(GrpMesajTan);
    MesajMemo->setObjectName(QStringLiteral("MesajMemo"));
    MesajMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    MesajMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MesajMemo->setTabChangesFocus(true);
    caption->setBuddy(MesajMemo);
    MesajMemo->setAccessibleName(QStringLiteral("Seçili mesaj tanimi"));
    layout->addWidget(MesajMemo, 1);

    // A click on the row already current does nothing. Changing rows can post and reload the grid
    // inside position(), so fillMemo then shows the row the data set stands on.
    connect(dxDBGrid1, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (filling_ || row < 0 || row == current_) return;
        position(row);
        fillMemo();
    });
    connect(dxDBGrid1, &QTableWidget::cellChanged, this, &TMesajView::cellEdited);
    // Each keystroke writes the whole memo text into MESAJ and copies it into the grid's column 3.
    // filling_ is raised around the copy so that cellEdited does not write the same text a second
    // time.
    connect(MesajMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (filling_ || current_ < 0) return;
        DataSet& m = dm_.IBMesaj;
        try {
            if (m.state() == DataSet::State::Browse) m.edit();
            m.setValue(QStringLiteral("MESAJ"), MesajMemo->toPlainText());
            filling_ = true;
            if (QTableWidgetItem* i = dxDBGrid1->item(current_, 3))
                i->setText(MesajMemo->toPlainText());
            filling_ = false;
        } catch (const DbError& e) {
            filling_ = false;
            msg::error(e.message());
        }
    });
}

void TMesajView::posted() {
    // A posted row is committed at once: nothing of this view waits for the program's end.
    DataSet& m = dm_.IBMesaj;
    // saveWork is given the data set and the step to run; post() raises DbError, which the callers
    // catch.
    dm_.saveWork(&m, [&m] { m.post(); });
}

QAction* TMesajView::action(const QString& name) const {
    for (QAction* a : actions_)
        if (a->objectName() == name) return a;
    return nullptr;
}

// The grid is cleared and then rebuilt with filling_ raised, so the cell signals do nothing. A
// pending edit is posted first, so the rows read are the stored ones. When there is at least one
// row, the cursor goes back to the first row and the grid selects row 0, column 3. fillMemo runs
// after filling_ is lowered, but it raises filling_ again itself.
void TMesajView::showRows() {
    filling_ = true;
    dxDBGrid1->setRowCount(0);
    current_ = -1;
    DataSet& m = dm_.IBMesaj;
    try {
        if (m.state() != DataSet::State::Browse) posted();
        int r = 0;
        for (m.first(); !m.eof(); m.next(), ++r) {
            dxDBGrid1->insertRow(r);
            for (int c = 0; c < 4; ++c)
                dxDBGrid1->setItem(
                    r, c, new QTableWidgetItem(m.asString(QString::fromLatin1(kColumns[c]))));
        }
        if (r > 0) {
            m.first();
            current_ = 0;
            dxDBGrid1->setCurrentCell(0, 3);
        }
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    filling_ = false;
    fillMemo();
}

// Returns true when the cursor was moved to row by stepping from the first row; for example, row 3
// means first() and then next() three times. A pending insert or edit is posted and the grid is
// rebuilt instead, so the cursor ends on row 0 and false is returned.
bool TMesajView::position(int row) {
    DataSet& m = dm_.IBMesaj;
    try {
        if (m.state() == DataSet::State::Insert || m.state() == DataSet::State::Edit) {
            // Moving posts the pending row; the grid is read again in the table's order.
            posted();
            showRows();
            return false;
        }
        m.first();
        for (int i = 0; i < row && !m.eof(); ++i) m.next();
        current_ = row;
        return true;
    } catch (const DbError& e) {
        msg::error(e.message());
        return false;
    }
}

void TMesajView::fillMemo() {
    filling_ = true;
    const DataSet& m = dm_.IBMesaj;
    MesajMemo->setPlainText(current_ >= 0 ? m.asString(QStringLiteral("MESAJ")) : QString());
    filling_ = false;
}

// Only the current row is written, because that is where the cursor stands. Column 3 is taken as
// text. The other columns must be whole numbers: " 12 " gives 12, blank gives null, and "1a" is
// refused with a message. A refused value leaves the field unchanged, but the grid still shows the
// typed text.
void TMesajView::cellEdited(int row, int column) {
    if (filling_ || row != current_) return;
    DataSet& m = dm_.IBMesaj;
    const QString text = dxDBGrid1->item(row, column)->text();
    try {
        if (m.state() == DataSet::State::Browse) m.edit();
        const QString col = QString::fromLatin1(kColumns[column]);
        if (column == 3) {
            m.setValue(col, text);
            fillMemo();
        } else {
            bool ok = false;
            const int v = text.trimmed().toInt(&ok);
            if (!ok && !text.trimmed().isEmpty()) {
                msg::error(QStringLiteral("'%1' geçerli bir sayı değil !").arg(text));
                return;
            }
            m.setValue(col, ok ? QVariant(v) : QVariant());
        }
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

// Any pending row is posted before append. The new grid row shows the values the appended row
// starts with, and becomes current at column 0.
void TMesajView::AMesEkleExecute() {
    DataSet& m = dm_.IBMesaj;
    try {
        if (m.state() != DataSet::State::Browse) posted();
        m.append();
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    filling_ = true;
    const int r = dxDBGrid1->rowCount();
    dxDBGrid1->insertRow(r);
    for (int c = 0; c < 4; ++c)
        dxDBGrid1->setItem(r, c,
                           new QTableWidgetItem(m.asString(QString::fromLatin1(kColumns[c]))));
    current_ = r;
    dxDBGrid1->setCurrentCell(r, 0);
    filling_ = false;
    fillMemo();
}

void TMesajView::AMesKaydetExecute() {
    // typedtext::storable decides whether the view may save now; when it refuses, nothing is
    // posted.
    if (!typedtext::storable(this)) return;
    DataSet& m = dm_.IBMesaj;
    try {
        if (current_ >= 0) {
            // With a row current, the row is put into Edit so that posted() always has a row to
            // post, even when nothing was changed.
            if (m.state() == DataSet::State::Browse) m.edit();
            posted();
        } else {
            dm_.commit();  // nothing to write: the rows are read afresh
        }
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    // onSaved runs before the grid is read again, and only when the save did not throw.
    if (onSaved) onSaved();
    showRows();
}

// The key fields are read before saving, and the row is then found again with locate by those
// values. When no row has that key after the post, nothing is removed. The grid is read again in
// every case, including after an error.
void TMesajView::AMesSilExecute() {
    if (msg::show(QStringLiteral("Kayıdı silmek istediğinizden emin misiniz ?"),
                  msg::Kind::Question, msg::Buttons::OkCancel) != msg::Answer::Ok)
        return;
    DataSet& m = dm_.IBMesaj;
    try {
        if (current_ >= 0) {
            const QStringList key = {QStringLiteral("MESAJTIP"), QStringLiteral("KODU")};
            const QVariantList row = {m.value(key[0]), m.value(key[1])};
            // The pending edit, then the deletion, committed together.
            dm_.saveWork(&m, [&] {
                if (m.state() != DataSet::State::Browse) m.post();
                if (m.locate(key, row)) m.remove();
            });
        } else if (m.state() == DataSet::State::Edit) {
            posted();
        }
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    showRows();
}
