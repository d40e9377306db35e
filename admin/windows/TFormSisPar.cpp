/*
 * Edits the system parameters on five tabs: three pages of single-row values in IBTblParam, and
 * two grid pages that mirror the rows of IBDepartman and IBMesaj. Two ParamBinder objects map
 * check boxes, line edits and spin boxes to parameter columns, the combo indexes travel through
 * SisParCombos, and each grid page is described by a GridPage holding its data set, columns, key,
 * deleted keys and dirty flag. FormOpen commits, checks that every column exists, then loads
 * everything; afterwards the tool buttons act on the current tab through activeGrid, storing a
 * grid with saveGrid or the parameters with saveParams. The loading_ flag is raised while the code
 * itself fills controls, so the change handlers neither mark a grid dirty nor copy text back into
 * it.
 */
#include "admin/windows/TFormSisPar.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "admin/AdminWork.h"
#include "admin/GridRows.h"
#include "admin/ParamRow.h"
#include "admin/SisParRules.h"
#include "admin/windows/WindowSupport.h"
#include "data/DataSet.h"
#include "data/DbError.h"
#include "data/TKoraDM.h"
#include "data/ValueLists.h"
#include "ui/Messages.h"
#include "ui/windows/TypedText.h"

namespace {

// Shown for any DbError during opening, including columns the database lacks.
const QString kOlderDatabase = QStringLiteral("Lütfen versiyon yenilemeyi çalıştırın !");

QCheckBox* check(QWidget* parent, const char* name, const QString& caption) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
}

// Items are added in list order, so the index loadParams selects and saveParams reads is the
// number kept in the parameter row.
QComboBox* listCombo(QWidget* parent, const char* name, const QStringList& items) {
    QComboBox* c = winsupport::combo(parent, name);
    c->addItems(items);
    return c;
}

QSpinBox* smallSpin(QWidget* parent, const char* name) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 32767);  // 16-bit columns
    return s;
}

// Lines are joined with newlines and word wrap is off, so the breaks stay exactly as given.
QLabel* note(QWidget* parent, const QStringList& lines, bool centred) {
    auto* l = new QLabel(lines.join(QLatin1Char('\n')), parent);
    l->setWordWrap(false);
    if (centred) l->setAlignment(Qt::AlignHCenter);
    l->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return l;
}

QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers) {
    auto* g = new QTableWidget(0, headers.size(), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->verticalHeader()->setVisible(false);
    // Every heading whole.
    for (int i = 0; i < headers.size(); ++i)
        g->setColumnWidth(i,
                          std::max(g->columnWidth(i), g->horizontalHeader()->sectionSizeHint(i)));
    return g;
}

// A missing cell or one with empty text gives a null QVariant, so a cleared cell is stored as null
// rather than as an empty string.
QVariant cellValue(const QTableWidget* g, int row, int col) {
    const QTableWidgetItem* it = g->item(row, col);
    if (!it) return QVariant();
    const QVariant v = it->data(Qt::EditRole);
    if (v.toString().isEmpty()) return QVariant();
    return v;
}

}  // namespace

// The build order matters: the pages must exist before bindParams takes their controls, signals
// are connected only after that, and FormOpen loads last. The tabs are added in the order of the
// Page enum, which activeGrid relies on.
TFormSisPar::TFormSisPar(TKoraDM& dm, int firstPage, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormSisPar"));
    setWindowTitle(QStringLiteral("Sistem parametreleri"));
    auto* top = new QVBoxLayout(this);
    auto* frame = new QGroupBox(QStringLiteral("Parametreler "), this);
    auto* frameLayout = new QVBoxLayout(frame);
    PageControl = new QTabWidget(frame);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    frameLayout->addWidget(PageControl);
    top->addWidget(frame, 1);

    PageControl->addTab(buildProgramPage(), QStringLiteral("Program"));
    PageControl->addTab(buildStorePage(), QStringLiteral("Mağaza / PLU "));
    PageControl->addTab(buildDepartmentPage(), QStringLiteral("Şube /Departman"));
    PageControl->addTab(buildMessagePage(), QStringLiteral("Mesaj tanımları"));
    PageControl->addTab(buildFontPage(), QStringLiteral("Yazı tipi tanımları"));

    BtnKaydet = winsupport::toolButton(this, "BtnKaydet", QStringLiteral("&Kaydet"));
    BtnEkle = winsupport::toolButton(this, "BtnEkle", QStringLiteral("&Ekle"));
    BtnSil = winsupport::toolButton(this, "BtnSil", QStringLiteral("Si&l"));
    BtnOnceki = winsupport::toolButton(this, "BtnOnceki", QStringLiteral("Ö&nceki"));
    BtnSonraki = winsupport::toolButton(this, "BtnSonraki", QStringLiteral("S&onraki"));
    BtnCikis = winsupport::toolButton(this, "BtnCikis", QStringLiteral("   Ekrandan çık   "));
    top->addLayout(
        winsupport::toolRow({BtnKaydet, BtnEkle, BtnSil, BtnOnceki, BtnSonraki, BtnCikis}));

    bindParams();
    connectControls();

    // The designed size, or what the controls need with the fonts at hand.
    resize(QSize(555, 400 + 40).expandedTo(minimumSizeHint()));
    winsupport::centreOnDesktop(this);
    // When FormOpen fails, opened_ stays false and the controls stay empty.
    FormOpen(firstPage);
}

QWidget* TFormSisPar::buildProgramPage() {
    auto* program = new QWidget;
    program->setObjectName(QStringLiteral("TabProgram"));
    auto* programLayout = new QVBoxLayout(program);
    auto* oto = new QGroupBox(QStringLiteral("Otomatik veri "), program);
    auto* otoLayout = new QFormLayout(oto);
    otoLayout->addRow(
        note(oto,
             {QStringLiteral("  Otomatik veri alma yıi etkinleştirirseniz, gösterdiğiniz "
                             "zaman aralıkları ile import dosyası "),
              QStringLiteral("kontrol edilerek değişiklikler aktarılır. Eğer veri "
                             "gönderimi de etkinleştirilirse ,"),
              QStringLiteral("(dosyadan aktarım olursa) verilerinizde otomatik olarak "
                             "terazilere gönderilecektir.")},
             true));
    CheckOto = check(oto, "CheckOto", QStringLiteral("Otomatik veri almayı etkinleştir"));
    otoLayout->addRow(CheckOto);
    // Both interval combos share lists::intervals(); their indexes are stored as timeIntv and
    // otoResendTime.
    ComboBoxTime = listCombo(oto, "ComboBoxTime", lists::intervals());
    otoLayout->addRow(QStringLiteral("&Zaman aralığı   :"), ComboBoxTime);
    ChkOtoGonder =
        check(oto, "ChkOtoGonder", QStringLiteral("Otomatik veri göndermeyi de etkinleştir"));
    otoLayout->addRow(ChkOtoGonder);
    programLayout->addWidget(oto);
    auto* ter = new QGroupBox(QStringLiteral("Terazi hata gönderim kontrolü "), program);
    auto* terLayout = new QFormLayout(ter);
    terLayout->addRow(
        note(ter,
             {QStringLiteral("  İstediğiniz zaman aralıkları ile teraziler kontrol "
                             "edilerek, bilgi gönderimi yapılmış ama bu bilgileri "),
              QStringLiteral("almamış terazi(ler) kontrol edilerek hazır duruma gelmiş "
                             "olanlara PLU bilgileri gönderilir.")},
             false));
    CheckOtoBalance =
        check(ter, "CheckOtoBalance", QStringLiteral("Otomatik terazi kontrolünü etkinleştir"));
    terLayout->addRow(CheckOtoBalance);
    ComboBoxTerCTime = listCombo(ter, "ComboBoxTerCTime", lists::intervals());
    terLayout->addRow(QStringLiteral("Zaman &aralığı   :"), ComboBoxTerCTime);
    programLayout->addWidget(ter);
    programLayout->addStretch(1);
    return program;
}

QWidget* TFormSisPar::buildStorePage() {
    auto* magaza = new QWidget;
    magaza->setObjectName(QStringLiteral("TabMagaza"));
    auto* magazaLayout = new QVBoxLayout(magaza);
    auto* store = new QGroupBox(QStringLiteral("Mağaza tanımı "), magaza);
    auto* storeLayout = new QFormLayout(store);
    EdtMagAdi = winsupport::lineEdit(store, "EdtMagAdi", 100);
    storeLayout->addRow(QStringLiteral("Mağaza &adı   :"), EdtMagAdi);
    EdtMagAdres = winsupport::lineEdit(store, "EdtMagAdres", 250);
    storeLayout->addRow(QStringLiteral("&Reklam mesajı (ACLAS) :"), EdtMagAdres);
    magazaLayout->addWidget(store);
    auto* params = new QGroupBox(QStringLiteral("Parametreler  "), magaza);
    auto* paramsLayout = new QGridLayout(params);
    ChkFiatChange = check(params, "ChkFiatChange",
                          QStringLiteral("Terazilerde üzerinde fiat değişimine izin ver"));
    paramsLayout->addWidget(ChkFiatChange, 0, 0, 1, 3);
    ComboTarBarkTipi = listCombo(params, "ComboTarBarkTipi", lists::barcodeTypes());
    auto* barkLabel = new QLabel(QStringLiteral("&Barkor tipi :"), params);
    barkLabel->setBuddy(ComboTarBarkTipi);
    paramsLayout->addWidget(barkLabel, 1, 0);
    paramsLayout->addWidget(ComboTarBarkTipi, 1, 1);
    paramsLayout->addWidget(new QLabel(QStringLiteral("Tartılı PLU larda Pos code  :"), params), 2,
                            1);
    paramsLayout->addWidget(new QLabel(QStringLiteral("Adetli PLU larda Pos code  :"), params), 2,
                            2);
    CmbWGTPosCode = listCombo(params, "CmbWGTPosCode", lists::ishidaNetFormats());
    CmbCNTPosCode = listCombo(params, "CmbCNTPosCode", lists::ishidaNetFormats());
    CmbWGTPLUPosCode = listCombo(params, "CmbWGTPLUPosCode", lists::aclasFormats());
    CmbCNTPLUPosCode = listCombo(params, "CmbCNTPLUPosCode", lists::aclasFormats());
    auto* ishidaLabel = new QLabel(QStringLiteral("&Ishida     :"), params);
    // Each label can be the buddy of one control only, so it points to the weighted-PLU combo and
    // both combos of the row get accessible names instead.
    ishidaLabel->setBuddy(CmbWGTPosCode);
    CmbWGTPosCode->setAccessibleName(QStringLiteral("Ishida, tartılı PLU larda Pos code"));
    CmbCNTPosCode->setAccessibleName(QStringLiteral("Ishida, adetli PLU larda Pos code"));
    auto* aclasLabel = new QLabel(QStringLiteral("A&CLAS   :"), params);
    aclasLabel->setBuddy(CmbWGTPLUPosCode);
    CmbWGTPLUPosCode->setAccessibleName(QStringLiteral("ACLAS, tartılı PLU larda Pos code"));
    CmbCNTPLUPosCode->setAccessibleName(QStringLiteral("ACLAS, adetli PLU larda Pos code"));
    paramsLayout->addWidget(ishidaLabel, 3, 0);
    paramsLayout->addWidget(CmbWGTPosCode, 3, 1);
    paramsLayout->addWidget(CmbCNTPosCode, 3, 2);
    paramsLayout->addWidget(aclasLabel, 4, 0);
    paramsLayout->addWidget(CmbWGTPLUPosCode, 4, 1);
    paramsLayout->addWidget(CmbCNTPLUPosCode, 4, 2);
    magazaLayout->addWidget(params);
    auto* send = new QGroupBox(QStringLiteral("Terazilere gönderim öndeğeri  "), magaza);
    auto* sendLayout = new QFormLayout(send);
    CmbOTOPLU = listCombo(send, "CmbOTOPLU", lists::sendChoices());
    sendLayout->addRow(QStringLiteral("&PLU gönderim şekli    :"), CmbOTOPLU);
    magazaLayout->addWidget(send);
    magazaLayout->addStretch(1);
    return magaza;
}

QWidget* TFormSisPar::buildDepartmentPage() {
    auto* depPage = new QWidget;
    depPage->setObjectName(QStringLiteral("TabDepartman"));
    auto* depLayout = new QVBoxLayout(depPage);
    ChkSubeKullan = check(depPage, "ChkSubeKullan", QStringLiteral("Şube seçimini kullan"));
    ChkDepKullan = check(depPage, "ChkDepKullan", QStringLiteral("Departman seçimini kullan"));
    ChkPluForDept = check(depPage, "ChkPluForDept",
                          QStringLiteral("Departman seçimli gönderimde sadece o departmana ait "
                                         "stokları gönder"));
    depLayout->addWidget(ChkSubeKullan);
    depLayout->addWidget(ChkDepKullan);
    depLayout->addWidget(ChkPluForDept);
    // Grid column c shows g.columns[c], so these headings must stay in the order of dep_.columns,
    // as the message headings must follow mes_.columns.
    GridDepartman = grid(depPage, "GridDepartman",
                         {QStringLiteral("Departman kodu"), QStringLiteral("Departman ismi")});
    GridDepartman->horizontalHeader()->setStretchLastSection(true);
    depLayout->addWidget(GridDepartman, 1);
    return depPage;
}

QWidget* TFormSisPar::buildMessagePage() {
    auto* mesPage = new QWidget;
    mesPage->setObjectName(QStringLiteral("TabMesaj"));
    auto* mesLayout = new QVBoxLayout(mesPage);
    GridMesaj = grid(mesPage, "GridMesaj",
                     {QStringLiteral("Mesaj tipi"), QStringLiteral("Mesaj no"),
                      QStringLiteral("Mesaj font no"), QStringLiteral("MESAJ")});
    GridMesaj->setColumnHidden(3, true);  // shown in the editor below
    mesLayout->addWidget(GridMesaj, 1);
    auto* mesLabel = new QLabel(QStringLiteral(" &Seçili mesaj tanımı "), mesPage);
    MemoMesaj = new QPlainTextEdit(mesPage);
    MemoMesaj->setObjectName(QStringLiteral("MemoMesaj"));
    MemoMesaj->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoMesaj->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mesLabel->setBuddy(MemoMesaj);
    mesLayout->addWidget(mesLabel);
    mesLayout->addWidget(MemoMesaj, 1);
    return mesPage;
}

QWidget* TFormSisPar::buildFontPage() {
    auto* fontPage = new QWidget;
    fontPage->setObjectName(QStringLiteral("TabFont"));
    auto* fontLayout = new QFormLayout(fontPage);
    EdtPluFont = smallSpin(fontPage, "EdtPluFont");
    EdtExtra1Font = smallSpin(fontPage, "EdtExtra1Font");
    EdtExtra2Font = smallSpin(fontPage, "EdtExtra2Font");
    EdtExtra3Font = smallSpin(fontPage, "EdtExtra3Font");
    EdtMagazaFont = smallSpin(fontPage, "EdtMagazaFont");
    fontLayout->addRow(QStringLiteral("PLU yazı &tipi"), EdtPluFont);
    fontLayout->addRow(QStringLiteral("Extra mesaj &1 yazı tipi"), EdtExtra1Font);
    fontLayout->addRow(QStringLiteral("Extra mesaj &2 yazı tipi"), EdtExtra2Font);
    fontLayout->addRow(QStringLiteral("Extra mesaj &3 yazı tipi"), EdtExtra3Font);
    fontLayout->addRow(QStringLiteral("&Mağaza adı yazı tipi"), EdtMagazaFont);
    return fontPage;
}

// What each control keeps: the parameters, the department flags and the two grids' tables.
void TFormSisPar::bindParams() {
    // The department check boxes sit in their own binder so saveGrid can store them with the
    // department rows; saveParams stores them too.
    binder_.flag(QStringLiteral("OTO_TRANS"), CheckOto);
    binder_.flag(QStringLiteral("OTO_GONDER"), ChkOtoGonder);
    binder_.flag(QStringLiteral("OTORESEND"), CheckOtoBalance);
    binder_.text(QStringLiteral("MAGADI"), EdtMagAdi);
    binder_.text(QStringLiteral("MAGADRES"), EdtMagAdres);
    binder_.flag(QStringLiteral("FIATCHANGE"), ChkFiatChange);
    binder_.number(QStringLiteral("PLUFONT"), EdtPluFont);
    binder_.number(QStringLiteral("EXTRA1FONT"), EdtExtra1Font);
    binder_.number(QStringLiteral("EXTRA2FONT"), EdtExtra2Font);
    binder_.number(QStringLiteral("EXTRA3FONT"), EdtExtra3Font);
    binder_.number(QStringLiteral("MAGAZAFONT"), EdtMagazaFont);
    deptFlags_.flag(QStringLiteral("SUBEKULLAN_FL"), ChkSubeKullan);
    deptFlags_.flag(QStringLiteral("DEPKULLAN_FL"), ChkDepKullan);
    deptFlags_.flag(QStringLiteral("PLUFORDEPT"), ChkPluForDept);

    // The key columns identify a stored row; a message is identified by its type and code
    // together.
    dep_.ds = &dm_.IBDepartman;
    dep_.grid = GridDepartman;
    dep_.columns = {QStringLiteral("DEPKODU"), QStringLiteral("DEPISMI")};
    dep_.key = {QStringLiteral("DEPKODU")};
    mes_.ds = &dm_.IBMesaj;
    mes_.grid = GridMesaj;
    mes_.columns = {QStringLiteral("MESAJTIP"), QStringLiteral("KODU"), QStringLiteral("MSGFONT"),
                    QStringLiteral("MESAJ")};
    mes_.key = {QStringLiteral("MESAJTIP"), QStringLiteral("KODU")};
}

void TFormSisPar::connectControls() {
    connect(BtnKaydet, &QPushButton::clicked, this, &TFormSisPar::BtnKaydetClick);
    connect(BtnEkle, &QPushButton::clicked, this, &TFormSisPar::BtnEkleClick);
    connect(BtnSil, &QPushButton::clicked, this, &TFormSisPar::BtnSilClick);
    connect(BtnOnceki, &QPushButton::clicked, this, &TFormSisPar::BtnOncekiClick);
    connect(BtnSonraki, &QPushButton::clicked, this, &TFormSisPar::BtnSonrakiClick);
    connect(BtnCikis, &QPushButton::clicked, this, &TFormSisPar::BtnCikisClick);
    connect(CheckOto, &QCheckBox::toggled, this, &TFormSisPar::CheckOtoClick);
    connect(CheckOtoBalance, &QCheckBox::toggled, this, &TFormSisPar::CheckOtoClick);
    connect(PageControl, &QTabWidget::currentChanged, this, &TFormSisPar::PageControlChange);
    // Both grids share these handlers: an edit marks only its own page dirty, and a cell move
    // refreshes the memo from GridMesaj and the buttons whichever grid moved.
    for (GridPage* g : {&dep_, &mes_}) {
        connect(g->grid, &QTableWidget::itemChanged, this, [this, g] {
            if (!loading_) g->dirty = true;
        });
        connect(g->grid, &QTableWidget::currentCellChanged, this, [this] {
            showMessageText();
            setButtons();
        });
    }
    connect(MemoMesaj, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_) return;
        const int row = GridMesaj->currentRow();
        if (row < 0) return;
        // The row key lives only on the column-0 item, so replacing the column-3 item leaves the
        // key intact.
        auto* it = new QTableWidgetItem(MemoMesaj->toPlainText());
        GridMesaj->setItem(row, 3, it);  // marks the grid changed
    });
}

void TFormSisPar::FormOpen(int firstPage) {
    // Selecting the page first fires currentChanged, which runs setButtons before any data is
    // loaded.
    PageControl->setCurrentIndex(firstPage);
    try {
        dm_.commit();  // a fresh snapshot: what the scale program committed is shown
        // paramrow::missing names the absent columns of each table; any of them stops the opening,
        // and the catch shows kOlderDatabase instead of the names.
        const QStringList lacking = paramrow::missing(dm_.IBTblParam, sisParColumns()) +
                                    paramrow::missing(dm_.IBDepartman, dep_.columns) +
                                    paramrow::missing(dm_.IBMesaj, mes_.columns);
        if (!lacking.isEmpty()) throw DbError(lacking.join(QStringLiteral(", ")));
        loadParams();
        loadGrid(dep_);
        loadGrid(mes_);
    } catch (const DbError&) {
        msg::error(kOlderDatabase);
        return;
    }
    opened_ = true;
    // Called directly because loading may not toggle the check boxes, and a toggle is what
    // normally updates the enabled state.
    CheckOtoClick();
    setButtons();
}

void TFormSisPar::loadParams() {
    loading_ = true;
    DataSet& p = dm_.IBTblParam;
    binder_.load(p);
    deptFlags_.load(p);
    const SisParCombos c = SisParCombos::fromRow(p);
    CmbOTOPLU->setCurrentIndex(c.pluGonTipi);
    ComboBoxTime->setCurrentIndex(c.timeIntv);
    ComboBoxTerCTime->setCurrentIndex(c.otoResendTime);
    ComboTarBarkTipi->setCurrentIndex(c.tarBarkTipi);
    CmbCNTPosCode->setCurrentIndex(c.cntPosCode);
    CmbWGTPosCode->setCurrentIndex(c.wgtPosCode);
    CmbCNTPLUPosCode->setCurrentIndex(c.cntAclas);
    CmbWGTPLUPosCode->setCurrentIndex(c.wgtAclas);
    loading_ = false;
}

void TFormSisPar::loadGrid(GridPage& g) {
    // Rows are read before loading_ is raised, so a throwing gridrows::load leaves the grid as it
    // was and loading_ false.
    const QVector<gridrows::Row> rows = gridrows::load(*g.ds, g.columns, g.key);
    loading_ = true;
    g.grid->setRowCount(0);
    g.grid->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < g.columns.size(); ++c) {
            auto* it = new QTableWidgetItem;
            it->setData(Qt::EditRole, rows[r].values.value(c));
            // The stored key goes on the column-0 item under Qt::UserRole; saveGrid reads it back
            // from there.
            if (c == 0) it->setData(Qt::UserRole, rows[r].key);
            g.grid->setItem(r, c, it);
        }
    }
    // A fresh load has nothing pending: the deleted keys and the dirty flag are reset.
    g.deleted.clear();
    g.dirty = false;
    if (!rows.isEmpty()) g.grid->setCurrentCell(0, 0);
    loading_ = false;
    // Run after the loop so the memo shows the first row's text, or is emptied and disabled when
    // the table has no rows.
    showMessageText();
}

bool TFormSisPar::saveGrid(GridPage& g) {
    QVector<gridrows::Row> rows;
    for (int r = 0; r < g.grid->rowCount(); ++r) {
        gridrows::Row row;
        // Rows added by BtnEkleClick have no key here, so their key list stays empty.
        if (const QTableWidgetItem* it = g.grid->item(r, 0))
            row.key = it->data(Qt::UserRole).toList();
        for (int c = 0; c < g.columns.size(); ++c) row.values << cellValue(g.grid, r, c);
        rows << row;
    }
    const int keep = g.grid->currentRow();
    try {
        AdminWork work(dm_);
        // accept is reached only when every write succeeded; for the department page the changed
        // flags are written in the same AdminWork as the rows.
        gridrows::save(*g.ds, g.columns, g.key, rows, g.deleted);
        if (&g == &dep_) {
            const QVariantMap flags = deptFlags_.changes();
            if (!flags.isEmpty()) paramrow::write(dm_.IBTblParam, flags);
        }
        work.accept();
    } catch (const DbError& e) {
        // What was typed stays in the grid, not saved.
        msg::error(e.message());
        return false;
    }
    // The reload gives new rows their keys and clears the deleted list; a failing reload is
    // reported but the save still counts as done.
    if (&g == &dep_) deptFlags_.markSaved();
    try {
        loadGrid(g);
    } catch (const DbError& e) {
        msg::error(e.message());
    }
    // The selection is restored by row index; for example, when row 4 of 5 is deleted, keep is 4
    // but only 4 rows remain, so the selection is not restored.
    if (keep >= 0 && keep < g.grid->rowCount()) g.grid->setCurrentCell(keep, 0);
    return true;
}

bool TFormSisPar::saveParams(bool combos) {
    QVariantMap values = binder_.changes();
    const QVariantMap flags = deptFlags_.changes();
    // Changes from both binders go into one map, so a single winsupport::saveParams call stores
    // them together.
    for (auto it = flags.cbegin(); it != flags.cend(); ++it) values.insert(it.key(), it.value());
    if (combos) {
        SisParCombos c;
        c.pluGonTipi = CmbOTOPLU->currentIndex();
        c.timeIntv = ComboBoxTime->currentIndex();
        c.otoResendTime = ComboBoxTerCTime->currentIndex();
        c.tarBarkTipi = ComboTarBarkTipi->currentIndex();
        c.cntPosCode = CmbCNTPosCode->currentIndex();
        c.wgtPosCode = CmbWGTPosCode->currentIndex();
        c.cntAclas = CmbCNTPLUPosCode->currentIndex();
        c.wgtAclas = CmbWGTPLUPosCode->currentIndex();
        const QVariantMap cv = c.columns();
        // Combo columns are inserted last and replace any entry with the same key.
        for (auto it = cv.cbegin(); it != cv.cend(); ++it) values.insert(it.key(), it.value());
    }
    // On failure the binders are not marked saved, so their changes are offered again at the next
    // save.
    if (!winsupport::saveParams(dm_, values)) return false;
    binder_.markSaved();
    deptFlags_.markSaved();
    return true;
}

TFormSisPar::GridPage* TFormSisPar::activeGrid() {
    // The tab index is read as a Page value; only the department and message tabs have a grid.
    switch (PageControl->currentIndex()) {
        case PageDepartman:
            return &dep_;
        case PageMesaj:
            return &mes_;
        default:
            return nullptr;
    }
}

// Example: with 3 rows and row 0 current, Sil and Sonraki are enabled and Önceki is not; on a
// non-grid page only Kaydet is enabled.
void TFormSisPar::setButtons() {
    GridPage* g = activeGrid();
    if (!g) {
        BtnKaydet->setEnabled(true);
        for (QPushButton* b : {BtnEkle, BtnSil, BtnOnceki, BtnSonraki}) b->setEnabled(false);
        return;
    }
    const int row = g->grid->currentRow();
    const int count = g->grid->rowCount();
    BtnKaydet->setEnabled(true);
    BtnEkle->setEnabled(true);
    BtnSil->setEnabled(count > 0);
    BtnOnceki->setEnabled(count > 0 && row > 0);
    BtnSonraki->setEnabled(count > 0 && row < count - 1);
}

// loading_ keeps the textChanged handler from writing the text straight back into column 3.
void TFormSisPar::showMessageText() {
    loading_ = true;
    const int row = GridMesaj->currentRow();
    const QTableWidgetItem* it = row >= 0 ? GridMesaj->item(row, 3) : nullptr;
    MemoMesaj->setPlainText(it ? it->text() : QString());
    MemoMesaj->setEnabled(row >= 0);
    loading_ = false;
}

void TFormSisPar::CheckOtoClick() {
    // Only the controls are disabled; their stored values stay as they are.
    ComboBoxTime->setEnabled(CheckOto->isChecked());
    ChkOtoGonder->setEnabled(CheckOto->isChecked());
    ComboBoxTerCTime->setEnabled(CheckOtoBalance->isChecked());
}

void TFormSisPar::PageControlChange() {
    setButtons();
}

void TFormSisPar::BtnKaydetClick() {
    // Nothing is stored unless typedtext::storable accepts the window.
    if (!typedtext::storable(this)) return;
    // On a grid page only that grid is stored; on any other page the parameters are stored with
    // the combo indexes.
    if (GridPage* g = activeGrid())
        saveGrid(*g);
    else
        saveParams(true);
    setButtons();
}

void TFormSisPar::BtnEkleClick() {
    GridPage* g = activeGrid();
    if (!g) return;
    const int row = g->grid->rowCount();
    // The blank items are created under loading_ so they do not go through itemChanged; the page
    // is marked dirty directly instead.
    loading_ = true;
    g->grid->insertRow(row);
    for (int c = 0; c < g->columns.size(); ++c) {
        auto* it = new QTableWidgetItem;
        if (g == &mes_ && c == 0) it->setData(Qt::EditRole, 2);  // a new message: type 2
        if (g == &mes_ && c == 2) it->setData(Qt::EditRole, 1);  // font 1
        g->grid->setItem(row, c, it);
    }
    loading_ = false;
    g->dirty = true;
    g->grid->setCurrentCell(row, 0);
    g->grid->setFocus();
    setButtons();
}

void TFormSisPar::BtnSilClick() {
    GridPage* g = activeGrid();
    if (!g) return;
    const int row = g->grid->currentRow();
    if (row < 0) return;
    // Only an Ok answer goes on to delete.
    if (msg::show(QStringLiteral("Kayıdı silmek istediğinizden emin misiniz ?"),
                  msg::Kind::Question, msg::Buttons::OkCancel) != msg::Answer::Ok)
        return;
    if (const QTableWidgetItem* it = g->grid->item(row, 0)) {
        const QVariantList key = it->data(Qt::UserRole).toList();
        // A row that was never stored has no key; it is simply removed from the grid.
        if (!key.isEmpty()) g->deleted << key;
    }
    loading_ = true;
    g->grid->removeRow(row);
    loading_ = false;
    // The deletion is stored at once, together with any other pending edits of the same grid.
    if (!saveGrid(*g)) {
        // Nothing was stored: show the table as it is.
        try {
            loadGrid(*g);
        } catch (const DbError& e) {
            msg::error(e.message());
        }
    }
    setButtons();
}

void TFormSisPar::BtnOncekiClick() {
    GridPage* g = activeGrid();
    if (!g) return;
    const int row = g->grid->currentRow();
    // Pending edits are stored before moving; when storing fails the selection stays where it is.
    if (g->dirty && !saveGrid(*g)) return;
    if (row > 0) g->grid->setCurrentCell(row - 1, 0);
    setButtons();
}

void TFormSisPar::BtnSonrakiClick() {
    GridPage* g = activeGrid();
    if (!g) return;
    const int row = g->grid->currentRow();
    if (g->dirty && !saveGrid(*g)) return;
    if (row < g->grid->rowCount() - 1) g->grid->setCurrentCell(row + 1, 0);
    setButtons();
}

void TFormSisPar::BtnCikisClick() {
    reject();  // nothing unsaved reached the tables
}
