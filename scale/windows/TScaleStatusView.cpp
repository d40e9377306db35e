#include "scale/windows/TScaleStatusView.h"

#include <QHeaderView>
#include <QLabel>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/Messages.h"

namespace {

QTableWidget* makeGrid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* g = new QTableWidget(0, headers.size(), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headers);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

QTableWidgetItem* cell(const QString& text) {
    return new QTableWidgetItem(text);
}

QColor resultColor(bool ok) {
    return ok ? QColor(0, 128, 0) : QColor(192, 0, 0);
}

}  // namespace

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
    layout->addWidget(caption);
    layout->addWidget(StatusGrid, 3);
    layout->addWidget(HistoryCaption);
    layout->addWidget(HistoryGrid, 2);
    setTabOrder(StatusGrid, HistoryGrid);
    connect(StatusGrid, &QTableWidget::itemSelectionChanged, this, [this] { showHistory(); });
}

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

QString TScaleStatusView::timeText(const QDateTime& utc) {
    return utc.isValid() ? utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                         : QString();
}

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
    connection_ = connectionName;
    const int row = StatusGrid->currentRow();
    status::ScaleId selected;
    const bool hadSelection = row >= 0 && row < list_.size();
    if (hadSelection) selected = list_[row].id;
    QString error;
    QVector<status::ScaleStatus> fresh;
    if (!status::readStatus(QSqlDatabase::database(connectionName), &fresh, &error)) {
        msg::error(QStringLiteral("Terazi durumu okunamadı: ") + error);
        return;
    }
    list_ = fresh;
    const QSignalBlocker block(StatusGrid);
    StatusGrid->setRowCount(list_.size());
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
        for (int c = 0; c < texts.size(); ++c) StatusGrid->setItem(i, c, cell(texts[c]));
        if (s.lastResult != status::LastResult::Never)
            StatusGrid->item(i, 8)->setForeground(
                resultColor(s.lastResult == status::LastResult::Ok));
    }
    StatusGrid->resizeColumnsToContents();
    if (again >= 0) StatusGrid->selectRow(again);
    showHistory();
}

void TScaleStatusView::showHistory() {
    const int row = StatusGrid->currentRow();
    HistoryGrid->setRowCount(0);
    if (row < 0 || row >= list_.size()) return;
    const status::ScaleStatus& s = list_[row];
    HistoryCaption->setText(QStringLiteral("&Geçmiş: %1. grup %2. terazi %3")
                                .arg(s.id.group)
                                .arg(s.id.machine)
                                .arg(s.description));
    QVector<status::Attempt> h;
    QString error;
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
        for (int c = 0; c < texts.size(); ++c) HistoryGrid->setItem(i, c, cell(texts[c]));
        HistoryGrid->item(i, 5)->setForeground(resultColor(a.ok));
    }
    HistoryGrid->resizeColumnsToContents();
}
