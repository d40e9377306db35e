// The PLU list and editor, message and log views of the main window, and their actions.
#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtMath>

#include "comfiles/PresenceTests.h"
#include "data/AppSettings.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "scale/PluListExport.h"
#include "scale/PluListModel.h"
#include "scale/ScaleAttempts.h"
#include "scale/windows/DateSend.h"
#include "scale/windows/PluListOutputs.h"
#include "scale/windows/TFormSendTerazi.h"
#include "scale/windows/TFrmDosyaExport.h"
#include "scale/windows/TFrmScaleMain.h"
#include "scale/windows/TLogView.h"
#include "scale/windows/TMesajView.h"
#include "scale/windows/TPluEditView.h"
#include "scale/windows/TPluListView.h"
#include "scale/windows/TScaleStatusView.h"
#include "status/ScaleStatus.h"
#include "ui/Messages.h"
#include "ui/windows/FileDialogs.h"

// Adds the PLU-side views to the stack and wires how they mark the list stale. The list reloads
// lazily through listStale_, so changes made while another view shows cost a single reload on
// return.
void TFrmScaleMain::buildPluViews() {
    TKoraDM& dm = *dm_;
    // Saved edits are committed at once: the list reads what is committed, and a commit of the
    // editing transaction does not end its reading.
    pluModel_ = new PluListModel(dm.trnParamConnection(), this);
    listView_ = new TPluListView(pluModel_, views_);
    editView_ = new TPluEditView(dm, views_);
    mesajView_ = new TMesajView(dm, views_);
    logView_ = new TLogView(ctx_, views_);
    statusView_ = new TScaleStatusView(views_);
    for (QWidget* v : {static_cast<QWidget*>(listView_), static_cast<QWidget*>(editView_),
                       static_cast<QWidget*>(mesajView_), static_cast<QWidget*>(logView_),
                       static_cast<QWidget*>(statusView_)})
        views_->addWidget(v);
    // A request to edit from the list goes through APLUEditExecute, which first moves the data set
    // to the list's row.
    connect(listView_, &TPluListView::editRequested, this, &TFrmScaleMain::APLUEditExecute);
    connect(editView_, &TPluEditView::backToList, this, [this] {
        listStale_ = true;
        // The question was asked by the editor already.
        APLUEkranExecute();
    });
    // Each saved edit marks the list stale; it is read again only when it is shown.
    connect(editView_, &TPluEditView::rowsChanged, this, [this] { listStale_ = true; });
    // The editor's message lists are marked stale, so it reads them again.
    mesajView_->onSaved = [this] {
        editView_->core().markMessagesStale();
        listStale_ = true;  // the commit ended the list's reading
    };

    GrpDateFont = new QGroupBox(QStringLiteral(" Tarih "), scaleView_);
    GrpDateFont->setObjectName(QStringLiteral("GrpDateFont"));
    auto* dateLayout = new QHBoxLayout(GrpDateFont);
    BtnDateSend = new QPushButton(QStringLiteral("Tarih &gönder"), GrpDateFont);
    BtnDateSend->setObjectName(QStringLiteral("BtnDateSend"));
    BtnDateSend->setEnabled(false);
    dateLayout->addWidget(BtnDateSend);
    dateLayout->addStretch(1);
    // The date group goes under the tree buttons in the scale view, and it starts disabled like
    // them.
    scaleView_->layout()->addWidget(GrpDateFont);
    connect(BtnDateSend, &QPushButton::clicked, this, &TFrmScaleMain::BtnDateSendClick);

    // Both flags stay false when reading throws, so the editor and the date button keep their
    // plain form.
    bool aclas = false, acbcAstra = false;
    try {
        aclas = AClas_var(dm.IBTblDefs);
        acbcAstra = ACBCAstra_var(dm.IBTblDefs);
        VarParam p(dm.IBTblParam);
        // True only when WORKYTL is present and equal to 0; a null or any other value gives false.
        pluModel_->setTlFormat(!p.isNull(QStringLiteral("WORKYTL")) &&
                               p.asInt(QStringLiteral("WORKYTL")) == 0);
        editView_->core().rebuildMessageLists();
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    editView_->applyAvailability(aclas, acbcAstra);
    // The same button is relabelled and its group retitled; a click still goes to
    // BtnDateSendClick.
    if (aclas) {
        BtnDateSend->setText(QStringLiteral("&Türkçe yükle"));
        GrpDateFont->setTitle(QStringLiteral(" Font yükle "));
    }
    // The program opens on the PLU list.
    views_->setCurrentWidget(listView_);
    listView_->reload();
    listStale_ = false;
}

// Marks the list stale and reloads it at once only when the list is the current view; otherwise
// the reload waits for APLUEkranExecute.
void TFrmScaleMain::refreshList() {
    listStale_ = true;
    if (listView_ && views_->currentWidget() == listView_) {
        listStale_ = false;
        listView_->reload();
    }
}

QWidget* TFrmScaleMain::currentView() const {
    return views_->currentWidget();
}

// True when the editor is not showing; otherwise the editor decides, and false keeps the user in
// it.
bool TFrmScaleMain::leaveEditor() {
    if (views_->currentWidget() != editView_) return true;
    return editView_->leave();
}

// The switch for views other than the list. It does nothing when the view is already current, and
// it stops when the editor will not be left. It resumes the timer when leaving the scale view that
// paused it.
void TFrmScaleMain::showView(QWidget* view) {
    QWidget* was = views_->currentWidget();
    if (was == view) return;
    if (was == editView_ && !editView_->leave()) return;
    // The automatic-mode timer paused for the scale tree goes on when the user leaves it.
    if (was == scaleView_) resumeTimer();
    views_->setCurrentWidget(view);
}

void TFrmScaleMain::APLUEkranExecute() {
    // Same leave rules as showView, repeated here because the list also reloads and reselects.
    if (views_->currentWidget() == editView_ && !editView_->leave()) return;
    if (views_->currentWidget() == scaleView_) resumeTimer();
    views_->setCurrentWidget(listView_);
    if (listStale_) {
        listStale_ = false;
        listView_->reload();
    }
    // The list stands on the PLU the editor showed.
    DataSet& p = dm_->IBPLU;
    // Only a browsing, non-empty data set has a current row worth following; in other states the
    // list keeps its own selection.
    if (p.active() && !p.isEmpty() && p.state() == DataSet::State::Browse)
        listView_->selectPlu(p.asInt("SUBENO"), p.asInt("DEPKODU"), p.asInt("PLUKODU"));
    listView_->grid()->setFocus();
}

void TFrmScaleMain::APLUEditExecute() {
    if (views_->currentWidget() == editView_) return;
    int s = 0, d = 0, n = 0;
    DataSet& p = dm_->IBPLU;
    try {
        // The editor shows the row as it is now, not as this window's last snapshot had it.
        if (p.state() == DataSet::State::Browse) dm_->commit();
        // The data set moves only when the list has a current PLU whose SUBENO, DEPKODU and
        // PLUKODU differ from the data set's row.
        if (listView_->currentPlu(&s, &d, &n) && p.state() == DataSet::State::Browse &&
            !(p.asInt("SUBENO") == s && p.asInt("DEPKODU") == d && p.asInt("PLUKODU") == n))
            p.locate(
                {QStringLiteral("SUBENO"), QStringLiteral("DEPKODU"), QStringLiteral("PLUKODU")},
                {s, d, n});
    } catch (const DbError& e) {
        // A failed commit or locate is shown, and the editor still opens on whatever row is
        // current.
        msg::error(e.message());
    }
    showView(editView_);
    editView_->showRow();
    if (QWidget* first = editView_->EdtPluNo) first->setFocus();
}

void TFrmScaleMain::AMsgTanExecute() {
    showView(mesajView_);
    // showView may have been refused by the editor, so the rows load only if the view really
    // changed.
    if (views_->currentWidget() == mesajView_) mesajView_->showRows();
}

void TFrmScaleMain::ALogPreviewExecute() {
    showView(logView_);
    if (views_->currentWidget() == logView_) logView_->TSStatusShow();
}

void TFrmScaleMain::BtnDateSendClick() {
    QTreeWidgetItem* item = TerGrupTV->currentItem();
    // Only a machine item gets the date; groups and an empty selection do nothing.
    if (!item || item->data(0, Qt::UserRole + 1).toInt() != 1) return;
    try {
        // The scale's clock is set to the time of the click.
        datesend::BtnDateSendClick(ctx_, item->data(0, Qt::UserRole).toInt(),
                                   QDateTime::currentDateTime());
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    // Read again whether or not the send threw, so the marks show the latest recorded result.
    refreshScaleStatus();
}

void TFrmScaleMain::ATeraziDurumExecute() {
    showView(statusView_);
    // Stop when the editor refused the switch.
    if (views_->currentWidget() != statusView_) return;
    // The tree's marks are read again with the view: both show the same reading.
    refreshScaleStatus();
    statusView_->scaleTable()->setFocus();
}

void TFrmScaleMain::refreshScaleStatus() {
    if (!dm_ || !TerGrupTV) return;
    // The runs' attempts are written by a thread of their own: all of them first.
    scaleattempts::flush();
    QVector<status::ScaleStatus> list;
    QString error;
    // On a read failure the tree keeps its previous marks, and the status view is not refreshed.
    if (!status::readStatus(QSqlDatabase::database(dm_->trnParamConnection()), &list, &error)) {
        msg::error(QStringLiteral("Terazi durumu okunamadı: ") + error);
        return;
    }
    // A mark per machine: green, red or grey, with the state as its accessible text. Drawn at
    // the screen's pixel ratio, so that it stays sharp on a high-density screen.
    const qreal ratio = devicePixelRatioF();
    auto mark = [ratio](const QColor& color) {
        // At ratio 1.5 the pixmap is 24 by 24 device pixels but paints as 16 by 16, with the
        // 12-pixel circle inset by 2.
        QPixmap p(qCeil(16 * ratio), qCeil(16 * ratio));
        p.setDevicePixelRatio(ratio);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(color);
        painter.setPen(color.darker());
        painter.drawEllipse(QRectF(2, 2, 12, 12));
        return QIcon(p);
    };
    for (QTreeWidgetItemIterator it(TerGrupTV); *it; ++it) {
        QTreeWidgetItem* item = *it;
        if (item->data(0, Qt::UserRole + 1).toInt() != 1) continue;
        const int number = item->data(0, Qt::UserRole).toInt();
        status::ScaleStatus state;
        for (const status::ScaleStatus& s : list)
            if (s.id.group * 1000 + s.id.machine == number) state = s;
        // Grey unless the last result is Ok (green) or Failed (red).
        QColor color(150, 150, 150);
        if (state.lastResult == status::LastResult::Ok) color = QColor(0, 160, 0);
        if (state.lastResult == status::LastResult::Failed) color = QColor(210, 0, 0);
        const QString text = TScaleStatusView::markText(state);
        item->setIcon(0, mark(color));
        // UserRole + 2 holds the result's name, so callers can read the state without the icon.
        item->setData(0, Qt::UserRole + 2, status::resultName(state.lastResult));
        item->setToolTip(0, text);
        item->setData(0, Qt::AccessibleDescriptionRole, text);
    }
    // The status view is redrawn only while it is current; ATeraziDurumExecute calls this right
    // after switching to it.
    if (statusView_ && views_->currentWidget() == statusView_)
        statusView_->showScales(list, dm_->trnParamConnection());
}

void TFrmScaleMain::ADosyayaAktarExecute() {
    pauseTimer();
    TFrmDosyaExport d(this);
    if (d.run()) {
        const pluexport::Format f = d.format();
        const pluexport::FormatInfo& info = pluexport::info(f);
        // The suggested file lies in the database folder under the format's default name.
        const QString proposed = QDir(app::DBPath()).filePath(info.fileName);
        QString path = filedlg::save(this, QStringLiteral("Dosyaya export"), proposed, info.filter);
        if (!path.isEmpty()) {
            path = pluexport::withExtension(path, f);
            QString error;
            try {
                // Writes only the list view's visible columns; a false return carries the reason
                // in error.
                if (!pluoutputs::writeList(*pluModel_, listView_->visibleColumns(), f, path,
                                           &error))
                    msg::error(QStringLiteral("%1 dosyası yazılamadı: %2").arg(path, error));
            } catch (const DbError& e) {
                msg::error(e.message());
            }
        }
        // The user asked to see the file, whether or not it was just written.
        if (d.showAfter()) pluoutputs::openFile(path.isEmpty() ? proposed : path);
    }
    resumeTimer();
}

void TFrmScaleMain::APrintPLUExecute() {
    try {
        // The last argument is false here and true in APrintPreExecute, which is otherwise the
        // same.
        pluoutputs::printList(*pluModel_, listView_->visibleColumns(), this, false);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

void TFrmScaleMain::APrintPreExecute() {
    try {
        pluoutputs::printList(*pluModel_, listView_->visibleColumns(), this, true);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
}

void TFrmScaleMain::APLUExcelExecute() {
    // Always the same workbook name in the database folder; the file is opened only after writing
    // succeeds.
    const QString path = QDir(app::DBPath()).filePath(QStringLiteral("KoraPLU.xlsx"));
    QString error;
    try {
        if (!pluoutputs::writeList(*pluModel_, listView_->visibleColumns(),
                                   pluexport::Format::Workbook, path, &error)) {
            msg::error(QStringLiteral("%1 dosyası yazılamadı: %2").arg(path, error));
            return;
        }
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    pluoutputs::openFile(path);
}
