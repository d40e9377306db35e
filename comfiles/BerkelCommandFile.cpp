/*
 * Writes the KORA.CMD command file. CrePluDef_Berkel opens it without append and writes one APL
 * record for each selected row of IBPLU. CreDelDef_Berkel appends one SPD record for each row of
 * IBTblDel and keeps those rows' SUBENO and PLUNO, and RemoveDelDef_Berkel later deletes exactly
 * the rows it kept. berkelApl turns the current IBPLU row into APL fields through commandRecord,
 * with a fixed fallback for each null column it masks.
 */
#include <QStringList>

#include "comfiles/BerkelCommandFile.h"
#include "comfiles/BerkelControlFiles.h"
#include "comfiles/CommandRecord.h"
#include "comfiles/TextRoutines.h"
#include "data/DataSet.h"
#include "data/TKoraDM.h"

namespace {

// The font character followed by a name line: '0' + the font number.
QString fontChar(const DataSet& ds, const char* fontColumn) {
    // Font 2 gives the character '2'.
    return QChar(static_cast<char16_t>(u'0' + ds.asInt(QLatin1String(fontColumn))));
}

// A further name line: font character, text and one space in upper case; the font character
// alone when the text is null.
QString textLine(const DataSet& ds, const char* fontColumn, const char* textColumn) {
    const QString col = QLatin1String(textColumn);
    if (ds.isNull(col)) return fontChar(ds, fontColumn);
    // The space is appended before UpperAZ, so it is part of the converted text.
    return fontChar(ds, fontColumn) + UpperAZ(ds.asString(col) + QLatin1Char(' '));
}

QString berkelApl(const DataSet& p) {
    const auto mask = [&p](const char* m, const char* column, const char* whenNull) {
        const QString col = QLatin1String(column);
        // A null column gives the fixed fallback text; any other value is rounded to an int and
        // formatted through the mask.
        return p.isNull(col) ? QString(QLatin1String(whenNull))
                             : MaskNum(QLatin1String(m), roundedInt(p, col));
    };
    const QString name = p.isNull(QStringLiteral("PLUISMI"))
                             ? fontChar(p, "ARTICLEFNT1")
                             : fontChar(p, "ARTICLEFNT1") +
                                   UpperAZ(CleanText(p.asString(QStringLiteral("PLUISMI"))));
    return commandRecord({
        QStringLiteral("APL"),
        mask("##0", "DEPKODU", "0"),
        mask("00000#", "PLUKODU", "0"),
        p.asString(QStringLiteral("ITEMKOD")),
        QStringLiteral("V"),
        mask("#####0", "FIXWEIGHT", "0"),
        QStringLiteral("R"),
        mask("###00", "TARE", "00"),
        QStringLiteral("0"),
        p.isNull(QStringLiteral("SHELF_LIFE")) ? QStringLiteral("000") : shelfLife(p),
        mask("#######0", "PRICE", "0"),
        p.asInt(QStringLiteral("WEIGHT_MODE")) != 0 ? QStringLiteral("A") : QStringLiteral("T"),
        mask("#0", "BERKEL_KIND", "0"),
        mask("#0", "LABELFORMAT", "1"),
        name,
        textLine(p, "ARTICLEFNT2", "ARTICLETXT2"),
        textLine(p, "ARTICLEFNT3", "ARTICLETXT3"),
        mask("00", "SALESMES1", "00"),
        mask("00", "SALESMES2", "00"),
    });
}

}  // namespace

bool CrePluDef_Berkel(const KoraContext& ctx, int department, bool changedOnly) {
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("KORA.CMD"), false)) return false;
    DataSet& p = ctx.KoraDM->IBPLU;
    for (p.first(); !p.eof(); p.next()) {
        if (department > 0 && p.asInt(QStringLiteral("DEPKODU")) != department) continue;
        if (changedOnly && p.asInt(QStringLiteral("RECCHANGED")) != 1) continue;
        // A failed line stops the loop, and the result of close then decides the return.
        if (!TF.line(berkelApl(p))) break;
    }
    return TF.close();
}

bool CreDelDef_Berkel(const KoraContext& ctx, BerkelDeletions& written, int /*department*/) {
    // Cleared first, so a failed open or close leaves written empty.
    written.keys.clear();
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("KORA.CMD"), true)) return false;
    DataSet& del = ctx.KoraDM->IBTblDel;
    // The key editors use this data set as a scratch record they never post: drop such a row.
    del.cancel();
    for (del.first(); !del.eof(); del.next()) {
        // DEPKOD and PLUNO go out as text, in the order of the department and PLU number fields of
        // the #SPD block in INPUT.TPL.
        if (!TF.line(commandRecord({QStringLiteral("SPD"), del.asString(QStringLiteral("DEPKOD")),
                                    del.asString(QStringLiteral("PLUNO"))})))
            break;
    }
    // The keys are gathered only after the file has closed well, in a second pass over the same
    // rows.
    if (!TF.close()) return false;
    // The rows written, to be removed once the comms program started.
    for (del.first(); !del.eof(); del.next())
        written.keys.push_back(
            {del.value(QStringLiteral("SUBENO")), del.value(QStringLiteral("PLUNO"))});
    return true;
}

void RemoveDelDef_Berkel(TKoraDM& dm, const BerkelDeletions& written) {
    DataSet& del = dm.IBTblDel;
    for (const QVariantList& row : written.keys) {
        // A row that can no longer be found by its SUBENO and PLUNO is skipped.
        if (del.locate({"SUBENO", "PLUNO"}, row)) del.remove();
    }
    // Leaves the data set on its first row.
    del.first();
}
