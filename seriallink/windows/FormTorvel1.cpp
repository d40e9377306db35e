/*
 * Builds the transfer window from labels, lamps and frames placed in twips, and wires its buttons
 * to the owned OlvadoFlow. It implements the view calls through which the flow shows the current
 * scale, line lamps, activity dot, progress, countdown and the DOWNLOAD notice. A grid layout
 * stretches the frames with the window while their insides stay where they were placed.
 * resizeEvent recomputes the two hand-placed pieces, the notice and the progress bar, from the
 * state kept in members. Form_Activate runs the whole pass synchronously on the GUI thread, so the
 * flow relies on processEvents to keep the window live.
 */
#include "seriallink/windows/FormTorvel1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "seriallink/TextNumbers.h"
#include "ui/windows/WindowMemory.h"

namespace {

// Positions below are in twips (1/15 pixel at 96 dpi), as the window was laid out.
int px(int twips) {
    // Integer division truncates: 900 twips give 60 pixels, and 255 give 17.
    return twips / 15;
}

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h) {
    // The new label is a Qt child of `parent`, which deletes it, so the returned pointer is never
    // freed here.
    auto* l = new QLabel(text, parent);
    l->setGeometry(px(x), px(y), px(w), px(h));
    return l;
}

QFrame* shape(QWidget* parent, int x, int y, int w, int h) {
    auto* f = new QFrame(parent);
    f->setGeometry(px(x), px(y), px(w), px(h));
    f->setFrameShape(QFrame::Box);
    // Auto-fill lets the style-sheet colour fill the box, which is what makes these frames work as
    // lamps.
    f->setAutoFillBackground(true);
    return f;
}

void paint(QFrame* f, const char* color) {
    // Each call replaces the frame's whole style sheet, so a lamp changes colour only by calling
    // this again with another colour name.
    f->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid black;").arg(QLatin1String(color)));
}

// Where the window's size and place are kept per user (ui/windows/WindowMemory.h).
const QString kProgram = QStringLiteral("Olvado");

// Full length of the progress bar when Frame4 has its designed width of 5520 twips.
constexpr int kBarTwips = 3735;
// Top of the notice while hidden, below the designed window height of 3225 twips.
constexpr int kDialogHidden = 5160;
constexpr int kDialogShown = 120;

}  // namespace

FormTorvel1::FormTorvel1(const QString& folder, SerialLine& port, Clock& clock,
                         const Timings& timings, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
      flow_(folder, port, clock, *this, timings) {
    setWindowTitle(QStringLiteral("Ishida AC/BC3000-Astra serisi haberleşme arabirimi"));

    Frame1 = new QGroupBox(QStringLiteral("Haberleşme parametreleri"), this);
    Frame1->setFixedHeight(px(900));
    Label1 = label(Frame1, QStringLiteral("Port : "), 120, 300, 900, 255);
    Label3 = label(Frame1, QString(), 1080, 300, 1600, 255);
    Label2 = label(Frame1, QStringLiteral("Ayarlar  :"), 120, 570, 900, 255);
    Label4 = label(Frame1, QString(), 1080, 570, 1700, 255);

    Label9 = label(this, QString(), 3120, 120, 1500, 255);
    Frame2 = new QGroupBox(QStringLiteral("Dept./Mach."), this);
    // At least 100 px wide (1500 twips), or wider if the group box's title needs it.
    Frame2->setFixedSize(std::max(px(1500), Frame2->minimumSizeHint().width()), px(540));
    Label5 = label(Frame2, QString(), 120, 240, 600, 255);
    Label10 = label(Frame2, QString(), 780, 240, 600, 255);
    Label12 = label(this, QStringLiteral("12 sn"), 4740, 600, 900, 255);

    Frame3 = new QGroupBox(this);
    Frame3->setFixedHeight(px(900));
    label(Frame3, QStringLiteral("Dtr"), 120, 120, 450, 255);
    label(Frame3, QStringLiteral("Snd"), 600, 120, 450, 255);
    label(Frame3, QStringLiteral("Rcv"), 1080, 120, 450, 255);
    Shape3 = shape(Frame3, 120, 420, 360, 300);
    Shape1 = shape(Frame3, 600, 420, 360, 300);
    Shape2 = shape(Frame3, 1080, 420, 360, 300);
    Picture1 = shape(Frame3, 1620, 300, 1140, 420);
    // The dot lives inside Picture1, and stepActivity slides it along in 150-twip steps.
    Dot = shape(Picture1, 30, 120, 150, 150);
    paint(Dot, "red");

    Frame5 = new QGroupBox(this);
    Frame5->setFixedHeight(px(540));
    Label13 = label(Frame5, QStringLiteral(" İşlem :"), 120, 180, 2300, 255);

    Frame4 = new QGroupBox(this);
    Frame4->setFixedHeight(px(540));
    Label11 = label(Frame4, QStringLiteral("       Dosyadan yükleniyor..."), 120, 180, 3800, 255);
    // The bar lies exactly over the loading text. Form_Load hides the bar, and setProgress shows
    // it once counting starts.
    Shape4 = shape(Frame4, 120, 180, kBarTwips, 255);
    paint(Shape4, "navy");

    Command1 = new QPushButton(this);
    Command2 = new QPushButton(this);
    Command3 = new QPushButton(this);
    // 780 by 480 twips make 52 by 32 pixels.
    for (QPushButton* b : {Command1, Command2, Command3}) b->setFixedSize(px(780), px(480));
    connect(Command1, &QPushButton::clicked, this, [this] { flow_.Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { flow_.Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { flow_.Command3_Click(); });

    // The DOWNLOAD notice lies over the window: it waits below the visible area.
    Frame6 = new QGroupBox(QStringLiteral("  Dikkat !!! "), this);
    // Frame6 is not put into the layout; placeDownloadDialog alone decides where it sits.
    Frame6->setGeometry(px(120), px(kDialogHidden), px(5520), px(2940));
    Frame6->setAutoFillBackground(true);
    Label16 =
        label(Frame6, QStringLiteral("Veri transferini başlatabilmek için"), 240, 360, 5040, 255);
    Label18 = label(Frame6, QString(), 240, 660, 5040, 300);
    Label18->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Label17 =
        label(Frame6, QStringLiteral("isimli Astra terazinin DOWNLOAD moduna getirilmesi gerekir."),
              240, 990, 5040, 510);
    Label14 = label(Frame6, QStringLiteral("İPTAL butonuna basarak işlemden vazgeçebilirsiniz."),
                    240, 1590, 5040, 510);
    Label17->setWordWrap(true);
    Label14->setWordWrap(true);
    Command4 = new QPushButton(QStringLiteral("&Iptal"), Frame6);
    Command4->setGeometry(px(2160), px(2250), px(1200), px(480));
    connect(Command4, &QPushButton::clicked, this, [this] { flow_.Command4_Click(); });

    // Controls carry their names so that tests can find them.
    const std::initializer_list<std::pair<QObject*, const char*>> names = {
        {Frame1, "Frame1"},     {Frame2, "Frame2"},     {Frame3, "Frame3"},
        {Frame4, "Frame4"},     {Frame5, "Frame5"},     {Frame6, "Frame6"},
        {Label1, "Label1"},     {Label2, "Label2"},     {Label3, "Label3"},
        {Label4, "Label4"},     {Label5, "Label5"},     {Label9, "Label9"},
        {Label10, "Label10"},   {Label11, "Label11"},   {Label12, "Label12"},
        {Label13, "Label13"},   {Label14, "Label14"},   {Label16, "Label16"},
        {Label17, "Label17"},   {Label18, "Label18"},   {Shape1, "Shape1"},
        {Shape2, "Shape2"},     {Shape3, "Shape3"},     {Shape4, "Shape4"},
        {Picture1, "Picture1"}, {Command1, "Command1"}, {Command2, "Command2"},
        {Command3, "Command3"}, {Command4, "Command4"}};
    for (const auto& [object, name] : names) object->setObjectName(QLatin1String(name));

    // The designed arrangement: the frames grow with the window's width, the buttons keep to
    // the right; the heights stay as designed, the extra height goes under the frames.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(px(120), px(60), px(120), px(60));
    grid->setHorizontalSpacing(px(120));
    grid->setVerticalSpacing(px(60));
    grid->addWidget(Frame1, 0, 0);
    auto* right = new QGridLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(px(60));
    // Labels placed with setGeometry take their current size as a minimum so the layout cannot
    // shrink them.
    Label9->setMinimumSize(Label9->size());
    right->addWidget(Label9, 0, 0);
    right->addWidget(Frame2, 1, 0);
    Label12->setMinimumSize(Label12->size());
    right->addWidget(Label12, 1, 1, Qt::AlignVCenter);
    // The empty third column takes the spare width, keeping Label9, Frame2 and Label12 packed to
    // the left.
    right->setColumnStretch(2, 1);
    grid->addLayout(right, 0, 1, Qt::AlignTop);
    grid->addWidget(Frame3, 1, 0);
    grid->addWidget(Frame5, 1, 1, Qt::AlignTop);
    grid->addWidget(Frame4, 2, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(px(60));
    buttons->addStretch(1);
    for (QPushButton* b : {Command1, Command2, Command3}) buttons->addWidget(b);
    grid->addLayout(buttons, 3, 1);
    // Row 4 is empty and absorbs extra height, so the rows above keep their designed heights.
    grid->setRowStretch(4, 1);
    // Column stretch in the ratio of the designed widths, 2880 : 2520, so both columns grow in
    // proportion.
    grid->setColumnStretch(0, 2880);
    grid->setColumnStretch(1, 2520);
    // The frames' insides are placed by hand: each frame is at least as wide as they need.
    Frame1->setMinimumWidth(px(2880));
    Frame3->setMinimumWidth(px(2880));
    Frame5->setMinimumWidth(px(2520));
    Frame4->setMinimumWidth(px(5520));
    // Restores the saved size and place. Without a saved one, it uses 384 by 215 pixels (5760 and
    // 3225 twips).
    windowmemory::restore(this, kProgram, QSize(px(5760), px(3225)));
    Form_Load();
}

void FormTorvel1::Form_Load() {
    Shape4->hide();
    Label3->clear();
    Label4->clear();
    Label5->clear();
    Label9->clear();
    Label11->show();
    Command1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    Command2->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    Command3->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    // At first only the stop button is enabled.
    setButtons(false, false, true);
    paint(Shape3, "darkgreen");
    paint(Shape1, "maroon");
    paint(Shape2, "maroon");
}

int FormTorvel1::Form_Activate() {
    Label12->hide();
    Label13->setText(QStringLiteral(" İşlem :"));
    // running_ is true for the whole synchronous pass, so a close arriving through processEvents
    // during it can stop the flow.
    running_ = true;
    const int code = flow_.RunAllScales();
    running_ = false;
    return code;
}

void FormTorvel1::showScale(const ScaleEntry& e) {
    // The port number is shown as "COMn:", for example 3 gives "COM3:".
    Label3->setText(QStringLiteral("COM%1:").arg(e.port));
    Label4->setText(e.settings);
    Label5->setText(QString::number(e.department));
    Label10->setText(QString::number(e.machine));
    Label9->setText(e.kind == ScaleEntry::AcBc3000 ? QStringLiteral("Ac/Bc3000")
                                                   : QStringLiteral("Astra"));
    // An immediate repaint, because the pass holds the GUI thread and queued paints would
    // otherwise wait.
    repaint();
}

void FormTorvel1::setLineFrameVisible(bool visible) {
    Frame3->setVisible(visible);
}
void FormTorvel1::setCtsLamp(bool on) {
    paint(Shape3, on ? "lime" : "darkgreen");
}
void FormTorvel1::setSendLamp(bool on) {
    paint(Shape1, on ? "red" : "maroon");
}
void FormTorvel1::setReceiveLamp(bool on) {
    paint(Shape2, on ? "red" : "maroon");
}

void FormTorvel1::stepActivity() {
    // The position cycles 0..6. The dot's x is 30 + 150·k twips, so step 6 puts it at 930 twips
    // (62 px) and its right edge at 1080, still inside Picture1's 1140.
    activity_ = (activity_ + 1) % 7;
    Dot->move(px(30 + activity_ * 150), Dot->y());
}

void FormTorvel1::setLoadingVisible(bool visible) {
    Label11->setVisible(visible);
}

void FormTorvel1::setProgress(int row, int total) {
    progressRow_ = row;
    progressTotal_ = total;
    // Row and total are stored first so that a later resize can redraw the bar at the same
    // fraction.
    placeProgressBar();
    Shape4->show();
    // Label13 trades its " İşlem :" caption for the count "row/total" until Form_Activate resets
    // it.
    Label13->setText(textnum::str(row) + QLatin1Char('/') + textnum::str(total));
}

// The bar's full length is its designed share of the progress frame, which grows with the window.
void FormTorvel1::placeProgressBar() {
    // The full length scales with Frame4: at its designed 368 px it is 3735 twips, and at 736 px
    // it is 7470. For example, row 5 of 10 at design width gives 1867 twips, or 124 px.
    const double full = static_cast<double>(kBarTwips) * Frame4->width() / px(5520);
    const int twips =
        progressTotal_ > 0
            ? static_cast<int>(static_cast<double>(progressRow_) / progressTotal_ * full)
            : 0;
    Shape4->resize(px(twips), Shape4->height());
}

void FormTorvel1::setProgressFramesVisible(bool visible) {
    Frame4->setVisible(visible);
    Frame5->setVisible(visible);
}

void FormTorvel1::setButtons(bool play, bool pause, bool stop) {
    Command1->setEnabled(play);
    Command2->setEnabled(pause);
    Command3->setEnabled(stop);
}

void FormTorvel1::setCountdown(int seconds) {
    // A negative count hides the countdown label instead of showing a number.
    if (seconds < 0) {
        Label12->hide();
        return;
    }
    // trimmed() strips any spaces around the number before " sn" is added.
    Label12->setText(textnum::str(seconds).trimmed() + QStringLiteral(" sn"));
    Label12->show();
}

void FormTorvel1::showDownloadDialog(const QString& description) {
    Label18->setText(description);
    dialogShown_ = true;
    placeDownloadDialog();
    // raise() keeps the notice above the sibling frames it overlaps.
    Frame6->raise();
}

void FormTorvel1::hideDownloadDialog() {
    dialogShown_ = false;
    placeDownloadDialog();
}

// Across the window's width; shown at the top, hidden under the bottom edge.
void FormTorvel1::placeDownloadDialog() {
    // Shown, it sits 8 px from the top. Hidden, its top is at least 344 px down and never above
    // the bottom edge, even in a taller window. Its width leaves 8 px at each side, and its height
    // is the window's less 16 px, but no less than 196 px.
    Frame6->setGeometry(px(120),
                        dialogShown_ ? px(kDialogShown) : std::max(px(kDialogHidden), height()),
                        width() - 2 * px(120), std::max(px(2940), height() - 2 * px(kDialogShown)));
}

void FormTorvel1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Both hand-placed pieces are recomputed from dialogShown_ and the stored progress, because
    // the layout does not move them.
    placeDownloadDialog();
    placeProgressBar();
}

void FormTorvel1::processEvents() {
    // Lets repaints and button clicks, which call back into flow_, be handled while the
    // synchronous pass is running.
    QApplication::processEvents();
}

void FormTorvel1::closeEvent(QCloseEvent* event) {
    // The geometry is saved before the flow is stopped. The close is accepted whether or not a
    // pass was running.
    windowmemory::save(this, kProgram);
    if (running_) flow_.Command3_Click();
    event->accept();
}
