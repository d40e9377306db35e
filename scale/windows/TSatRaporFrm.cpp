/*
 * Shows a modal sales report for a range of days in a tree. Raporla checks the two dates, queries
 * the report into report_ and redraws the tree; Excel'e aktar writes report_ to KoraRpr.xlsx in
 * the home folder and opens it; Yazıcıya döküm shows a print preview of report_. The export and
 * print buttons use whatever report_ holds from the last successful query, which is the
 * default-constructed report until the first one.
 */
#include "scale/windows/TSatRaporFrm.h"

#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "data/DbError.h"
#include "ui/windows/DesktopOpen.h"
#include "ui/Messages.h"
#include "ui/windows/Printing.h"

TSatRaporFrm::TSatRaporFrm(TKoraDM& dm, const QString& homeFolder, QWidget* parent)
    : QDialog(parent), dm_(dm), home_(homeFolder) {
    setObjectName(QStringLiteral("TSatRaporFrm"));
    setWindowTitle(QStringLiteral("Satış raporu"));
    setModal(true);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* dates = new QFormLayout;
    EdtDate1 = new QDateEdit(this);
    EdtDate1->setObjectName(QStringLiteral("EdtDate1"));
    EdtDate2 = new QDateEdit(this);
    EdtDate2->setObjectName(QStringLiteral("EdtDate2"));
    for (QDateEdit* e : {EdtDate1, EdtDate2}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    }
    dates->addRow(QStringLiteral("Rapor başlangıç tarihi :"), EdtDate1);
    dates->addRow(QStringLiteral("Rapor bitiş tarihi :"), EdtDate2);
    top->addLayout(dates);
    // With autoDefault off, a focused button does not become the dialog's default, so Enter does
    // not press it.
    auto button = [&](const char* name, const QString& text, void (TSatRaporFrm::*slot)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        top->addWidget(b);
    };
    button("BtnRapor", QStringLiteral("Raporla"), &TSatRaporFrm::BtnRaporClick);
    button("BtnExcel", QStringLiteral("Excel'e aktar"), &TSatRaporFrm::BtnExcelClick);
    button("BtnYaz", QStringLiteral("Yazıcıya döküm"), &TSatRaporFrm::BtnYazClick);
    main->addLayout(top);

    RepGrid = new QTreeWidget(this);
    RepGrid->setObjectName(QStringLiteral("RepGrid"));
    RepGrid->setHeaderLabels(salesreport::columnCaptions());
    RepGrid->setRootIsDecorated(true);
    RepGrid->setAlternatingRowColors(false);
    RepGrid->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    main->addWidget(RepGrid, 1);
    resize(900, 560);
    FormCreate();
}

// Both dates start at today, so a first report covers just today.
void TSatRaporFrm::FormCreate() {
    const QDate today = QDate::currentDate();
    EdtDate1->setDate(today);
    EdtDate2->setDate(today);
}

void TSatRaporFrm::BtnRaporClick() {
    // A non-empty text means the range is refused; it is shown as information and nothing is
    // queried.
    const QString bad = salesreport::checkDates(EdtDate1->date(), EdtDate2->date());
    if (!bad.isEmpty()) {
        msg::info(bad);
        return;
    }
    try {
        report_ = salesreport::query(dm_, EdtDate1->date(), EdtDate2->date());
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    fillGrid();
}

// Each day becomes a top-level item whose caption spans all columns, with its lines as children
// and a bold sums row last; the grand total follows as a final top-level item.
void TSatRaporFrm::fillGrid() {
    RepGrid->clear();
    // The sums row leaves the first four columns blank and fills weight, quantity and price, bold
    // across all seven columns.
    auto sumsItem = [](QTreeWidgetItem* parent, const salesreport::Sums& s) {
        auto* f =
            new QTreeWidgetItem(parent, QStringList{QString(), QString(), QString(), QString(),
                                                    salesreport::weightText(s.weight),
                                                    salesreport::quantityText(s.quantity),
                                                    salesreport::priceText(s.price)});
        QFont bold = f->font(0);
        bold.setBold(true);
        for (int c = 0; c < 7; ++c) f->setFont(c, bold);
        return f;
    };
    for (const auto& d : report_.days) {
        auto* g = new QTreeWidgetItem(RepGrid, QStringList{salesreport::dayCaption(d.day)});
        g->setFirstColumnSpanned(true);
        for (const auto& l : d.lines)
            new QTreeWidgetItem(
                g, QStringList{QString::number(l.depKodu), QString::number(l.makNum), l.pluKodu,
                               l.info, salesreport::weightText(l.weight),
                               salesreport::quantityText(l.quantity),
                               salesreport::priceText(l.price)});
        sumsItem(g, d.sums);
    }
    // The total is made without a parent and then added as a top-level item.
    QTreeWidgetItem* total = sumsItem(nullptr, report_.total);
    RepGrid->addTopLevelItem(total);
    // Every item with a parent, that is each line and each daily sums row, is right-aligned in its
    // numeric columns; column 3, the info text, stays left, and day captions and the total have no
    // parent.
    for (QTreeWidgetItemIterator it(RepGrid); *it; ++it)
        for (int c : {0, 1, 2, 4, 5, 6})
            if ((*it)->parent()) (*it)->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    // The total's text is only in columns 4 to 6, so only they are aligned.
    for (int c : {4, 5, 6}) total->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    RepGrid->expandAll();
}

void TSatRaporFrm::BtnExcelClick() {
    const QString path = QDir(home_).filePath(QStringLiteral("KoraRpr.xlsx"));
    QString error;
    // On failure the error text is filled in and shown, and the file is not opened.
    if (!workbook::writeNew(path, salesreport::workbookSheet(report_), &error)) {
        msg::error(error);
        return;
    }
    desk::open(path);
}

void TSatRaporFrm::BtnYazClick() {
    printing::preview(salesreport::printDocument(report_, QDate::currentDate()), this);
}
