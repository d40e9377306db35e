/*
 * Builds the PLU list grid and the view that holds it over a PluListModel. A header click sorts
 * the model by that column, printable keys build a type-ahead search in the current column, and a
 * double click emits editRequested. After reload the view loads the remaining rows through a
 * zero-interval timer that calls loadMore until the model can fetch no more; a database error
 * stops it and shows a message. reload keeps the current PLU by its key, fetching every row when
 * needed to find it, and otherwise falls back to the first row.
 */
#include "scale/windows/TPluListView.h"

#include <algorithm>

#include <QHeaderView>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "data/DbError.h"
#include "scale/PluListModel.h"
#include "ui/Messages.h"

TPluListGrid::TPluListGrid(QWidget* parent) : QTableView(parent) {
    setObjectName(QStringLiteral("RepGrid"));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->hide();
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    // A click on the column already sorted ascending turns it descending; any other click sorts
    // ascending. Example: sorted by column 3 ascending, clicking 3 gives descending, clicking 3
    // again ascending, clicking 5 ascending by 5.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        auto* m = qobject_cast<PluListModel*>(model());
        if (!m) return;
        const Qt::SortOrder order =
            m->sortColumn() == section && m->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                               : Qt::AscendingOrder;
        m->sort(section, order);
        horizontalHeader()->setSortIndicator(section, order);
        // The sort reorders the rows, so the current cell is brought back into view.
        scrollTo(currentIndex());
    });
}

void TPluListGrid::keyPressEvent(QKeyEvent* e) {
    auto* m = qobject_cast<PluListModel*>(model());
    const QString t = e->text();
    // Only printable text without Ctrl or Alt counts as typing, and only over a PluListModel;
    // every other key goes to the table.
    const bool typing = m && !t.isEmpty() && t.at(0).isPrint() &&
                        !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (!typing && e->key() != Qt::Key_Backspace) {
        // Shift alone keeps the typed text, so a capital letter typed with Shift continues the
        // same search.
        if (e->key() != Qt::Key_Shift) typed_.clear();
        QTableView::keyPressEvent(e);
        return;
    }
    // A pause of over a second starts a new search.
    if (!lastKey_.isValid() || lastKey_.elapsed() > 1000) typed_.clear();
    lastKey_.restart();
    // Backspace drops the last typed character; when the text becomes empty nothing moves.
    if (e->key() == Qt::Key_Backspace)
        typed_.chop(1);
    else
        typed_ += t;
    if (typed_.isEmpty()) return;
    // Without a current cell the search runs in the Tanimi column from row 0.
    const int column = currentIndex().isValid() ? currentIndex().column() : PluListModel::Tanimi;
    const int from = currentIndex().isValid() ? currentIndex().row() : 0;
    // The current row still matches while the text grows: stay on it.
    int row = -1;
    if (currentIndex().isValid() && m->text(from, column).startsWith(typed_, Qt::CaseInsensitive))
        row = from;
    else
        row = m->search(column, typed_, from);
    if (row >= 0) {
        const QModelIndex i = m->index(row, column);
        setCurrentIndex(i);
        scrollTo(i, QAbstractItemView::PositionAtCenter);
    }
    // Accepting the key keeps it from reaching the parent widget.
    e->accept();
}

TPluListView::TPluListView(PluListModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("PLUListView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    RepGrid = new TPluListGrid(this);
    RepGrid->setModel(model_);
    layout->addWidget(RepGrid);
    // The designed widths, within the window's opening width; a heading wider in the fonts at
    // hand keeps its whole text (a wider window shows the columns the scroll bar hides).
    const int widths[PluListModel::ColumnCount] = {50, 50, 80, 250, 70, 120, 110, 66};
    // Each column takes the larger of its designed width and its header's size hint, e.g. 50
    // against a hint of 64 gives 64.
    for (int c = 0; c < PluListModel::ColumnCount; ++c)
        RepGrid->setColumnWidth(
            c, std::max(widths[c], RepGrid->horizontalHeader()->sectionSizeHint(c)));
    connect(RepGrid, &QAbstractItemView::doubleClicked, this, [this] { emit editRequested(); });
    // The rest of the rows come while the window thread has nothing else to do.
    loader_ = new QTimer(this);
    // A zero interval fires whenever the event queue is empty; the timer is not started here but
    // by reload.
    loader_->setInterval(0);
    connect(loader_, &QTimer::timeout, this, &TPluListView::loadMore);
}

// One chunk per tick; the timer stops as soon as the model reports nothing left, or on a database
// error.
void TPluListView::loadMore() {
    try {
        if (model_->canFetchMore(QModelIndex())) model_->fetchMore(QModelIndex());
        if (!model_->canFetchMore(QModelIndex())) loader_->stop();
    } catch (const DbError& e) {
        loader_->stop();
        msg::error(e.message());
    }
}

void TPluListView::reload() {
    // The key and column are taken before the model reloads, since its rows and indexes are
    // replaced.
    int s = 0, d = 0, p = 0;
    const bool had = currentPlu(&s, &d, &p);
    const int column = RepGrid->currentIndex().isValid() ? RepGrid->currentIndex().column() : 0;
    try {
        model_->reload();
        // The last chosen sort column and order are applied again to the freshly read rows; a
        // negative column means none was chosen.
        if (model_->sortColumn() >= 0) model_->sort(model_->sortColumn(), model_->sortOrder());
    } catch (const DbError& e) {
        msg::error(e.message());
        // On a failed read the selection is not restored and the loader is not started.
        return;
    }
    // The remembered PLU may lie beyond the rows loaded so far, so all rows are fetched and the
    // search repeated; if it is still absent the fallback below applies.
    if (had && !selectPlu(s, d, p)) {
        model_->fetchAll();
        selectPlu(s, d, p);
    }
    // The fallback is the first row, in the column that was current before.
    if (!RepGrid->currentIndex().isValid() && model_->rowCount() > 0)
        RepGrid->setCurrentIndex(model_->index(0, column));
    // Whatever the model has not yet loaded comes through the idle timer.
    if (model_->canFetchMore(QModelIndex())) loader_->start();
}

bool TPluListView::selectPlu(int sube, int dept, int plu) {
    const int r = model_->find(sube, dept, plu);
    if (r < 0) return false;
    // The user's current column is kept; only the row changes.
    const int column = RepGrid->currentIndex().isValid() ? RepGrid->currentIndex().column() : 0;
    RepGrid->setCurrentIndex(model_->index(r, column));
    RepGrid->scrollTo(RepGrid->currentIndex());
    return true;
}

bool TPluListView::currentPlu(int* sube, int* dept, int* plu) const {
    const QModelIndex i = RepGrid->currentIndex();
    // An index past the model's row count is treated as no current row.
    if (!i.isValid() || i.row() >= model_->rowCount()) return false;
    const PluListModel::Row& r = model_->row(i.row());
    *sube = r.sube;
    *dept = r.dept;
    *plu = r.plu;
    return true;
}

std::vector<int> TPluListView::visibleColumns() const {
    std::vector<int> cols;
    const QHeaderView* h = RepGrid->horizontalHeader();
    // Sections are walked by visual position and mapped to logical columns, so the result follows
    // the order the user sees after moving columns; hidden ones are skipped.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c)) cols.push_back(c);
    }
    return cols;
}
