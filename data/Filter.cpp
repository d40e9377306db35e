/*
 * Parses a filter text into column, operator and value conditions joined by AND, and stops at the
 * first error with a Turkish message, keeping the conditions read before it. A small Lexer holds a
 * cursor into the text. parseFilter reads a column word, then either IS [NOT] NULL or an operator
 * with a quoted text or a number, and then expects either the end or AND.
 */
#include "data/Filter.h"

namespace {

// A cursor over the text; `s` refers to the caller's string, so the Lexer must not outlive it.
struct Lexer {
    const QString& s;
    int i = 0;
    void skipSpace() {
        while (i < s.size() && s[i].isSpace()) ++i;
    }
    bool atEnd() {
        skipSpace();
        return i >= s.size();
    }
    // Reads a run of letters, digits, '_' and '$', which is empty when the cursor stands on
    // anything else, such as an operator or a quote.
    QString word() {
        skipSpace();
        int start = i;
        while (i < s.size() && (s[i].isLetterOrNumber() || s[i] == '_' || s[i] == '$')) ++i;
        return s.mid(start, i - start);
    }
    // Matches a whole word, ignoring case, so "ISNULL" is not taken as "IS"; when it does not
    // match, the cursor goes back to where the word began.
    bool keyword(const char* kw) {
        skipSpace();
        int save = i;
        QString w = word();
        if (w.compare(QLatin1String(kw), Qt::CaseInsensitive) == 0) return true;
        i = save;
        return false;
    }
};

}  // namespace

ParsedFilter parseFilter(const QString& text, const QStringList& knownColumns) {
    ParsedFilter out;
    Lexer lx{text};
    // Empty or blank text yields no conditions and no error.
    if (lx.atEnd()) return out;
    while (true) {
        FilterCondition c;
        c.column = lx.word().toUpper();
        // The column is upper-cased before the lookup, so knownColumns only matches names written
        // in upper case; a trailing AND with nothing after it arrives here with an empty word.
        if (c.column.isEmpty() || !knownColumns.contains(c.column)) {
            out.error = QStringLiteral("Filtre hatalı: bilinmeyen alan '%1'").arg(c.column);
            return out;
        }
        lx.skipSpace();
        if (lx.keyword("IS")) {
            bool neg = lx.keyword("NOT");
            if (!lx.keyword("NULL")) {
                out.error = QStringLiteral("Filtre hatalı: NULL bekleniyor");
                return out;
            }
            c.op = neg ? QStringLiteral("IS NOT NULL") : QStringLiteral("IS NULL");
        } else {
            // Two-character operators are tried first, because for "PRICE<=5" the "<" entry would
            // otherwise match and leave "=5" as an unreadable value.
            static const char* ops[] = {"<>", "<=", ">=", "=", "<", ">"};
            for (const char* op : ops) {
                QLatin1String o(op);
                if (text.mid(lx.i, o.size()) == o) {
                    c.op = o;
                    lx.i += o.size();
                    break;
                }
            }
            if (c.op.isEmpty()) {
                out.error = QStringLiteral("Filtre hatalı: karşılaştırma bekleniyor");
                return out;
            }
            lx.skipSpace();
            // Inside quotes a doubled quote stands for one quote: 'A''B' gives A'B.
            if (lx.i < text.size() && text[lx.i] == '\'') {
                QString v;
                ++lx.i;
                bool closed = false;
                while (lx.i < text.size()) {
                    if (text[lx.i] == '\'') {
                        if (lx.i + 1 < text.size() && text[lx.i + 1] == '\'') {
                            v += '\'';
                            lx.i += 2;
                            continue;
                        }
                        ++lx.i;
                        closed = true;
                        break;
                    }
                    v += text[lx.i++];
                }
                if (!closed) {
                    out.error = QStringLiteral("Filtre hatalı: kapanmayan tırnak");
                    return out;
                }
                c.value = v;
            } else {
                // A number is an optional sign followed by digits and dots. "12.5" becomes a
                // double and "12" a 64-bit integer. An empty or sign-only text, as with an
                // unquoted word such as abc, fails to read.
                int start = lx.i;
                if (lx.i < text.size() && (text[lx.i] == '-' || text[lx.i] == '+')) ++lx.i;
                while (lx.i < text.size() && (text[lx.i].isDigit() || text[lx.i] == '.')) ++lx.i;
                QString num = text.mid(start, lx.i - start);
                bool ok = false;
                if (num.contains('.')) {
                    double d = num.toDouble(&ok);
                    c.value = d;
                } else {
                    qlonglong n = num.toLongLong(&ok);
                    c.value = n;
                }
                if (!ok) {
                    out.error = QStringLiteral("Filtre hatalı: değer okunamadı '%1'").arg(num);
                    return out;
                }
            }
        }
        out.conditions.push_back(c);
        if (lx.atEnd()) break;
        // Only AND joins conditions; any other word ends in an error.
        if (!lx.keyword("AND")) {
            out.error = QStringLiteral("Filtre hatalı: AND bekleniyor");
            return out;
        }
    }
    return out;
}
