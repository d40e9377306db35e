/*
 * Fills an ImportSettings from one VARPARAM row in a single pass. Thresholds and null rules are
 * applied here, so the import code sees only plain ints, bools and texts.
 */
#include "import/ImportSettings.h"

#include "data/VarParam.h"

namespace {
QString intText(const VarParam& p, const QString& column) {
    // A null flag column becomes empty text rather than a number, and the sale type tests compare
    // against that text.
    return p.isNull(column) ? QString() : QString::number(p.asInt(column));
}
}  // namespace

ImportSettings ImportSettings::read(const VarParam& p) {
    ImportSettings s;
    for (int i = 0; i < 16; ++i) {
        // The column suffix is two digits with a leading zero: i 0 gives START01 and STOP01, i 15
        // gives START16.
        const QString n = QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        s.start[i] = p.asInt(QStringLiteral("START") + n);
        s.stop[i] = p.asInt(QStringLiteral("STOP") + n);
    }
    s.multiFile = p.flag(QStringLiteral("MULTIFILEMODE"));
    s.asciiConv = p.asInt(QStringLiteral("ASCII_CONV")) > 0;
    s.pluRefresh = p.asInt(QStringLiteral("PLU_REFRESH"));
    s.pluAutoFromFile = p.asInt(QStringLiteral("PLU_AUTO")) == 1;
    s.div100 = p.asInt(QStringLiteral("DIV100"));
    // Null is tested before reading, so WORKYTL is on only when the column holds exactly 1.
    s.workYtl = !p.isNull(QStringLiteral("WORKYTL")) && p.asInt(QStringLiteral("WORKYTL")) == 1;
    s.depKullan = p.asInt(QStringLiteral("DEP_KULLAN"));
    s.depSabit = p.asInt(QStringLiteral("DEP_SABIT"));
    s.tartiFlag = intText(p, QStringLiteral("TARTI_FLAG"));
    s.adetFlag = intText(p, QStringLiteral("ADET_FLAG"));
    s.adetFlagStr = p.asString(QStringLiteral("ADETFLAGSTR"));
    s.rafOmruSabit = p.asInt(QStringLiteral("RAF_OMRU_SABIT")) > 0;
    s.rafOmru = p.asInt(QStringLiteral("RAF_OMRU"));
    s.daraSabit = p.asInt(QStringLiteral("DARA_SABIT")) > 0;
    s.dara = p.asFloat(QStringLiteral("DARA"));
    s.posFlagSabit = p.asInt(QStringLiteral("XTPOSFLAGSBT")) > 0;
    s.posFlag = p.asInt(QStringLiteral("XTPOSFLAG"));
    s.mesaj1 = p.asInt(QStringLiteral("MESAJ1"));
    s.mesaj2 = p.asInt(QStringLiteral("MESAJ2"));
    // 3 is the value taken when PLUNAMEFONT is null, the same as the struct's default.
    s.pluNameFont = p.asInt(QStringLiteral("PLUNAMEFONT"), 3);
    s.tarBarkTipi = p.asInt(QStringLiteral("XTTARBARKTIPI"));
    s.cntPosCode = p.asInt(QStringLiteral("XTCNTPOSCODE"));
    s.wgtPosCode = p.asInt(QStringLiteral("XTWGTPOSCODE"));
    s.futInt1 = p.asInt(QStringLiteral("FUT_INT1"));
    s.futInt2 = p.asInt(QStringLiteral("FUT_INT2"));
    s.importDosya = p.asString(QStringLiteral("IMPORTDOSYA"));
    return s;
}
