/*
 * Edits how the import file is cut into fields and how its values are taken in. It has four tabs
 * (general, two field pages of start and length boxes, department mapping) and a preview of the
 * chosen file under a column ruler. Plain columns go through binder_, which loads them from
 * IBTblParam and hands back only what changed. Combo and radio positions are read and written by
 * index on their own, and the department pairs come from and go to IBDEPBAGLA through the grid.
 * Changing the file name reloads lines_; RefreshLabels cuts the chosen line with each field's
 * start and length, and UpdateReadout shows where the marked text sits. Kaydet checks the shelf
 * life, the typed text and the layout, then writes the parameters and the pairs as one AdminWork.
 */
#include "admin/windows/TFormImportPar.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "admin/AdminWork.h"
#include "admin/GridRows.h"
#include "admin/ImportLayout.h"
#include "admin/ParamRow.h"
#include "admin/windows/WindowSupport.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "data/ValueLists.h"
#include "import/windows/TFormImport.h"
#include "ui/Messages.h"
#include "ui/windows/DesktopOpen.h"
#include "ui/windows/FileDialogs.h"
#include "ui/windows/TypedText.h"

namespace {

// Shown when the shelf life holds more than four characters.
const QString kShelfLife = QStringLiteral("Ürün ömrü 4 (Dört) haneden büyük olamaz !");

// Column name of a field's box: col("START", 3) gives "START03", and field 16 gives "STOP16" with
// the STOP prefix.
QString col(const char* prefix, int field) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(field, 2, 10, QLatin1Char('0'));
}

// Unless told otherwise a spin box takes the range of a signed 16-bit number.
QSpinBox* spin(QWidget* parent, const QString& name, int min = -32768, int max = 32767) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(name);
    s->setRange(min, max);
    return s;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

QLabel* buddyLabel(const QString& caption, QWidget* buddy, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setBuddy(buddy);
    return l;
}

// A monospaced font, so the preview, the ruler and the field labels line up column for column.
QFont fixedFont() {
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

// Widgets side by side in one cell.
QHBoxLayout* inRow(std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) row->addWidget(w);
    return row;
}

}  // namespace

// Vertical radio group with button ids 0, 1, … and object names such as "RGRefresh_0". Unlike the
// Avery dialog's groups, no button starts checked, so an unset column can show no choice.
QGroupBox* TFormImportPar::radioGroup(QWidget* parent, const char* name, const QString& caption,
                                      const QStringList& items) {
    auto* g = new QGroupBox(caption, parent);
    g->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(g);
    auto* buttons = new QButtonGroup(g);
    buttons->setObjectName(QString::fromLatin1(name) + QStringLiteral("Buttons"));
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], g);
        r->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(name)).arg(i));
        buttons->addButton(r, i);
        layout->addWidget(r);
    }
    return g;
}

// -1 means nothing chosen, or a group with no buttons; BtnKaydetClick stores that as null.
int TFormImportPar::position(const QGroupBox* group) {
    const auto* buttons = group->findChild<QButtonGroup*>();
    return buttons ? buttons->checkedId() : -1;
}

// Picks the button at the position, or clears the choice when the position has no button (a null
// column read as 0 still picks the first one).
void TFormImportPar::choose(QGroupBox* group, int pos) {
    auto* buttons = group->findChild<QButtonGroup*>();
    if (!buttons) return;
    if (QAbstractButton* b = buttons->button(pos)) {
        b->setChecked(true);
    } else if (QAbstractButton* c = buttons->checkedButton()) {
        // An exclusive group will not let its checked button be turned off, so exclusivity is
        // dropped for the moment of unchecking.
        buttons->setExclusive(false);  // a position outside the list: nothing chosen
        c->setChecked(false);
        buttons->setExclusive(true);
    }
}

// One field row: a start box and a length box stored at field−1 in start_, stop_ and caption_, and
// bound to columns "STARTnn" and "STOPnn". maxLength caps the length box, and 0 means no cap
// beyond 32767: field 1 with 6 allows STOP01 up to 6. An optional fixed-font label in column 3
// shows the field's text from the preview line. Returns the start box.
QWidget* TFormImportPar::fieldRow(QWidget* page, QGridLayout* grid, int row, const QString& caption,
                                  int field, int maxLength, QLabel** label, const char* labelName) {
    QSpinBox* s = spin(page, col("START", field));
    QSpinBox* l = spin(page, col("STOP", field), -32768, maxLength > 0 ? maxLength : 32767);
    // Accessible names drop the colons and padding from the caption: "&Plu numarası   :" becomes
    // "&Plu numarası başlangıç".
    s->setAccessibleName(caption.trimmed().remove(QLatin1Char(':')).trimmed() +
                         QStringLiteral(" başlangıç"));
    l->setAccessibleName(caption.trimmed().remove(QLatin1Char(':')).trimmed() +
                         QStringLiteral(" uzunluk"));
    start_[field - 1] = s;
    stop_[field - 1] = l;
    caption_[field - 1] = caption;
    grid->addWidget(buddyLabel(caption, s, page), row, 0);
    grid->addWidget(s, row, 1);
    grid->addWidget(l, row, 2);
    binder_.number(col("START", field), s);
    binder_.number(col("STOP", field), l);
    for (QSpinBox* b : {s, l}) {
        connect(b, &QSpinBox::valueChanged, this, [this, b](int v) {
            // A negative value is replaced and the handler returns, because the replacement fires
            // valueChanged again and that call does the refresh.
            if (v < 0) {
                b->setValue(importlayout::notNegative(v));  // comes back here with 0
                return;
            }
            RefreshLabels();
        });
    }
    // Fields with a constant shown beside them (shelf life, tare, pos flag) pass no label, and
    // their column 3 holds the constant instead.
    if (label) {
        *label = new QLabel(page);
        (*label)->setObjectName(QString::fromLatin1(labelName));
        (*label)->setFont(fixedFont());
        (*label)->setTextFormat(Qt::PlainText);
        grid->addWidget(*label, row, 3);
    }
    return s;
}

// The build order matters: the pages and the preview create every widget that bindParams and the
// connects below use, and FormOpen comes last, once everything is wired up.
TFormImportPar::TFormImportPar(TKoraDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormImportPar"));
    setWindowTitle(QStringLiteral("Import parametreleri"));
    auto* top = new QVBoxLayout(this);
    BtnKaydet = winsupport::toolButton(this, "BtnKaydet", QStringLiteral("&Kaydet"));
    BtnImport = winsupport::toolButton(this, "BtnImport", QStringLiteral("&Dosyadan import"));
    BtnCikis = winsupport::toolButton(this, "BtnCikis", QStringLiteral("   Ekrandan çık   "));
    top->addLayout(winsupport::toolRow({BtnKaydet, BtnImport, BtnCikis}));
    auto* frame = new QGroupBox(QStringLiteral("Aktarım parametreleri"), this);
    auto* frameLayout = new QVBoxLayout(frame);
    PageControl = new QTabWidget(frame);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    frameLayout->addWidget(PageControl);
    top->addWidget(frame);

    PageControl->addTab(buildGeneralPage(), QStringLiteral("Genel "));
    PageControl->addTab(buildFieldsPage1(), QStringLiteral("Alanlar 1"));
    PageControl->addTab(buildFieldsPage2(), QStringLiteral("Alanlar 2"));
    PageControl->addTab(buildDepartmentPage(), QStringLiteral("Departman"));
    buildPreview(top);
    bindParams();
    connect(BtnKaydet, &QPushButton::clicked, this, &TFormImportPar::BtnKaydetClick);
    connect(BtnImport, &QPushButton::clicked, this, &TFormImportPar::BtnImportClick);
    connect(BtnCikis, &QPushButton::clicked, this, &TFormImportPar::BtnCikisClick);
    connect(BtnDosya, &QPushButton::clicked, this, &TFormImportPar::BtnDosyaClick);
    connect(BtnIncele, &QPushButton::clicked, this, &TFormImportPar::BtnInceleClick);
    connect(ChkMultiFile, &QCheckBox::toggled, this, &TFormImportPar::ChkMultiFileClick);
    connect(ImportDosya, &QLineEdit::textChanged, this, &TFormImportPar::ImportDosyaChange);
    connect(EdtSatirNo1, &QSpinBox::valueChanged, this,
            [this] { lineChanged(EdtSatirNo1, EdtSatirNo2); });
    connect(EdtSatirNo2, &QSpinBox::valueChanged, this,
            [this] { lineChanged(EdtSatirNo2, EdtSatirNo1); });
    // Changing tab refreshes the field labels from the current line.
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormImportPar::RefreshLabels);
    connect(FileMemo, &QPlainTextEdit::cursorPositionChanged, this, &TFormImportPar::UpdateReadout);
    connect(FileMemo, &QPlainTextEdit::selectionChanged, this, &TFormImportPar::UpdateReadout);

    // A fixed starting size; the preview takes any extra height.
    resize(591, 479 + 160);
    winsupport::centreOn(this, parent);
    // Loading happens in the constructor, so the values are in place before exec shows the dialog.
    FormOpen();
}

// A fields page: the line number the fields are read from, then the column headings.
QWidget* TFormImportPar::fieldsPage(const QString& name, QSpinBox** lineNo, QGridLayout** grid) {
    // A page's line-number box takes its name from the page's last character: "Alanlar1" gives
    // "EdtSatirNo1". Row 0 holds the headings and the line number sits in row 1, so field rows
    // start at row 2.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("Tab") + name);
    *grid = new QGridLayout(page);
    *lineNo = spin(page, QStringLiteral("EdtSatirNo") + name.right(1));
    (*lineNo)->setValue(1);
    (*grid)->addWidget(buddyLabel(QStringLiteral("&Satır no  :"), *lineNo, page), 0, 0);
    (*grid)->addWidget(*lineNo, 1, 0);
    (*grid)->addWidget(new QLabel(QStringLiteral("Başlangıç"), page), 0, 1);
    (*grid)->addWidget(new QLabel(QStringLiteral("Uzunluk"), page), 0, 2);
    (*grid)->addWidget(new QLabel(QStringLiteral("Alan değeri"), page), 0, 3);
    return page;
}

QWidget* TFormImportPar::buildGeneralPage() {
    auto* genel = new QWidget;
    genel->setObjectName(QStringLiteral("TabGenel"));
    auto* genelLayout = new QVBoxLayout(genel);
    auto* files = new QGroupBox(QStringLiteral("Dosya işlemleri"), genel);
    auto* filesLayout = new QFormLayout(files);
    ChkMultiFile = check(files, "ChkMultiFile",
                         QStringLiteral("Çoklu dosya alımını ( Şube bazında ) etkinleştir"));
    filesLayout->addRow(ChkMultiFile);
    ImportDosya = winsupport::lineEdit(files, "ImportDosya", 100);
    // The filter turns a mouse click on the file name into a browse.
    ImportDosya->installEventFilter(this);
    BtnDosya = winsupport::toolButton(files, "BtnDosya", QStringLiteral("&Gözat"));
    BtnIncele = winsupport::toolButton(files, "BtnIncele", QStringLiteral("Dosya incele"));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(ImportDosya, 1);
    fileRow->addWidget(BtnDosya);
    fileRow->addWidget(BtnIncele);
    filesLayout->addRow(buddyLabel(QStringLiteral("&Import dosya adı  :"), ImportDosya, files),
                        fileRow);
    ChkAsciiConv = check(files, "ChkAsciiConv",
                         QStringLiteral("Ms-Dos /Windows Türkçe ASCII kod dönüşümünü etkinleştir"));
    filesLayout->addRow(ChkAsciiConv);
    genelLayout->addWidget(files);
    // The item lists come from lists::, and their positions are the values stored in PLU_REFRESH
    // and PLU_AUTO.
    RGRefresh =
        radioGroup(genel, "RGRefresh", QStringLiteral("PLU Listesi"), lists::pluRefreshModes());
    RGPLUAuto =
        radioGroup(genel, "RGPLUAuto", QStringLiteral("PLU numarası"), lists::pluNumbering());
    genelLayout->addWidget(RGRefresh);
    genelLayout->addWidget(RGPLUAuto);
    genelLayout->addStretch(1);
    return genel;
}

QWidget* TFormImportPar::buildFieldsPage1() {
    QGridLayout* a1 = nullptr;
    QWidget* alan1 = fieldsPage(QStringLiteral("Alanlar1"), &EdtSatirNo1, &a1);
    // Field numbers are fixed by the parameter columns, not by row order: PLU is field 1 with
    // length up to 6, barcode field 2 without a cap, price field 3 with length up to 8.
    fieldRow(alan1, a1, 2, QStringLiteral("&Plu numarası   :"), 1, 6, &LblPLU, "LblPLU");
    fieldRow(alan1, a1, 3, QStringLiteral("Ürün &barkodu   :"), 2, 0, &LblBar, "LblBar");
    fieldRow(alan1, a1, 4, QStringLiteral("Birim &fiatı   :"), 3, 8, &LblFiat, "LblFiat");
    ChkWorkYtl = check(alan1, "ChkWorkYtl",
                       QStringLiteral(" Aktarılan fiat 10.000'den büyükse TL'ye çevir"));
    a1->addWidget(ChkWorkYtl, 5, 1, 1, 3);
    CmbFiatBol = winsupport::combo(alan1, "CmbFiatBol");
    CmbFiatBol->addItems(lists::priceConversions());
    // An empty item is added after the conversions, so the empty choice sits at the last index.
    CmbFiatBol->addItem(QString());
    CmbFiatBol->setAccessibleName(QStringLiteral("Fiat çevirimi"));
    a1->addWidget(CmbFiatBol, 6, 1, 1, 3);
    fieldRow(alan1, a1, 7, QStringLiteral("&Departman   :"), 4, 0, &LblDep, "LblDep");
    fieldRow(alan1, a1, 8, QStringLiteral("Satış şekli   :"), 5, 0, &LblSat, "LblSat");
    // The pos flag code is field 15, with length up to 4; the "Sabit" box and constant take its
    // label column.
    fieldRow(alan1, a1, 9, QStringLiteral("P&os flag code  :"), 15, 4, nullptr, nullptr);
    ChkPosFlagSabit = check(alan1, "ChkPosFlagSabit", QStringLiteral("Sabit"));
    ChkPosFlagSabit->setAccessibleName(QStringLiteral("Pos flag code sabit"));
    EdtPosFlag = spin(alan1, QStringLiteral("EdtPosFlag"));
    EdtPosFlag->setAccessibleName(QStringLiteral("Sabit pos flag code"));
    a1->addLayout(inRow({ChkPosFlagSabit, EdtPosFlag}), 9, 3);
    // Field 16, shown on row 10 of this page.
    fieldRow(alan1, a1, 10, QStringLiteral("&10 hane kod    :"), 16, 0, &Lbl10Hane, "Lbl10Hane");
    a1->setColumnStretch(3, 1);
    a1->setRowStretch(11, 1);
    return alan1;
}

QWidget* TFormImportPar::buildFieldsPage2() {
    QGridLayout* a2 = nullptr;
    QWidget* alan2 = fieldsPage(QStringLiteral("Alanlar2"), &EdtSatirNo2, &a2);
    fieldRow(alan2, a2, 2, QStringLiteral("Ürün &ismi   :"), 9, 0, &LblAd1, "LblAd1");
    // Shelf life is field 12, with length up to 4; the constant beside it is a line edit so its
    // length can be checked when focus leaves.
    fieldRow(alan2, a2, 3, QStringLiteral("Ürün ö&mrü   :"), 12, 4, nullptr, nullptr);
    ChkRafOmruSabit = check(alan2, "ChkRafOmruSabit", QStringLiteral("Sabit"));
    ChkRafOmruSabit->setAccessibleName(QStringLiteral("Ürün ömrü sabit"));
    EdtRafOmru = winsupport::lineEdit(alan2, "EdtRafOmru");
    // Only digits up to the largest int get in, so a four-character limit leaves values from 0 to
    // 9999.
    EdtRafOmru->setValidator(new QIntValidator(0, 2147483647, EdtRafOmru));
    EdtRafOmru->setAccessibleName(QStringLiteral("Sabit ürün ömrü"));
    // The filter checks the shelf life when focus leaves this field.
    EdtRafOmru->installEventFilter(this);
    a2->addLayout(inRow({ChkRafOmruSabit, EdtRafOmru}), 3, 3);
    // Tare is field 13; its constant takes three decimals.
    fieldRow(alan2, a2, 4, QStringLiteral("D&ara   :"), 13, 4, nullptr, nullptr);
    ChkDaraSabit = check(alan2, "ChkDaraSabit", QStringLiteral("Sabit"));
    ChkDaraSabit->setAccessibleName(QStringLiteral("Dara sabit"));
    EdtDara = new QDoubleSpinBox(alan2);
    EdtDara->setObjectName(QStringLiteral("EdtDara"));
    EdtDara->setRange(-1e9, 1e9);
    EdtDara->setDecimals(3);
    EdtDara->setAccessibleName(QStringLiteral("Sabit dara"));
    a2->addLayout(inRow({ChkDaraSabit, EdtDara}), 4, 3);
    // The cancel flag is field 14.
    fieldRow(alan2, a2, 5, QStringLiteral("Ürün iptal bayrağı (0-İptal)  :"), 14, 0, &LblIptal,
             "LblIptal");
    auto* flags = new QFormLayout;
    EdtAdetFlag = spin(alan2, QStringLiteral("EdtAdetFlag"));
    EdtAdetFlagStr = winsupport::lineEdit(alan2, "EdtAdetFlagStr", 10);
    QHBoxLayout* adetRow =
        inRow({EdtAdetFlag, buddyLabel(QStringLiteral("birden fazla ise :"), EdtAdetFlagStr, alan2),
               EdtAdetFlagStr});
    flags->addRow(buddyLabel(QStringLiteral("A&detli ürün bayrağı  :"), EdtAdetFlag, alan2),
                  adetRow);
    EdtTartiFlag = spin(alan2, QStringLiteral("EdtTartiFlag"));
    CmbPluFont = winsupport::combo(alan2, "CmbPluFont");
    CmbPluFont->setMaxVisibleItems(12);
    QHBoxLayout* tartiRow = inRow(
        {EdtTartiFlag, buddyLabel(QStringLiteral("P&lu adı font tipi   :"), CmbPluFont, alan2),
         CmbPluFont});
    flags->addRow(buddyLabel(QStringLiteral("&Tartılan ürün bayrağı  :"), EdtTartiFlag, alan2),
                  tartiRow);
    CmbTarTipi = winsupport::combo(alan2, "CmbTarTipi");
    CmbTarTipi->addItems(lists::dateTypes());
    flags->addRow(buddyLabel(QStringLiteral("Tarih tipi ö&ndeğeri  :"), CmbTarTipi, alan2),
                  CmbTarTipi);
    // The object names MESAJ1 and MESAJ2 are also the column names bindParams uses.
    EdtMesaj1 = spin(alan2, QStringLiteral("MESAJ1"));
    EdtMesaj2 = spin(alan2, QStringLiteral("MESAJ2"));
    QHBoxLayout* mesRow =
        inRow({EdtMesaj1, buddyLabel(QStringLiteral("Mesaj &2  :"), EdtMesaj2, alan2), EdtMesaj2});
    flags->addRow(buddyLabel(QStringLiteral("Mesaj &1  :"), EdtMesaj1, alan2), mesRow);
    a2->addLayout(flags, 6, 0, 1, 4);
    a2->setColumnStretch(3, 1);
    a2->setRowStretch(7, 1);
    return alan2;
}

QWidget* TFormImportPar::buildDepartmentPage() {
    auto* depPage = new QWidget;
    depPage->setObjectName(QStringLiteral("TabDepartman"));
    auto* depLayout = new QGridLayout(depPage);
    RGDepKullan = radioGroup(depPage, "RGDepKullan", QString(), lists::departmentSources());
    RGDepKullan->setAccessibleName(QStringLiteral("Departman kodu"));
    depLayout->addWidget(RGDepKullan, 0, 0);
    EdtDepSabit = spin(depPage, QStringLiteral("EdtDepSabit"));
    EdtDepSabit->setAccessibleName(QStringLiteral("Sabit departman kodu"));
    depLayout->addWidget(EdtDepSabit, 1, 0);
    // Two columns, department and the department to import as; loadDepBagla sets the rows.
    GridDepBagla = new QTableWidget(0, 2, depPage);
    GridDepBagla->setObjectName(QStringLiteral("GridDepBagla"));
    GridDepBagla->setHorizontalHeaderLabels(
        {QStringLiteral("Departman"), QStringLiteral("Aktarıralacak departman")});
    GridDepBagla->verticalHeader()->setVisible(false);
    GridDepBagla->setAccessibleName(QStringLiteral("Departman kod karşılığı listesi"));
    depLayout->addWidget(GridDepBagla, 0, 1, 3, 1);
    RGIshidaFormat =
        radioGroup(depPage, "RGIshidaFormat", QStringLiteral("AC 3000 barkod formatı çevirimi"),
                   lists::ishidaFormatModes());
    depLayout->addWidget(RGIshidaFormat, 2, 0);
    auto* acForm = new QFormLayout;
    CmbIshidaTarti = winsupport::combo(depPage, "CmbIshidaTarti");
    CmbIshidaTarti->addItems(lists::ac3000WeighedFormats());
    CmbIshidaAdet = winsupport::combo(depPage, "CmbIshidaAdet");
    CmbIshidaAdet->addItems(lists::ac3000CountedFormats());
    acForm->addRow(QStringLiteral("Tartılı ü&rünlerde"), CmbIshidaTarti);
    acForm->addRow(QStringLiteral("Adetli ürün&lerde"), CmbIshidaAdet);
    depLayout->addLayout(acForm, 3, 0, 1, 2);
    return depPage;
}

// The readout of the marked field, the ruler and the preview of the import file.
void TFormImportPar::buildPreview(QVBoxLayout* top) {
    auto* readout = new QHBoxLayout;
    LblStart = new QLabel(QStringLiteral("-"), this);
    LblStart->setObjectName(QStringLiteral("LblStart"));
    LblLen = new QLabel(QStringLiteral("-"), this);
    LblLen->setObjectName(QStringLiteral("LblLen"));
    readout->addWidget(buddyLabel(QStringLiteral("İşaretli alan başlangıcı :"), LblStart, this));
    readout->addWidget(LblStart);
    readout->addSpacing(20);
    readout->addWidget(buddyLabel(QStringLiteral("Uzunluğu  :"), LblLen, this));
    readout->addWidget(LblLen);
    readout->addStretch(1);
    top->addLayout(readout);
    FileMemo = new QPlainTextEdit(this);
    FileMemo->setObjectName(QStringLiteral("FileMemo"));
    FileMemo->setReadOnly(true);
    FileMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    FileMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    FileMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FileMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FileMemo->setFont(fixedFont());
    FileMemo->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #fffbe6; }"));
    FileMemo->setAccessibleName(QStringLiteral("Import dosyası önizleme"));
    // With no document margin the first character starts right at the frame, so indenting the
    // ruler by the frame width puts ruler column 1 over file column 1.
    FileMemo->document()->setDocumentMargin(0);
    LblRuler = new QLabel(importlayout::ruler(), this);
    LblRuler->setObjectName(QStringLiteral("LblRuler"));
    LblRuler->setFont(fixedFont());
    LblRuler->setTextFormat(Qt::PlainText);
    LblRuler->setStyleSheet(QStringLiteral("QLabel { background: #ccffcc; }"));
    LblRuler->setIndent(FileMemo->frameWidth());
    LblRuler->setSizePolicy(QSizePolicy::Ignored,
                            QSizePolicy::Fixed);  // the window keeps its width
    top->addWidget(LblRuler);
    top->addWidget(FileMemo, 1);
    // The ruler scrolls with the preview's columns.
    connect(FileMemo->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int v) { LblRuler->setContentsMargins(-v, 0, 0, 0); });
}

// Columns that binder_ loads and reports changes for by itself. The combos (except the font) and
// the radio groups are handled by position in loadChoices and BtnKaydetClick.
void TFormImportPar::bindParams() {
    binder_.flag(QStringLiteral("MULTIFILEMODE"), ChkMultiFile);
    binder_.text(QStringLiteral("IMPORTDOSYA"), ImportDosya);
    binder_.flag(QStringLiteral("ASCII_CONV"), ChkAsciiConv);
    binder_.flag(QStringLiteral("WORKYTL"), ChkWorkYtl);
    binder_.flag(QStringLiteral("XTPOSFLAGSBT"), ChkPosFlagSabit);
    binder_.number(QStringLiteral("XTPOSFLAG"), EdtPosFlag);
    binder_.flag(QStringLiteral("RAF_OMRU_SABIT"), ChkRafOmruSabit);
    binder_.custom(
        QStringLiteral("RAF_OMRU"),
        [this]() -> QVariant {
            // An empty field is stored as null and anything else as a number, so a cleared
            // constant is not saved as 0.
            return EdtRafOmru->text().isEmpty() ? QVariant() : QVariant(EdtRafOmru->text().toInt());
        },
        [this](const QVariant& v) { EdtRafOmru->setText(v.isNull() ? QString() : v.toString()); });
    binder_.flag(QStringLiteral("DARA_SABIT"), ChkDaraSabit);
    binder_.number(QStringLiteral("DARA"), EdtDara);
    binder_.number(QStringLiteral("ADET_FLAG"), EdtAdetFlag);
    binder_.text(QStringLiteral("ADETFLAGSTR"), EdtAdetFlagStr);
    binder_.number(QStringLiteral("TARTI_FLAG"), EdtTartiFlag);
    binder_.custom(
        QStringLiteral("PLUNAMEFONT"), [this] { return CmbPluFont->currentData(); },
        [this](const QVariant& v) {
            CmbPluFont->setCurrentIndex(v.isNull() ? -1 : CmbPluFont->findData(v.toInt()));
        });
    binder_.number(QStringLiteral("MESAJ1"), EdtMesaj1);
    binder_.number(QStringLiteral("MESAJ2"), EdtMesaj2);
    binder_.number(QStringLiteral("DEP_SABIT"), EdtDepSabit);
}

void TFormImportPar::FormOpen() {
    PageControl->setCurrentIndex(0);
    try {
        dm_.commit();  // a fresh snapshot
        // The flag keeps UpdateReadout quiet while the controls and the preview change.
        loading_ = true;
        CmbPluFont->clear();
        DataSet& fonts = dm_.IBFont;
        // Items read "FONTTIPI  KODU", and the code is kept as the item's data for the binder.
        for (fonts.first(); !fonts.eof(); fonts.next())
            CmbPluFont->addItem(QStringLiteral("%1  %2").arg(fonts.asString("FONTTIPI"),
                                                             QString::number(fonts.asInt("KODU"))),
                                fonts.asInt("KODU"));
        {
            const QSignalBlocker quiet(ImportDosya);  // the file is loaded once, below
            binder_.load(dm_.IBTblParam);
        }
        loadChoices();
        loadDepBagla();
        loading_ = false;
    } catch (const DbError& e) {
        // The flag is reset on failure too, or the readout would stay off for good.
        loading_ = false;
        msg::error(e.message());
    }
    // Runs even after a load error: the enabled state follows the multi-file box, and the named
    // file is loaded into the preview exactly once.
    ChkMultiFileClick();
    ImportDosyaChange();
}

void TFormImportPar::loadChoices() {
    auto value = [this](const char* c) {
        return paramrow::read(dm_.IBTblParam, QString::fromLatin1(c)).toInt();  // null reads as 0
    };
    // Each column holds a list position: DIV100 of 2 picks the third price conversion, and a null
    // column reads as 0, the first item.
    CmbFiatBol->setCurrentIndex(value("DIV100"));
    CmbIshidaTarti->setCurrentIndex(value("ISHIDA_TARTILI"));
    CmbIshidaAdet->setCurrentIndex(value("ISHIDA_ADETLI"));
    CmbTarTipi->setCurrentIndex(value("DEFTARIHTIPI"));
    // A position outside a group's buttons clears the choice instead of keeping an old one.
    choose(RGRefresh, value("PLU_REFRESH"));
    choose(RGPLUAuto, value("PLU_AUTO"));
    choose(RGIshidaFormat, value("ISHIDA_FORMAT"));
    choose(RGDepKullan, value("DEP_KULLAN"));
}

void TFormImportPar::loadDepBagla() {
    const auto rows = gridrows::load(dm_.IBDEPBAGLA,
                                     {QStringLiteral("DEPKODU"), QStringLiteral("TRNDEPKODU")}, {});
    // Loaded pairs fill the top rows, and the extra row stays empty until the user types into it.
    GridDepBagla->setRowCount(rows.size() + 1);  // a free row to type a new pair into
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 2; ++c) {
            auto* it = new QTableWidgetItem;
            // The value goes in unchanged, so a number stays a number when it is edited and read
            // back.
            it->setData(Qt::EditRole, rows[r].values.value(c));
            GridDepBagla->setItem(r, c, it);
        }
}

void TFormImportPar::ChkMultiFileClick() {
    // Each branch's file is set in the branch window; the single file name stays as it is.
    ImportDosya->setEnabled(!ChkMultiFile->isChecked());
    // The browse button follows the name field, so neither can change the single file name while
    // multi-file mode is on.
    BtnDosya->setEnabled(!ChkMultiFile->isChecked());
}

void TFormImportPar::BtnDosyaClick() {
    const QString current = ImportDosya->text();
    // Opens at the current name when there is one, otherwise at the file system root, showing only
    // .txt files.
    const QString chosen =
        filedlg::open(this, QStringLiteral("Import dosyası"),
                      current.isEmpty() ? QDir::rootPath() : current, QStringLiteral("*.txt"));
    // Cancelling the dialog leaves the name as it was; a chosen file is written with the
    // platform's separators, and that change reloads the preview.
    if (!chosen.isEmpty()) ImportDosya->setText(QDir::toNativeSeparators(chosen));
}

void TFormImportPar::BtnInceleClick() {
    if (ImportDosya->text().trimmed().isEmpty()) return;  // no file named: nothing to open
    // Leaves the file to desk::open, which opens it outside the program.
    desk::open(ImportDosya->text());
}

// lines_ is cleared first, so an empty name, a missing file or a read error leaves lines_ empty;
// RefreshLabels then returns at once and the field labels keep their last text.
void TFormImportPar::ImportDosyaChange() {
    lines_.clear();
    // Loading is not marking: the readout waits for the user.
    const bool wasLoading = loading_;
    // setPlainText moves the cursor, which would otherwise fire UpdateReadout on text the user
    // never marked.
    loading_ = true;
    FileMemo->clear();
    const QString name = ImportDosya->text();
    // A name that is not an existing file (a folder, say, or a half-typed path) just leaves the
    // preview empty, without a message.
    if (!name.isEmpty() && QFileInfo(name).isFile()) {
        QString error;
        if (importlayout::loadLines(name, &lines_, &error))
            FileMemo->setPlainText(lines_.join(QLatin1Char('\n')));
        else
            msg::error(error);
    }
    loading_ = wasLoading;
    RefreshLabels();
}

// The two pages' line numbers are kept equal. Setting the other box fires its own lineChanged,
// which finds the two equal and only refreshes: typing 3 on page 2 sets page 1 to 3, that call
// refreshes, and then this one refreshes again.
void TFormImportPar::lineChanged(QSpinBox* from, QSpinBox* to) {
    // Line numbers start at 1; a lower value is pulled back to 1.
    if (from->value() < 1) {
        from->setValue(1);  // comes back here
        return;
    }
    if (to->value() != from->value()) to->setValue(from->value());
    RefreshLabels();
}

void TFormImportPar::RefreshLabels() {
    if (lines_.isEmpty()) return;
    // Only page 1's number is read, which is enough since lineChanged keeps both the same.
    const int n = EdtSatirNo1->value();
    // A line number beyond the file keeps what the labels show.
    if (n < 1 || n > lines_.size()) return;
    const QString& line = lines_[n - 1];
    const struct {
        QLabel* label;
        int field;
    } cuts[] = {{LblPLU, 1}, {LblBar, 2}, {LblFiat, 3},    {LblDep, 4},
                {LblSat, 5}, {LblAd1, 9}, {Lbl10Hane, 16}, {LblIptal, 14}};
    for (const auto& c : cuts)
        c.label->setText(importlayout::fieldText(line, start_[c.field - 1]->value(),
                                                 stop_[c.field - 1]->value()));
}

// Turns the selection's two ends from document positions into line and column pairs; caretInFile
// maps each pair to a position in the file, and readout turns the pair into the start and length
// shown. With nothing selected both ends are the same position, so from and to are equal.
void TFormImportPar::UpdateReadout() {
    if (loading_) return;
    const QTextCursor cur = FileMemo->textCursor();
    const QTextBlock first = FileMemo->document()->findBlock(cur.selectionStart());
    const QTextBlock last = FileMemo->document()->findBlock(cur.selectionEnd());
    const int from = importlayout::caretInFile(lines_, first.blockNumber(),
                                               cur.selectionStart() - first.position());
    const int to =
        importlayout::caretInFile(lines_, last.blockNumber(), cur.selectionEnd() - last.position());
    const importlayout::Readout r = importlayout::readout(lines_, from, to - from);
    LblStart->setText(QString::number(r.start));
    LblLen->setText(QString::number(r.length));
}

bool TFormImportPar::EdtRafOmruExit() {
    // The check is on the number of characters, not the value: "9999" passes, "12345" does not.
    if (EdtRafOmru->text().size() <= 4) return true;
    msg::error(kShelfLife);
    return false;
}

bool TFormImportPar::eventFilter(QObject* watched, QEvent* e) {
    if (watched == ImportDosya && e->type() == QEvent::MouseButtonRelease &&
        ImportDosya->isEnabled()) {
        BtnDosyaClick();
    } else if (watched == EdtRafOmru && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // Focus lost to another window or to a popup is not checked. Otherwise a failed check
        // shows the error and asks for focus back through the event queue, so the request runs
        // after the current focus change has finished.
        if (r != Qt::ActiveWindowFocusReason && r != Qt::PopupFocusReason && !EdtRafOmruExit())
            QMetaObject::invokeMethod(
                EdtRafOmru, [this] { EdtRafOmru->setFocus(); }, Qt::QueuedConnection);
    }
    // The event always goes on to the base class, so the field still sees its click and its focus
    // loss.
    return QDialog::eventFilter(watched, e);
}

void TFormImportPar::BtnKaydetClick() {
    // Checked again here because the focus-out check is skipped for window and popup changes.
    if (!EdtRafOmruExit()) {
        EdtRafOmru->setFocus();
        return;
    }
    if (!typedtext::storable(this)) return;
    // A layout that would read nothing, or read one stretch as two fields, is not saved.
    QList<importlayout::LayoutField> layout;
    // Sixteen field slots; slots with no boxes (fields 6, 7, 8, 10 and 11) are skipped.
    for (int i = 0; i < 16; ++i) {
        if (!start_[i] || !stop_[i]) continue;
        // Slot 11 is shelf life, 12 is tare and 14 is the pos flag. When a constant is ticked,
        // that field is passed with its last flag false, meaning its value does not come from the
        // file.
        const bool fixed = (i == 11 && ChkRafOmruSabit->isChecked()) ||
                           (i == 12 && ChkDaraSabit->isChecked()) ||
                           (i == 14 && ChkPosFlagSabit->isChecked());
        layout.append({i + 1, caption_[i], start_[i]->value(), stop_[i]->value(), !fixed});
    }
    // importlayout::layoutProblem also gets whether the PLU numbering group is in position 1, and
    // the preview's lines. Any text it returns stops the save and is shown as a warning.
    const QString problem = importlayout::layoutProblem(layout, position(RGPLUAuto) == 1, lines_);
    if (!problem.isEmpty()) {
        msg::warning(problem);
        return;
    }
    // The binder hands back only the columns that changed since the last load or save; the
    // positions below are always written.
    QVariantMap values = binder_.changes();
    // -1 (nothing chosen) is stored as null, not as -1.
    auto pos = [](int p) { return p < 0 ? QVariant() : QVariant(p); };
    values.insert(QStringLiteral("DIV100"), pos(CmbFiatBol->currentIndex()));
    values.insert(QStringLiteral("ISHIDA_TARTILI"), pos(CmbIshidaTarti->currentIndex()));
    values.insert(QStringLiteral("ISHIDA_ADETLI"), pos(CmbIshidaAdet->currentIndex()));
    values.insert(QStringLiteral("DEFTARIHTIPI"), pos(CmbTarTipi->currentIndex()));
    values.insert(QStringLiteral("PLU_REFRESH"), pos(position(RGRefresh)));
    values.insert(QStringLiteral("PLU_AUTO"), pos(position(RGPLUAuto)));
    values.insert(QStringLiteral("ISHIDA_FORMAT"), pos(position(RGIshidaFormat)));
    values.insert(QStringLiteral("DEP_KULLAN"), pos(position(RGDepKullan)));
    QVector<gridrows::Row> pairs;
    // Rows with both cells blank, such as the free row, are dropped; a row with one cell filled is
    // kept, with null in the other.
    for (int r = 0; r < GridDepBagla->rowCount(); ++r) {
        gridrows::Row row;
        bool any = false;
        for (int c = 0; c < 2; ++c) {
            const QTableWidgetItem* it = GridDepBagla->item(r, c);
            const QString t = it ? it->data(Qt::EditRole).toString().trimmed() : QString();
            if (!t.isEmpty()) any = true;
            bool number = false;
            const int n = t.toInt(&number);
            // Text that is not a number goes as typed: the data layer refuses it with its words.
            row.values << (t.isEmpty() ? QVariant() : number ? QVariant(n) : QVariant(t));
        }
        if (any) pairs << row;
    }
    try {
        // Both writes happen inside one AdminWork, and only after both succeed is it accepted; an
        // error skips accept and leaves the form unsaved.
        AdminWork work(dm_);
        paramrow::write(dm_.IBTblParam, values);
        gridrows::save(dm_.IBDEPBAGLA, {QStringLiteral("DEPKODU"), QStringLiteral("TRNDEPKODU")},
                       {}, pairs, {});
        work.accept();
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    // Marks the current values as saved, so the next save only writes what changes after this one.
    binder_.markSaved();
    try {
        // Reloading shows the pairs as stored, with blank rows gone and a new free row at the end.
        loadDepBagla();
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    // Runs even when the reload fails, so the labels follow the current boxes.
    RefreshLabels();
}

void TFormImportPar::BtnImportClick() {
    // The import reads the stored settings; what was not saved here takes no part.
    TFormImport w(dm_, this);
    // Runs modally over this window, with the same data module.
    w.exec();
}

void TFormImportPar::BtnCikisClick() {
    // Closes without saving; binder changes and grid edits not yet saved are lost.
    reject();
}
