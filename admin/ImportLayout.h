#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The layout editor of the import settings window without its widgets: the preview's lines, the
// stretch a start/length pair cuts from a line, the ruler and the position readout.
namespace importlayout {

// The 130-character ruler: digits 1-9 and, at every tenth position, the tens digit.
QString ruler();

// The lines of a host file in Windows-1254, without their line ends. False, with a message
// naming the file, when it cannot be read; `lines` is then empty.
bool loadLines(const QString& path, QStringList* lines, QString* error);

// The stretch of `line` from the 1-based `start` (0 counts as 1) of `length` characters, not
// trimmed, cut at the line's end; empty for a length of 0 or less.
QString fieldText(const QString& line, int start, int length);

// Start and length edits take no negative value.
inline int notNegative(int v) {
    return v < 0 ? 0 : v;
}

struct Readout {
    int start = 0;   // LblStart
    int length = 0;  // LblLen
};
// caret: the position in characters from the start of the text; selected: characters marked.
// The line width is the first line's length plus its two line-end characters.
Readout readout(const QStringList& lines, int caret, int selected);
// The caret position within the preview's text as the readout counts it: each line end counts
// as two characters, as in the host file.
int caretInFile(const QStringList& lines, int line, int column);

// One start/length pair of the layout as the window shows it.
struct LayoutField {
    int field = 0;  // 1-16
    QString caption;
    int start = 0;
    int length = 0;
    bool used = true;  // false: its value is fixed ("Sabit"), the file's stretch is not read
};
// What keeps a layout from being saved, naming the field, or empty: with the PLU number taken
// from the file (pluFromFile), a PLU number field of length 0; two used fields that share a
// character; a used field that starts beyond the longest line of `lines` (when there are any).
QString layoutProblem(const QList<LayoutField>& fields, bool pluFromFile, const QStringList& lines);

}  // namespace importlayout
