/*
 * Shows two grids in a vertical splitter: the upper one lists each scale's status read from a
 * database connection, the lower one the recent send attempts of the scale selected above. reload
 * reads the status and hands it to showScales, which keeps the selection by scale id and calls
 * showHistory; a selection change also calls showHistory, which reads the history through the
 * connection that showScales remembered. Columns fit their contents, and the last one, the error
 * text, takes the remaining width whenever a viewport is resized or another column changes width.
 */
#include "scale/windows/TScaleStatusView.h"

#include <algorithm>

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/Messages.h"

namespace {

// The grids are read-only and select one whole row; no wrapping, so long text is cut at the column
// edge.
QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* g = new QTableWidget(0, headers.size(), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->setWordWrap(false);
    return g;
}

QTableWidgetItem* cell(const QString& text) {
    return new QTableWidgetItem(text);
}

// The error text, cut by the column's width when it is long, whole in its tool tip.
QTableWidgetItem* errorCell(const QString& text) {
    QTableWidgetItem* c = cell(text);
    c->setToolTip(text);
    return c;
}

// Green for success, red for failure.
QColor resultColor(bool ok) {
    return ok ? QColor(0, 128, 0) : QColor(192, 0, 0);
}

// Every column as wide as its heading and cells (see fitColumns); the error text, the last
// column, takes the rest of the width and never less than its heading (its whole text is the
// cell's tool tip).
void fitErrorColumn(QTableWidget* g) {
    QHeaderView* h = g->horizontalHeader();
    // A grid without columns has nothing to fit.
    const int last = h->count() - 1;
    if (last < 0) return;
    int others = 0;
    for (int i = 0; i < last; ++i)
        if (!h->isSectionHidden(i)) others += h->sectionSize(i);
    // The rest is negative when the other columns are wider than the viewport; the heading's hint
    // then wins. Example: viewport 800 and others 650 give 150 unless the hint is larger; others
    // 900 give the hint.
    const int rest = g->viewport()->width() - others;
    h->resizeSection(last, std::max(h->sectionSizeHint(last), rest));
}

// Every column but the last gets the larger of its heading's and its cells' size hint; the cast
// reaches the public base declaration of sizeHintForColumn while still calling the table's
// override.
void fitColumns(QTableWidget* g) {
    QHeaderView* h = g->horizontalHeader();
    for (int i = 0; i + 1 < h->count(); ++i)
        h->resizeSection(i,
                         std::max(h->sectionSizeHint(i),
                                  static_cast<const QAbstractItemView*>(g)->sizeHintForColumn(i)));
    fitErrorColumn(g);
}

}  // namespace

// A resize of either viewport refits that grid's last column; the event then goes on as usual.
bool TScaleStatusView::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Resize) {
        if (watched == StatusGrid->viewport()) fitErrorColumn(StatusGrid);
        if (watched == HistoryGrid->viewport()) fitErrorColumn(HistoryGrid);
    }
    return QWidget::eventFilter(watched, e);
}

TScaleStatusView::TScaleStatusView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TerDurumView"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("&Teraziler"), this);
    StatusGrid = makeGrid(
        this, "StatusGrid",
        {QStringLiteral("Grup"), QStringLiteral("Terazi"), QStringLiteral("Tanım"),
         QStringLiteral("Adres"), QStringLiteral("Şube"), QStringLiteral("Dep."),
         QStringLiteral("Son deneme"), QStringLiteral("Son başarı"), QStringLiteral("Son sonuç"),
         QStringLiteral("Bekleyen PLU"), QStringLiteral("Son hata")});
    caption->setBuddy(StatusGrid);
    HistoryCaption = new QLabel(QStringLiteral("&Geçmiş"), this);
    HistoryGrid = makeGrid(this, "HistoryGrid",
                           {QStringLiteral("Zaman"), QStringLiteral("İşlem"), QStringLiteral("Kim"),
                            QStringLiteral("Gönderilecek"), QStringLiteral("Alınan"),
                            QStringLiteral("Sonuç"), QStringLiteral("Hata")});
    HistoryCaption->setBuddy(HistoryGrid);
    // The list above, the history under it; the user moves the border between them.
    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName(QStringLiteral("StatusSplitter"));
    // Neither pane can be dragged down to nothing.
    Splitter->setChildrenCollapsible(false);
    // Each pane is a plain container inside the splitter holding its caption above its grid, which
    // gets all the extra height.
    auto pane = [this](QLabel* title, QTableWidget* grid) {
        auto* w = new QWidget(Splitter);
        auto* l = new QVBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        title->setParent(w);
        grid->setParent(w);
        l->addWidget(title);
        l->addWidget(grid, 1);
        return w;
    };
    Splitter->addWidget(pane(caption, StatusGrid));
    Splitter->addWidget(pane(HistoryCaption, HistoryGrid));
    // Extra height is shared three to two between the status list and the history.
    Splitter->setStretchFactor(0, 3);
    Splitter->setStretchFactor(1, 2);
    layout->addWidget(Splitter);
    setTabOrder(StatusGrid, HistoryGrid);
    for (QTableWidget* g : {StatusGrid, HistoryGrid}) {
        // The filter on the viewport is what catches its resizes.
        g->viewport()->installEventFilter(this);
        // A column the user widens or narrows moves the error text's border.
        connect(g->horizontalHeader(), &QHeaderView::sectionResized, this, [g](int section) {
            // Only sections before the last trigger a refit; resizing the last one inside
            // fitErrorColumn emits this signal again, and the check stops that from repeating.
            if (section + 1 < g->horizontalHeader()->count()) fitErrorColumn(g);
        });
        fitColumns(g);
    }
    // Each change of the selected scale reads and shows its history.
    connect(StatusGrid, &QTableWidget::itemSelectionChanged, this, [this] { showHistory(); });
}

// Never, and any value the switch does not name, give "hiç denenmedi".
QString TScaleStatusView::resultText(status::LastResult r) {
    switch (r) {
        case status::LastResult::Ok:
            return QStringLiteral("başarılı");
        case status::LastResult::Failed:
            return QStringLiteral("başarısız");
        case status::LastResult::Never:
            break;
    }
    return QStringLiteral("hiç denenmedi");
}

// Times are stored in UTC and shown in local time; an invalid time leaves the cell empty.
QString TScaleStatusView::timeText(const QDateTime& utc) {
    return utc.isValid() ? utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         : QString();
}

// One-line summary of the last send, with the error text only when it failed.
QString TScaleStatusView::markText(const status::ScaleStatus& s) {
    switch (s.lastResult) {
        case status::LastResult::Ok:
            return QStringLiteral("Son gönderim başarılı (%1)").arg(timeText(s.lastAttempt));
        case status::LastResult::Failed:
            return QStringLiteral("Son gönderim başarısız (%1): %2")
                .arg(timeText(s.lastAttempt), s.lastError);
        case status::LastResult::Never:
            break;
    }
    return QStringLiteral("Henüz gönderim yapılmadı");
}

void TScaleStatusView::reload(const QString& connectionName) {
    QString error;
    QVector<status::ScaleStatus> fresh;
    // On a failed read a message is shown and the grids keep what they showed.
    if (!status::readStatus(QSqlDatabase::database(connectionName), &fresh, &error)) {
        msg::error(QStringLiteral("Terazi durumu okunamadı: ") + error);
        return;
    }
    showScales(fresh, connectionName);
}

void TScaleStatusView::showScales(const QVector<status::ScaleStatus>& scales,
                                  const QString& connectionName) {
    // The connection is remembered because showHistory reads the history through it later.
    connection_ = connectionName;
    const int row = StatusGrid->currentRow();
    status::ScaleId selected;
    // The old selection's id is taken before list_ is replaced; the bounds check guards a current
    // row past the old list.
    const bool hadSelection = row >= 0 && row < list_.size();
    if (hadSelection) selected = list_[row].id;
    list_ = scales;
    // Signals stay blocked until the function returns, so rebuilding and selectRow do not run
    // showHistory for each change; it runs once at the end.
    const QSignalBlocker block(StatusGrid);
    StatusGrid->setRowCount(list_.size());
    // Selection falls back to row 0, or none for an empty list, unless the previously selected id
    // is found. Example: a scale selected at row 4 that now lands at row 2 is selected at row 2.
    int again = list_.isEmpty() ? -1 : 0;
    for (int i = 0; i < list_.size(); ++i) {
        const status::ScaleStatus& s = list_[i];
        if (hadSelection && s.id == selected) again = i;
        const QStringList texts = {
            QString::number(s.id.group),
            QString::number(s.id.machine),
            s.description,
            s.address,
            QString::number(s.id.branch),
            QString::number(s.id.department + 1),
            timeText(s.lastAttempt),
            timeText(s.lastSuccess),
            resultText(s.lastResult) + (s.disabled ? QStringLiteral(" (devre dışı)") : QString()),
            QString::number(s.pending),
            s.lastError};
        for (int c = 0; c < texts.size(); ++c)
            StatusGrid->setItem(i, c, c == texts.size() - 1 ? errorCell(texts[c]) : cell(texts[c]));
        // Only a scale that has been tried gets the result column (8) coloured; a disabled mark in
        // that cell shares the colour.
        if (s.lastResult != status::LastResult::Never)
            StatusGrid->item(i, 8)->setForeground(
                resultColor(s.lastResult == status::LastResult::Ok));
    }
    fitColumns(StatusGrid);
    if (again >= 0) StatusGrid->selectRow(again);
    showHistory();
}

void TScaleStatusView::showHistory() {
    const int row = StatusGrid->currentRow();
    HistoryGrid->setRowCount(0);
    // With no valid row the history stays empty and its caption keeps its previous text.
    if (row < 0 || row >= list_.size()) {
        fitColumns(HistoryGrid);
        return;
    }
    const status::ScaleStatus& s = list_[row];
    HistoryCaption->setText(QStringLiteral("&Geçmiş: %1. grup %2. terazi %3")
                                .arg(s.id.group)
                                .arg(s.id.machine)
                                .arg(s.description));
    QVector<status::Attempt> h;
    QString error;
    // At most kHistoryRows attempts are read; on error a message is shown and the history grid
    // stays empty.
    if (!status::readHistory(QSqlDatabase::database(connection_), s.id, kHistoryRows, &h, &error)) {
        msg::error(QStringLiteral("Terazi geçmişi okunamadı: ") + error);
        return;
    }
    HistoryGrid->setRowCount(h.size());
    for (int i = 0; i < h.size(); ++i) {
        const status::Attempt& a = h[i];
        const QStringList texts = {
            timeText(a.at),
            a.operation,
            a.by,
            QString::number(a.toSend),
            QString::number(a.acked),
            resultText(a.ok ? status::LastResult::Ok : status::LastResult::Failed),
            a.error};
        for (int c = 0; c < texts.size(); ++c)
            HistoryGrid->setItem(i, c,
                                 c == texts.size() - 1 ? errorCell(texts[c]) : cell(texts[c]));
        // The result column (5) is coloured by the attempt's outcome.
        HistoryGrid->item(i, 5)->setForeground(resultColor(a.ok));
    }
    fitColumns(HistoryGrid);
}
