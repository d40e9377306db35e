/*
 * Reads NETWORK.DEF into a table of scale entries indexed by record number. Each line is
 * uppercased and checked for all required markers, and its fields are cut at fixed widths after
 * those markers. Lines that cannot become a usable entry go to the caller's unserved list in their
 * original spelling.
 */
#include "seriallink/NetworkDef.h"

#include <QFile>

#include "data/Cp1254.h"
#include "seriallink/FolderFiles.h"
#include "seriallink/TextNumbers.h"

namespace {

// The `width` characters that follow `marker`, or an empty text when the marker is absent.
QString after(const QString& line, const QString& marker, int width) {
    const int at = line.indexOf(marker);
    if (at < 0) return QString();
    // Near the end of the line, fewer than width characters may come back.
    return line.mid(at + marker.size(), width);
}

}  // namespace

ScaleTable NetworkDef::parse(const QByteArray& bytes, QStringList* unserved) {
    ScaleTable table{};
    auto leaveOut = [unserved](const QString& line) {
        if (unserved && !line.trimmed().isEmpty()) unserved->append(line.trimmed());
    };
    const QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r')) raw.chop(1);
        // Uppercasing lets markers and type names match in any case; the description is stored
        // uppercased as well.
        const QString line = cp1254::decode(raw).toUpper();
        static const char* const kMarkers[] = {
            "TYPE:", "#", "ASYNPORT:", "SETTINGS:", "ATTACHEDDEP:", "MACHINE:"};
        bool all = true;
        for (const char* m : kMarkers) all = all && line.contains(QLatin1String(m));
        if (!all) {
            leaveOut(cp1254::decode(raw));
            continue;
        }

        const long long number = textnum::whole(textnum::val(after(line, QStringLiteral("#"), 2)));
        const QString type = after(line, QStringLiteral("TYPE:["), 5);
        const long long port =
            textnum::whole(textnum::val(after(line, QStringLiteral("ASYNPORT:["), 2)));
        // These bounds keep the slot index number-1 between 0 and 15.
        if (number < 1 || number > 16 || port < 1 || port > kMaxPort) {
            leaveOut(cp1254::decode(raw));
            continue;
        }

        ScaleEntry e;
        e.kind = type == QLatin1String("AC/BC")   ? ScaleEntry::AcBc3000
                 : type == QLatin1String("ASTRA") ? ScaleEntry::Astra
                                                  : ScaleEntry::Empty;
        e.port = static_cast<int>(port);
        QString settings = after(line, QStringLiteral("SETTINGS:["), 11);
        while (settings.endsWith(QLatin1Char(' '))) settings.chop(1);
        e.settings = settings;
        e.department = static_cast<int>(
            textnum::whole(textnum::val(after(line, QStringLiteral("ATTACHEDDEP:["), 4))));
        e.machine = static_cast<int>(
            textnum::whole(textnum::val(after(line, QStringLiteral("MACHINE:["), 2))));
        // DESC is not among the required markers, so a line without it gets an empty description.
        e.description = after(line, QStringLiteral("DESC:["), 30);
        // A record of unknown type is still stored in its slot, as Empty, and when two lines share
        // a number the later one overwrites the earlier.
        if (e.kind == ScaleEntry::Empty) leaveOut(cp1254::decode(raw));
        table[static_cast<size_t>(number - 1)] = e;
    }
    return table;
}

bool NetworkDef::ReadNetworkDef(const QString& folder, ScaleTable& table, QStringList* unserved) {
    QFile f(FolderFiles::find(folder, QStringLiteral("NETWORK.DEF")));
    if (!f.open(QIODevice::ReadOnly)) return false;
    table = parse(f.readAll(), unserved);
    return f.error() == QFileDevice::NoError;
}
