#include "admin/ImportLayout.h"

#include <QFile>
#include <QFileInfo>

#include "data/Cp1254.h"

namespace importlayout {

QString ruler() {
    QString r;
    for (int pos = 1; pos <= 130; ++pos)
        r += QChar('0' + (pos % 10 == 0 ? (pos / 10) % 10 : pos % 10));
    return r;
}

bool loadLines(const QString& path, QStringList* lines, QString* error) {
    lines->clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Import dosyası okunamadı: %1 (%2)")
                         .arg(QFileInfo(path).absoluteFilePath(), f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = QStringLiteral("Import dosyası okunamadı: %1 (%2)")
                         .arg(QFileInfo(path).absoluteFilePath(), f.errorString());
        return false;
    }
    QString text = cp1254::decode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    *lines = text.split(QLatin1Char('\n'));
    if (!lines->isEmpty() && lines->last().isEmpty()) lines->removeLast();
    return true;
}

QString fieldText(const QString& line, int start, int length) {
    if (length <= 0) return QString();
    const int from = (start < 1 ? 1 : start) - 1;
    if (from >= line.size()) return QString();
    return line.mid(from, length);
}

Readout readout(const QStringList& lines, int caret, int selected) {
    const int w = lines.isEmpty() ? 1000 : lines.first().size() + 2;
    return {caret % w + 1, selected};
}

int caretInFile(const QStringList& lines, int line, int column) {
    int pos = 0;
    for (int i = 0; i < line && i < lines.size(); ++i) pos += lines[i].size() + 2;
    return pos + column;
}

}  // namespace importlayout
