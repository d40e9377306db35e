/*
 * Supplies the widget-free parts of the import layout editor. loadLines decodes a host file from
 * Windows-1254 into lines, and fieldText cuts a start/length stretch from one line. ruler and
 * readout give the column guide and the caret position, and layoutProblem checks a set of
 * start/length fields before saving. Positions are 1-based, and a start below 1 counts as 1.
 * readout and caretInFile both count each line end as two characters, so they agree with each
 * other.
 */
#include "admin/ImportLayout.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "data/Cp1254.h"

namespace importlayout {

// Position 7 gives '7', 10 gives '1', 20 gives '2', 100 gives '0' and 130 gives '3'.
QString ruler() {
    QString r;
    for (int pos = 1; pos <= 130; ++pos)
        r += QChar('0' + (pos % 10 == 0 ? (pos / 10) % 10 : pos % 10));
    return r;
}

bool loadLines(const QString& path, QStringList* lines, QString* error) {
    // Cleared first, so `lines` is empty on every failure path.
    lines->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Import dosyası okunamadı: %1 (%2)")
                         .arg(QFileInfo(path).absoluteFilePath(), f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    // A read can fail after a successful open; that also fails the load.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Import dosyası okunamadı: %1 (%2)")
                         .arg(QFileInfo(path).absoluteFilePath(), f.errorString());
        return false;
    }
    QString text = cp1254::decode(bytes);
    // Windows line ends are replaced first and lone carriage returns after, so "a\r\nb\rc" becomes
    // three lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    *lines = text.split(QLatin1Char('\n'));
    // A file that ends with a line end leaves one empty last element after split; dropping it
    // keeps the count equal to the file's lines. Only one element is dropped.
    if (!lines->isEmpty() && lines->last().isEmpty()) lines->removeLast();
    return true;
}

QString fieldText(const QString& line, int start, int length) {
    if (length <= 0) return QString();
    // Start 0 and start 1 both begin at index 0. Start 5 with length 3 on "ABCDEFGH" gives "EFG".
    // A start past the end gives empty, and mid cuts a length that runs past the end.
    const int from = (start < 1 ? 1 : start) - 1;
    if (from >= line.size()) return QString();
    return line.mid(from, length);
}

Readout readout(const QStringList& lines, int caret, int selected) {
    // Every line is taken as wide as the first, or 1000 when there are no lines. For example, a
    // first line of 30 characters gives width 32, and caret 70 gives 70 % 32 + 1 = 7.
    const int w = lines.isEmpty() ? 1000 : lines.first().size() + 2;
    return {caret % w + 1, selected};
}

int caretInFile(const QStringList& lines, int line, int column) {
    int pos = 0;
    for (int i = 0; i < line && i < lines.size(); ++i) pos += lines[i].size() + 2;
    return pos + column;
}

QString layoutProblem(const QList<LayoutField>& fields, bool pluFromFile,
                      const QStringList& lines) {
    auto name = [](const LayoutField& f) {
        return QString(f.caption).remove(QLatin1Char('&')).remove(QLatin1Char(':')).trimmed();
    };
    // This check ignores `used` and runs before the others, so its message comes first.
    for (const LayoutField& f : fields)
        if (f.field == 1 && pluFromFile && f.length <= 0)
            return QStringLiteral(
                       "%1 alanının uzunluğu 0 olamaz: PLU numaraları dosyadan alınıyor !\r"
                       "Kayıt edilmedi.")
                .arg(name(f));
    int longest = 0;
    for (const QString& l : lines) longest = std::max(longest, static_cast<int>(l.size()));
    for (const LayoutField& f : fields) {
        // Skipped when there are no lines; unused or zero-length fields never fail it.
        if (!f.used || f.length <= 0 || lines.isEmpty()) continue;
        const int start = f.start < 1 ? 1 : f.start;
        if (start > longest)
            return QStringLiteral(
                       "%1 alanı %2. karakterden başlıyor, dosyanın en uzun satırı %3 karakter !\r"
                       "Kayıt edilmedi.")
                .arg(name(f))
                .arg(start)
                .arg(longest);
    }
    for (int i = 0; i < fields.size(); ++i) {
        const LayoutField& a = fields[i];
        if (!a.used || a.length <= 0) continue;
        const int a0 = a.start < 1 ? 1 : a.start, a1 = a0 + a.length - 1;
        for (int j = i + 1; j < fields.size(); ++j) {
            const LayoutField& b = fields[j];
            if (!b.used || b.length <= 0) continue;
            const int b0 = b.start < 1 ? 1 : b.start, b1 = b0 + b.length - 1;
            // Closed ranges overlap when each starts no later than the other ends. For example,
            // 1-5 and 5-8 share position 5, while 1-5 and 6-8 pass. Only the first overlapping
            // pair found is reported.
            if (a0 <= b1 && b0 <= a1)
                return QStringLiteral(
                           "%1 alanı (%2-%3) ile %4 alanı (%5-%6) üst üste biniyor !\r"
                           "Kayıt edilmedi.")
                    .arg(name(a))
                    .arg(a0)
                    .arg(a1)
                    .arg(name(b))
                    .arg(b0)
                    .arg(b1);
        }
    }
    return QString();
}

}  // namespace importlayout
