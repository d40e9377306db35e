#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include "import/ImportSettings.h"

// What an article line gives a PLU row, before the row's own state (counted or not, sales
// messages) is known. Decimals are ten-thousandths.
struct ImportArticle {
    int dept = 0;
    QString itemKod;       // field 2
    qint64 price = 0;      // field 3, price rule and new-lira rule
    qint64 fixWeight = 0;  // field 6
    int ishidaKind = 0;    // field 7
    int berkelKind = 1;    // field 8, at least 1
    QString name;          // field 9
    QString text2;         // field 10
    QString text3;         // field 11
    int tarihTipi = 4;
    qint64 shelfLife = 0;      // field 12 or RAF_OMRU
    qint64 tare = 0;           // field 13 or DARA
    int posFlag = 0;           // field 15 or XTPOSFLAG
    bool countedLine = false;  // the sale type makes the PLU counted
    bool codeRead = false;     // field 16 could be read
    qint64 posBarkod = 0;      // field 16
    QString codeText;          // field 16 as read, for the error when it is needed
};

// One line of the host file: cuts its fields by the layout and reads them by the value rules.
// Readers throw ImportError naming the field and its text.
class ImportLine {
public:
    ImportLine(const ImportSettings& settings, QByteArray raw);

    // Field n (1-16) of the line as read, or of the converted line after convert().
    QString field(int n) const;
    // The MS-DOS to Windows conversion (when ASCII_CONV asks for it); later fields come from the
    // converted line.
    void convert();

    qint32 whole(int n) const;  // number rule
    // Field 3 by the price rule, without the new-lira rule; a negative price stops the run.
    qint64 priceOnly() const;
    // A text field that goes into a column (2, 9, 10, 11). Bytes the Windows Turkish page has
    // no letter for, or a UTF-8 encoded letter, stop the run: the database would refuse the
    // first and keep the second garbled.
    QString text(int n) const;
    // Field 2, the item code: digits only (empty is none); a letter stops the run, as the
    // scales carry the code as digits.
    QString itemCode() const;
    // Field 14 makes the line a deletion only when it reads as the number 0; blank is no cancel.
    bool cancels() const;
    // Department rule; `translate` maps a code through DEPBAGLA (DEP_KULLAN 2).
    template <typename Translate>
    int department(Translate translate) const {
        if (s_.depKullan == 1) return s_.depSabit;
        const qint32 d = whole(4);
        return s_.depKullan == 2 ? translate(d) : d;
    }
    // Field 5 (sale type) against the flags: whether the line is taken, and whether its PLU is
    // counted.
    bool accepted(const QString& saleType) const;
    bool counted(const QString& saleType) const;
    // Everything the row takes from the line: weighing mode, price, texts, dates.
    ImportArticle article(int dept, const QString& saleType) const;

    // Field cutting: start 1-based (0 or less counts as 1), length 0 or less gives an empty
    // field, a field past the end is cut there; bytes up to blank are trimmed at both ends.
    static QByteArray cut(const QByteArray& line, int start, int length);

private:
    const ImportSettings& s_;
    QByteArray line_;
};
