/*
 * Builds the transfer dialog's widgets in code and mirrors each TransferView change on them: every
 * override first calls the base, so the stored state matches what headless runs keep, then updates
 * its label, bar, table or error box. A close by the user is handed to the attached transfer,
 * while a close the run asks for through closeWindow is flagged so it is not handed back. The
 * error box starts hidden at a small fixed height; openErrorBox grows the window and the box, and
 * showErrorBox makes it visible.
 */
#include "transfer/windows/TransferWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "transfer/TTrnBase.h"

namespace {
QString gaugeStyle(TransferView::GaugeColor c) {
    // Any color other than Aqua or Blue gives purple.
    const char* color = c == TransferView::GaugeColor::Aqua   ? "aqua"
                        : c == TransferView::GaugeColor::Blue ? "blue"
                                                              : "purple";
    return QStringLiteral("QProgressBar::chunk { background-color: %1; }")
        .arg(QLatin1String(color));
}
}  // namespace

// The scale details fill a four-row grid, with the picture label spanning all four rows in the
// third column; below come the message, the bar, the work count, the scale table and the error
// box, in that order.
TransferWindow::TransferWindow(QWidget* parent) : QDialog(parent) {
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    subeLabel_ = new QLabel(QStringLiteral("Şube no     :"));
    tanimLabel_ = new QLabel(QStringLiteral("Tanımı"));
    StSendSube = new QLabel;
    STSendIP = new QLabel;
    STSendPort = new QLabel;
    STSendTanim = new QLabel;
    grid->addWidget(subeLabel_, 0, 0);
    grid->addWidget(StSendSube, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("IP     ")), 1, 0);
    grid->addWidget(STSendIP, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port  ")), 2, 0);
    grid->addWidget(STSendPort, 2, 1);
    grid->addWidget(tanimLabel_, 3, 0);
    grid->addWidget(STSendTanim, 3, 1);
    ImageAstraXT = new QLabel;
    grid->addWidget(ImageAstraXT, 0, 2, 4, 1);
    top->addLayout(grid);
    StMesaj = new QLabel;
    top->addWidget(StMesaj);
    ProgBar = new QProgressBar;
    ProgBar->setTextVisible(false);
    top->addWidget(ProgBar);
    StWork = new QLabel(QStringLiteral("0"));
    top->addWidget(StWork);
    // The scales of a branch served at the same time, a row each.
    ScaleGrid = new QTableWidget(0, 3);
    ScaleGrid->setObjectName(QStringLiteral("ScaleGrid"));
    ScaleGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Terazi"), QStringLiteral("PLU"), QStringLiteral("Durum")});
    // Cells cannot be edited by the user; only setCell writes them.
    ScaleGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ScaleGrid->verticalHeader()->hide();
    ScaleGrid->horizontalHeader()->setStretchLastSection(true);
    ScaleGrid->hide();
    top->addWidget(ScaleGrid);
    GroupBoxErr = new QGroupBox;
    auto* errLayout = new QVBoxLayout(GroupBoxErr);
    ErrMemo = new QPlainTextEdit;
    ErrMemo->setReadOnly(true);
    ErrMemo->setStyleSheet(QStringLiteral("color: red;"));
    errLayout->addWidget(ErrMemo);
    // While hidden the box keeps kClosedErrorBoxHeight (4 pixels), which errorBoxCollapsed tests
    // for.
    GroupBoxErr->setFixedHeight(kClosedErrorBoxHeight);
    GroupBoxErr->hide();
    top->addWidget(GroupBoxErr);
    resize(420, kInitialHeight);
    // Goes through the override, so the base state and the bar both start at 0 to 100 in aqua.
    setGauge(100, GaugeColor::Aqua);
}

void TransferWindow::attach(TTrnBase* transfer) {
    transfer_ = transfer;
    // transfer may be null; only the AClas family gets the labels without Turkish letters, others
    // keep the defaults.
    if (transfer && transfer->family() == TTrnBase::Family::AClas) {
        subeLabel_->setText(QStringLiteral("Sube no     :"));
        tanimLabel_->setText(QStringLiteral("Tanimi"));
    }
}

void TransferWindow::showFor(TTrnBase& transfer) {
    attach(&transfer);
    show();
    // FormShow runs with the window already shown.
    transfer.FormShow();
}

void TransferWindow::setCaption(const QString& text) {
    TransferView::setCaption(text);
    setWindowTitle(text);
}

void TransferWindow::showScale(const QString& sube, const QString& ip, const QString& port,
                               const QString& tanim) {
    TransferView::showScale(sube, ip, port, tanim);
    StSendSube->setText(sube);
    STSendIP->setText(ip);
    STSendPort->setText(port);
    STSendTanim->setText(tanim);
}

void TransferWindow::setMessage(const QString& text, MessageColor color) {
    TransferView::setMessage(text, color);
    StMesaj->setText(text);
    StMesaj->setStyleSheet(color == MessageColor::Red ? QStringLiteral("color: red;")
                                                      : QStringLiteral("color: blue;"));
}

void TransferWindow::setGauge(int max, GaugeColor color) {
    TransferView::setGauge(max, color);
    // qMax keeps the range at least 0 to 1, so a max of 0 still gives a normal bar rather than
    // Qt's busy indicator.
    ProgBar->setRange(0, qMax(max, 1));
    ProgBar->setValue(0);
    ProgBar->setStyleSheet(gaugeStyle(color));
}

void TransferWindow::setGaugeMax(int max) {
    TransferView::setGaugeMax(max);
    ProgBar->setMaximum(qMax(max, 1));
}

void TransferWindow::setProgress(int position) {
    TransferView::setProgress(position);
    // The bar clamps to its maximum, e.g. 120 on a bar of 100 shows 100, while the base keeps 120.
    ProgBar->setValue(qMin(position, ProgBar->maximum()));
}

void TransferWindow::setWork(const QString& text) {
    TransferView::setWork(text);
    StWork->setText(text);
}

bool TransferWindow::errorBoxVisible() const {
    // Reads the widget itself rather than the base flag.
    return !GroupBoxErr->isHidden();
}

// The box has not got its room: still about its closed height, in a window too low to hold it.
bool TransferWindow::errorBoxCollapsed() const {
    // Both must hold: a box under 10 pixels high (its closed height is 4) in a window under 300
    // (it starts at 233; one opening adds 115, giving 348).
    return GroupBoxErr->height() < 10 && height() < 300;
}

void TransferWindow::openErrorBox() {
    TransferView::openErrorBox();
    // Each call adds kErrorBoxGrowth to the current height of the window.
    resize(width(), height() + kErrorBoxGrowth);
    GroupBoxErr->setFixedHeight(kOpenErrorBoxHeight);
}

void TransferWindow::showErrorBox() {
    TransferView::showErrorBox();
    GroupBoxErr->show();
}

void TransferWindow::addErrorLine(const QString& line) {
    TransferView::addErrorLine(line);
    ErrMemo->appendPlainText(line);
}

void TransferWindow::processEvents() {
    QCoreApplication::processEvents();
}

void TransferWindow::closeWindow() {
    TransferView::closeWindow();
    // The flag is set before close() so that closeEvent skips transfer_->Close(); only a user's
    // close stops the transfer.
    closingByRun_ = true;
    close();
}

void TransferWindow::closeEvent(QCloseEvent* event) {
    // A close by the user during a run: the transfer stops at the next record and frees its
    // clients once the frame routine is done with them.
    if (!closingByRun_ && transfer_) transfer_->Close();
    // The close is always accepted; stopping the work is left to the transfer.
    event->accept();
}

namespace {
void setCell(QTableWidget* grid, int row, int column, const QString& text) {
    QTableWidgetItem* item = grid->item(row, column);
    // Rows added by setRowCount have no items, so an item is created on the first write to a cell.
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    // Unchanged text is not set again, so repeated updates of the same row leave the cell alone.
    if (item->text() != text) item->setText(text);
}
}  // namespace

void TransferWindow::setScaleLines(const QVector<ScaleLine>& lines) {
    TransferView::setScaleLines(lines);
    // The row count follows the list; each row is then filled through setScaleLine, which stores
    // the line in the base again.
    ScaleGrid->setRowCount(lines.size());
    for (int i = 0; i < lines.size(); ++i) setScaleLine(i, lines[i]);
    // An empty list hides the table.
    ScaleGrid->setVisible(!lines.isEmpty());
}

void TransferWindow::setScaleLine(int row, const ScaleLine& line) {
    TransferView::setScaleLine(row, line);
    // The check is against the table's own row count, as the base checks its stored list.
    if (row < 0 || row >= ScaleGrid->rowCount()) return;
    setCell(ScaleGrid, row, 0, line.scale);
    setCell(ScaleGrid, row, 1,
            QString::number(line.sent) + QStringLiteral(" / ") + QString::number(line.toSend));
    setCell(ScaleGrid, row, 2, line.state);
}
