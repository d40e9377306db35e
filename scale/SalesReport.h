#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include "ui/ReportLayout.h"
#include "workbook/WorkbookWriter.h"

class TKoraDM;

// The sales totals stored in TRANSTABLE for a range of days, grouped by day with sums, and their
// outputs: the workbook and the printed report.
namespace salesreport {

struct Line {
    QDate day;
    int depKodu = 0;
    int makNum = 0;
    QString pluKodu;
    QString info;
    double weight = 0;
    double quantity = 0;
    double price = 0;
};

struct Sums {
    double weight = 0;
    double quantity = 0;
    double price = 0;
};

struct Day {
    QDate day;
    QVector<Line> lines;
    Sums sums;
};

struct Report {
    QDate start;
    QDate end;
    QVector<Day> days;
    Sums total;
};

// "Başlangıç tarihi, bitiş tarihinden küçük olmalıdır ! " when end is before start, else empty.
QString checkDates(const QDate& start, const QDate& end);

// The rows whose TRNDATE falls on a day from start to end (dates compared as dates), days
// ascending, PLU codes ascending within a day (numerically when both are numbers). Throws DbError.
Report query(TKoraDM& dm, const QDate& start, const QDate& end);

// The grid's texts: ",0.000", ",0" and ",0.00 YTL" with Turkish separators.
QString weightText(double v);
QString quantityText(double v);
QString priceText(double v);
QString dayCaption(const QDate& d);  // "Tarih : 13.12.2026"

// Column captions of the grid, in order (Tarih is the grouping column and not among them).
QStringList columnCaptions();

workbook::Sheet workbookSheet(const Report& r);
report::Document printDocument(const Report& r, const QDate& printed);

}  // namespace salesreport
