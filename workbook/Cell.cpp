/*
 * Converts between 0-based row and column numbers and "A1"-style cell references.
 */
#include "workbook/Cell.h"

namespace workbook {

QString cellRef(int row, int col) {
    QString letters;
    // Bijective base 26: col 27 gives n = 28, which yields 'B' and then 'A', so (0, 27) becomes
    // "AB1".
    for (int n = col + 1; n > 0; n = (n - 1) / 26) letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters + QString::number(row + 1);
}

bool parseCellRef(const QString& ref, int* row, int* col) {
    int i = 0;
    int c = 0;
    while (i < ref.size() && ref[i].isLetter()) {
        const QChar ch = ref[i].toUpper();
        if (ch < u'A' || ch > u'Z') return false;
        c = c * 26 + (ch.unicode() - u'A' + 1);
        ++i;
    }
    // Letters and digits are both required. "AB12" gives row 11, col 27, and non-ASCII letters
    // fail the range check.
    if (i == 0 || i == ref.size()) return false;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    if (!ok || r < 1) return false;
    *row = r - 1;
    *col = c - 1;
    return true;
}

}  // namespace workbook
