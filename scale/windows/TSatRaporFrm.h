#pragma once

#include <QDialog>

#include "scale/SalesReport.h"

class QDateEdit;
class QPushButton;
class QTreeWidget;
class TKoraDM;

// "Satış raporu": the sales totals of a range of days, grouped by day with sums; to a workbook
// "KoraRpr.xlsx" in the home folder, or to the printer through its preview.
class TSatRaporFrm : public QDialog {
    Q_OBJECT
public:
    TSatRaporFrm(TKoraDM& dm, const QString& homeFolder, QWidget* parent = nullptr);

    QDateEdit* EdtDate1 = nullptr;
    QDateEdit* EdtDate2 = nullptr;
    QTreeWidget* RepGrid = nullptr;
    const salesreport::Report& shown() const { return report_; }

    void BtnRaporClick();
    void BtnExcelClick();
    void BtnYazClick();

private:
    void FormCreate();
    void fillGrid();

    TKoraDM& dm_;
    QString home_;
    salesreport::Report report_;
};
