/*
 * Writes the input files of the serial link program and reads its results file. NETWORK.DEF and
 * the branch, port and scale lists walk NETPARAM on a cursor of their own and keep the rows
 * listedForSerialLink keeps, so the lists name exactly the scales the file holds, in its record
 * order. The command file writers read PLUs from the shared IBPLU and presets from the shared
 * IBPreDefs, whose filter is switched off on every exit. Each writer creates its file anew and
 * returns false at the first failure.
 */
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <algorithm>

#include "comfiles/BerkelControlFiles.h"
#include "comfiles/ComFile.h"
#include "comfiles/CommandRecord.h"
#include "comfiles/OlvadoFiles.h"
#include "comfiles/PresenceTests.h"
#include "comfiles/TextRoutines.h"
#include "data/AppSettings.h"
#include "data/Cp1254.h"
#include "data/DataSet.h"
#include "data/MachineTypes.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "ui/Messages.h"

namespace {

// Scale position of an Astra editor key, 0 for keys that are not written.
int astraPosition(int i) {
    // Each row of editor keys maps onto a run of scale positions: key 5 is position 5, key 27 is
    // 18, key 53 is 36. Keys between the runs and from 62 up give 0.
    if (i >= 1 && i <= 9) return i;
    if (i >= 14 && i <= 21) return i - 5;
    if (i >= 27 && i <= 35) return i - 9;
    if (i >= 40 && i <= 48) return i - 13;
    if (i >= 53 && i <= 61) return i - 17;
    return 0;
}

// One APL record of the current PLU row. A null numeric column writes 0, otherwise its rounded
// value through the mask. The label field is 11 unless WEIGHT_MODE and the matching VARPARAM
// column are set; then it is that value plus 1, so 3 gives 4. The name is cleaned, raised, cut or
// padded to 23 and led by a space.
QString olvadoApl(const DataSet& p, const VarParam& par) {
    const auto mask = [&p](const char* m, const char* column) {
        const QString col = QLatin1String(column);
        return p.isNull(col) ? QStringLiteral("0") : MaskNum(QLatin1String(m), roundedInt(p, col));
    };
    const auto upperLine = [&p](const char* column) {
        return UpperAZ(p.asString(QLatin1String(column)) + QLatin1Char(' '));
    };
    const bool weighed = p.asInt(QStringLiteral("WEIGHT_MODE")) == 0;
    QString label = QStringLiteral("11");
    if (!p.isNull(QStringLiteral("WEIGHT_MODE"))) {
        const QString column =
            weighed ? QStringLiteral("ISHIDA_TARTILI") : QStringLiteral("ISHIDA_ADETLI");
        if (!par.isNull(column)) label = MaskNum(QStringLiteral("#0"), par.asInt(column) + 1);
    }
    return commandRecord({
        QStringLiteral("APL"),
        mask("##0", "DEPKODU"),
        mask("00000#", "PLUKODU"),
        QLatin1Char(' ') +
            UpperAZ(CleanText(p.asString(QStringLiteral("PLUISMI"))).leftJustified(23, u' ', true)),
        QLatin1Char(' ') + p.asString(QStringLiteral("ITEMKOD")),
        QStringLiteral("V"),
        mask("#####0", "FIXWEIGHT"),
        QStringLiteral("V"),
        mask("####0", "TARE"),
        p.isNull(QStringLiteral("SHELF_LIFE")) ? QStringLiteral("000") : shelfLife(p),
        p.isNull(QStringLiteral("PRICE"))
            ? QStringLiteral("0")
            : MaskNum(QStringLiteral("####0000.00"), p.asFloat(QStringLiteral("PRICE"))),
        weighed ? QStringLiteral("T") : QStringLiteral("A"),
        label,
        p.isNull(QStringLiteral("SALESMES1"))
            ? QStringLiteral("00")
            : QString::number(p.asInt(QStringLiteral("SALESMES1"))),
        upperLine("ARTICLETXT2"),
        upperLine("ARTICLETXT3"),
    });
}

// The program folder without its trailing separator, in the platform's own notation.
QString programFolder() {
    // Trailing separators are chopped, but one character is always kept, so a root folder of /
    // stays /.
    QString dir = QDir::toNativeSeparators(app::DBPath());
    while (dir.size() > 1 && (dir.endsWith(QLatin1Char('/')) || dir.endsWith(QLatin1Char('\\'))))
        dir.chop(1);
    return dir;
}

// The one filter of NETWORK.DEF and its lists: a machine row (MAKKODU > 0) of the serial link
// family in the given branch, department and port, each negative for all. A null MAKTIPI is never
// listed.
bool listedForSerialLink(const DataSet& ds, int branch, int department, int port = -1) {
    if (ds.isNull(QStringLiteral("MAKTIPI")) ||
        !machinetypes::isFamily(ds.asInt(QStringLiteral("MAKTIPI")),
                                machinetypes::Family::SerialLink))
        return false;
    if (branch >= 0 && ds.asInt(QStringLiteral("SUBENO")) != branch) return false;
    if (department >= 0 && ds.asInt(QStringLiteral("DEPKODU")) != department) return false;
    if (port >= 0 && ds.asInt(QStringLiteral("PORT")) != port) return false;
    return ds.asInt(QStringLiteral("MAKKODU")) > 0;
}

}  // namespace

// Distinct branches in walk order, sorted at the end.
QVector<int> SerialLinkBranches(TKoraDM& dm, int department) {
    QVector<int> out;
    const std::unique_ptr<DataSet> own = OwnNetParam(dm);
    DataSet& ds = *own;
    for (ds.first(); !ds.eof(); ds.next())
        if (listedForSerialLink(ds, -1, department) &&
            !out.contains(ds.asInt(QStringLiteral("SUBENO"))))
            out.push_back(ds.asInt(QStringLiteral("SUBENO")));
    std::sort(out.begin(), out.end());
    return out;
}

// The same walk, collecting distinct PORT values (0 for COM1).
QVector<int> SerialLinkPorts(TKoraDM& dm, int branch, int department) {
    QVector<int> out;
    const std::unique_ptr<DataSet> own = OwnNetParam(dm);
    DataSet& ds = *own;
    for (ds.first(); !ds.eof(); ds.next())
        if (listedForSerialLink(ds, branch, department) &&
            !out.contains(ds.asInt(QStringLiteral("PORT"))))
            out.push_back(ds.asInt(QStringLiteral("PORT")));
    std::sort(out.begin(), out.end());
    return out;
}

// Same walk and filter as CreNetworkDef_Olvado, so entry i of the result is record #i+1 of the
// NETWORK.DEF written with the same arguments.
QVector<SerialLinkScale> SerialLinkScales(TKoraDM& dm, int branch, int department, int port) {
    QVector<SerialLinkScale> out;
    const std::unique_ptr<DataSet> own = OwnNetParam(dm);
    DataSet& ds = *own;
    for (ds.first(); !ds.eof(); ds.next())
        if (listedForSerialLink(ds, branch, department, port))
            out.push_back({ds.asInt(QStringLiteral("SUBENO")), ds.asInt(QStringLiteral("DEPKODU")),
                           ds.asInt(QStringLiteral("GRUPKODU")),
                           ds.asInt(QStringLiteral("MAKKODU"))});
    return out;
}

// Lines read entry;status;rows;taken;reason. A missing or unreadable file gives an empty result.
// Lines with fewer than five fields (blank ones included) are skipped, trimming drops the CR of CR
// LF, a reason holding semicolons is joined back, and ok needs the status to be exactly "ok"; a
// field that is no number reads 0.
QVector<SerialLinkResult> ReadOlvadoResults(const QString& commsFolder) {
    QVector<SerialLinkResult> out;
    const QString path = findNoCase(commsFolder, QStringLiteral("Olvado.Results"));
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly)) return out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = cp1254::decode(raw).trimmed();
        const QStringList parts = line.split(QLatin1Char(';'));
        if (parts.size() < 5) continue;
        SerialLinkResult r;
        r.entry = parts[0].toInt();
        r.ok = parts[1] == QLatin1String("ok");
        r.rows = parts[2].toInt();
        r.taken = parts[3].toInt();
        r.reason = parts.mid(4).join(QLatin1Char(';'));
        out.push_back(r);
    }
    return out;
}

void RemoveOlvadoResults(const QString& commsFolder) {
    removeNoCase(commsFolder, QStringLiteral("Olvado.Results"));
}

bool CreNetworkDef_Olvado(const KoraContext& ctx, int branch, int department, int port) {
    const std::unique_ptr<DataSet> own = OwnNetParam(*ctx.KoraDM);
    DataSet& ds = *own;
    // Every scale listed must be one the serial link program serves: a scale it would skip
    // would leave its PLUs unsent while the run reports success.
    int listed = 0;
    // The first pass only checks, before the file is created, so a refused scale leaves an
    // existing NETWORK.DEF as it was. PORT is 0-based: PORT 4 is COM5, PORT 35 (COM36) is refused,
    // and so is the 17th listed scale.
    for (ds.first(); !ds.eof(); ds.next()) {
        if (!listedForSerialLink(ds, branch, department, port)) continue;
        ++listed;
        const int com = ds.asInt(QStringLiteral("PORT")) + 1;
        QString why;
        if (com < 1 || com > kOlvadoMaxPort)
            why = QStringLiteral("COM%1 seri portu kullanılamaz (COM1 - COM%2) !")
                      .arg(com)
                      .arg(kOlvadoMaxPort);
        else if (listed > kOlvadoMaxScales)
            why = QStringLiteral("bir seri hatta en çok %1 terazi tanımlanabilir !")
                      .arg(kOlvadoMaxScales);
        if (!why.isEmpty()) {
            // The message names the branch and description of the first refused scale.
            msg::error(ds.asString(QStringLiteral("SUBENO")) + QStringLiteral(".şube ") +
                       ds.asString(QStringLiteral("DESCRIPTION")) + QStringLiteral(" terazisi: ") +
                       why);
            return false;
        }
    }
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("NETWORK.DEF"), false)) return false;
    int k = 0;
    // Second pass over the same rows in the same order; k numbers the records from 1.
    for (ds.first(); !ds.eof() && TF.ok(); ds.next()) {
        if (!listedForSerialLink(ds, branch, department, port)) continue;

        QString desc = ds.asString(QStringLiteral("DESCRIPTION"));
        if (desc.isEmpty()) desc = QStringLiteral("Terazi");
        // Short descriptions are padded to 30 and longer ones kept whole; "] Div:[0000]" ends the
        // serial form of the description.
        desc = desc.leftJustified(30, u' ') + QStringLiteral("] Div:[0000]");
        const QString type =
            QString::fromUtf8(machinetypes::find(ds.asInt(QStringLiteral("MAKTIPI")))->serialName);
        // A two-digit COM number: PORT 4 writes 05.
        const QString port =
            QStringLiteral("%1").arg(ds.asInt(QStringLiteral("PORT")) + 1, 2, 10, QLatin1Char('0'));
        ++k;
        // Each record stands between two lines holding one space.
        TF.line(QStringLiteral(" "));
        TF.line(QStringLiteral("#") + QString::number(k) + QStringLiteral(" Type:[") + type +
                QStringLiteral("] AsynPort:[") + port + QStringLiteral("] Settings:[") +
                ds.asString(QStringLiteral("IP")) +
                QStringLiteral("    ] AttachedDep:[1] Machine:[") +
                QString::number(ds.asInt(QStringLiteral("MAKKODU"))) + QStringLiteral("] Desc:[") +
                desc + QStringLiteral(" DSwitch:[H]"));
        TF.line(QStringLiteral(" "));
    }
    return TF.close();
}

// Olvado.INI is written and closed in its own scope first; when that fails, Kora.CMD is not
// touched. DBASEPATH and TORVELPATH both take the program folder, and MX100PATH is fixed.
bool CrePluDef_Olvado(const KoraContext& ctx, int b, int d, bool c) {
    {
        ComFile TF;
        if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("Olvado.INI"), false)) return false;
        const QString folder = programFolder();
        TF.line(QStringLiteral("DBASEPATH=") + folder);
        TF.line(QStringLiteral("MX100PATH=C:\\MX100"));
        TF.line(QStringLiteral("TORVELPATH=") + folder);
        TF.line(QStringLiteral("EXPORTFILE=Olvado.Exp"));
        TF.line(QStringLiteral("DIV3000=1"));
        if (!TF.close()) return false;
    }
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("Kora.CMD"), false)) return false;
    VarParam par(ctx.KoraDM->IBTblParam);
    DataSet& p = ctx.KoraDM->IBPLU;
    for (p.first(); !p.eof(); p.next()) {
        // A price of 0 or less skips the PLU. d is 0-based against DEPKODU, so d = 0 keeps
        // department 1.
        if (!(p.asFloat(QStringLiteral("PRICE")) > 0)) continue;
        if (b >= 0 && p.asInt(QStringLiteral("SUBENO")) != b) continue;
        if (d >= 0 && p.asInt(QStringLiteral("DEPKODU")) != d + 1) continue;
        if (c && p.asInt(QStringLiteral("RECCHANGED")) != 1) continue;
        // A failed write ends the walk, and close then returns false. The shared IBPLU is left
        // past its last row.
        if (!TF.line(olvadoApl(p, par))) break;
    }
    return TF.close();
}

// Linear search from the first row; with no match it returns false and leaves the cursor past the
// last row.
bool FindPreset(DataSet& presets, int g, int m, int s, int k) {
    for (presets.first(); !presets.eof(); presets.next()) {
        if (presets.asInt(QStringLiteral("GRUPKODU")) == g &&
            presets.asInt(QStringLiteral("MAKKODU")) == m &&
            presets.asInt(QStringLiteral("KEYDEPSUBE")) == s &&
            presets.asInt(QStringLiteral("KEYNUM")) == k)
            return true;
    }
    return false;
}

namespace {

// Switches the data set's filter off when the writer ends, whatever way it ends.
struct FilterOff {
    DataSet& ds;
    // A throw from a destructor would end the program, so a failure to drop the filter is
    // swallowed.
    ~FilterOff() {
        try {
            ds.setFiltered(false);
        } catch (...) {
        }
    }
};

}  // namespace

// Sheets 0 to 14 are each filtered on their own; a sheet with rows writes all 176 of its keys.
bool CrePresetDef_AcBc(const KoraContext& ctx, int g, int m) {
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("KORA.CMD"), false)) return false;
    DataSet& ps = ctx.KoraDM->IBPreDefs;
    FilterOff off{ps};
    for (int s = 0; s <= 14 && TF.ok(); ++s) {
        ps.setFilter(QStringLiteral(" KEYDEPSUBE = %1 AND  GRUPKODU = %2 AND  MAKKODU = %3 ")
                         .arg(s)
                         .arg(g)
                         .arg(m));
        ps.setFiltered(true);
        ps.first();
        // A sheet whose first filtered row is missing or does not match writes nothing.
        if (ps.eof() || ps.asInt(QStringLiteral("KEYDEPSUBE")) != s ||
            ps.asInt(QStringLiteral("GRUPKODU")) != g || ps.asInt(QStringLiteral("MAKKODU")) != m)
            continue;
        // One walk of the sheet's rows finds every key (the first row of a key wins, as a search
        // from the first row would find it).
        QHash<int, QVariant> keys;
        for (ps.first(); !ps.eof(); ps.next()) {
            const int k = ps.asInt(QStringLiteral("KEYNUM"));
            if (!keys.contains(k)) keys.insert(k, ps.value(QStringLiteral("KEYCONT")));
        }
        // A key without a row writes function 0 and content 0. A key with a row writes 300 and its
        // KEYCONT as six digits, so 42 gives "PDU","m","s","k","300","000042","".
        for (int k = 1; k <= 176; ++k) {
            QString func = QStringLiteral("0"), cont = QStringLiteral("0");
            const auto key = keys.constFind(k);
            if (key != keys.constEnd()) {
                func = QStringLiteral("300");
                if (!key->isNull()) cont = MaskNum(QStringLiteral("00000#"), key->toLongLong());
            }
            // A failed write stops this sheet, and the outer loop then stops on TF.ok().
            if (!TF.line(
                    commandRecord({QStringLiteral("PDU"), QString::number(m), QString::number(s),
                                   QString::number(k), func, cont, QString()})))
                break;
        }
    }
    return TF.close();
}

bool CrePresetDef_Astra(const KoraContext& ctx, int g, int m) {
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("KORA.CMD"), false)) return false;
    DataSet& ps = ctx.KoraDM->IBPreDefs;
    // Other readers of PRESETDEFS walk it unfiltered, so the filter goes off at the end.
    FilterOff off{ps};
    ps.setFilter(QStringLiteral(" GRUPKODU = %1 AND  MAKKODU = %2 ").arg(g).arg(m));
    ps.setFiltered(true);
    // Each written editor key searches the filtered rows from the first, and the first row with
    // its KEYNUM wins. A key without a row still writes function 300 with all three contents 0.
    for (int i = 1; i <= 67 && TF.ok(); ++i) {
        const int pos = astraPosition(i);
        if (pos == 0) continue;
        QString func = QStringLiteral("300"), plu = QStringLiteral("0"), dep = QStringLiteral("0"),
                op = QStringLiteral("0");
        bool found = false;
        for (ps.first(); !ps.eof(); ps.next()) {
            if (ps.asInt(QStringLiteral("GRUPKODU")) == g &&
                ps.asInt(QStringLiteral("MAKKODU")) == m &&
                ps.asInt(QStringLiteral("KEYNUM")) == i) {
                found = true;
                break;
            }
        }
        if (found) {
            // The content goes to one of three fields by function: 300 fills the six-digit PLU
            // field, 301 the next, and 302 the last as two digits, so KEYCONT 5 under 302 writes
            // 05. Other functions write only their number.
            const int f = ps.asInt(QStringLiteral("KEYFUNC"));
            const qint64 content = ps.asLargeInt(QStringLiteral("KEYCONT"));
            func = MaskNum(QStringLiteral("##0"), f);
            if (f == 300) plu = MaskNum(QStringLiteral("00000#"), content);
            if (f == 301) dep = MaskNum(QStringLiteral("#"), content);
            if (f == 302) op = MaskNum(QStringLiteral("0#"), content);
        }
        TF.line(commandRecord({QStringLiteral("PDU"), MaskNum(QStringLiteral("#0"), m),
                               QStringLiteral("10"), MaskNum(QStringLiteral("##0"), pos), func,
                               QStringLiteral("2"), plu, dep, op}));
    }
    return TF.close();
}

bool CreTotalsDef(const KoraContext& ctx) {
    // Created anew, so no earlier command record stays in the file.
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("KORA.CMD"), false)) return false;
    TF.line(commandRecord({QStringLiteral("GETTOTALS"), QStringLiteral("PLU")}));
    return TF.close();
}
