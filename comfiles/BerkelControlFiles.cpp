/*
 * Writes the control files of the Avery Berkel comms program into ctx.MX100_Path, each through a
 * ComFile opened by AssFile. Most files are fixed text written by writeLines. FILEDEF.CTL names
 * KORA.CMD and KORA.OUT in that folder, NETWORK.CTL lists the Avery Berkel rows of NETPARAM, and
 * INPUT.TPL is kInputTemplate with lines dropped by parameter flags. CreBerkelControlFiles and
 * CreAstraKeyControlFiles chain the writers with &&, so the first failure leaves every later file
 * of the chain unwritten. The AstraKey set skips SELECT.CTL and takes its network file from
 * CreNetworkDef_Olvado.
 */
#include "comfiles/BerkelControlFiles.h"
#include "comfiles/OlvadoFiles.h"
#include "comfiles/PresenceTests.h"
#include "data/DataSet.h"
#include "data/MachineTypes.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"

namespace {

// Opens folder + name without append and writes the lines in order; a failed line stops the loop,
// and the result of close is returned. The folder is joined with no separator, so it must already
// end in one.
bool writeLines(const QString& folder, const QString& name,
                std::initializer_list<const char*> lines) {
    ComFile TF;
    if (!AssFile(TF, folder + name, false)) return false;
    for (const char* l : lines)
        if (!TF.line(QLatin1String(l))) break;
    return TF.close();
}

// The lines of INPUT.TPL; a line with a flag column is written only when that flag is 1.
struct TemplateLine {
    // Name of the parameter that must be 1 for the line to be written; nullptr means the line is
    // always written.
    const char* flag;
    const char* text;
};

// Lines are written in table order. Sections start with '#' and are parted by '//' lines, and only
// lines of the #APL section carry a flag; for example, URN_SABIT not set drops the four NetWeight
// lines.
const TemplateLine kInputTemplate[] = {
    {nullptr, "#APL  1          //Add PLU"},
    {nullptr,
     "1     1 2        //Department                    Numeric 3      = Plu_Master.Dep_Code"},
    {nullptr,
     "1006  1 3        //Plu_No                        Numeric 6      = Plu_Master.Plu_No"},
    {nullptr,
     "1060  1 4        //Item_Code                     String  128    = Plu_Master.Item_Code"},
    {nullptr, "1961  1 4 0  6"},
    {"URN_SABIT", "1117  1 5        //                              Flag    1      = 'V' "},
    {"URN_SABIT", "    R 0          //         Use NetWeight Reference"},
    {"URN_SABIT", "    V 1          //         Use NetWeight Value"},
    {"URN_SABIT",
     "1373  1 6        //NetWeight Value               Numeric 6      = Plu_Master.Fix_Weight"},
    {"URN_DARA", "1116  1 7        //                              Flag    1      = 'V' "},
    {"URN_DARA", "    R 0          //         Use Tare Reference"},
    {"URN_DARA", "    V 1          //         Use Tare Value"},
    {"URN_DARA",
     "1369  1 8        //Tare Value                    Numeric 6      = Plu_Master.Tare"},
    {"URN_OMRU", "1038  1 9        //Date Print Control            Flag 1         = '0' "},
    {"URN_OMRU", "    0 0          //"},
    {"URN_OMRU", "    1 1          //"},
    {"URN_OMRU", "    2 2          //"},
    {"URN_OMRU", "    3 3          //"},
    {"URN_OMRU", "    4 4          //"},
    {"URN_OMRU",
     "1039  1 10       //Date_Offset_1                 Numeric 3      = Plu_Master.Shelf_Life"},
    {nullptr,
     "1055  1 11       //Unit_Price                    Curr    8      = Plu_Master.Unit_Price"},
    {nullptr,
     "1051  1 12       //Weight_Mode                   Flag    1      = Plu_Master.TA_Flag"},
    {nullptr, "    T 0          //         Weighed PLU"},
    {nullptr, "    A 1          //         Non-Weighed PLU"},
    {nullptr,
     "1043  1 13       //Berkel_Code_Kind              Numeric 2      = "
     "Plu_Master.Berkel_Code_Kind"},
    {nullptr,
     "1033  1 14       //Label_Format                  Numeric 2      = Departments.Label_Format"},
    {nullptr,
     "1240  1 15       //Article_Text_1                String  2000   = Plu_Master.Plu_Name"},
    {"PLU_AD2",
     "1241  1 16       //Article_Text_1                Text    200    = Plu_Master.Article_Text_1"},
    {"PLU_AD3",
     "1242  1 17       //Article_Text_2                Text    200    = Plu_Master.Article_Text_2"},
    {"SATMES1",
     "1034  1 18       //Sales_Message_Ref_1           Numeric 2      = Plu_Master.Sales_Mes_1"},
    {"SATMES2",
     "1032  1 19       //Sales_Message_Ref_2           Numeric 2      = Plu_Master.Sales_Mes_2"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#SPD 4            //Delete Plu Record"},
    {nullptr, "1     1 2         //Department_Number     Numeric  3"},
    {nullptr, "4006  1 3         //Plu_Number            Numeric  6"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#BFU 43           //Barkod Format Update"},
    {nullptr, "43011  1 2        //BarCode_Format_Id    Numeric  1"},
    {nullptr, "43030  1 3        //BarCode_Type         Flag     1"},
    {nullptr, "       0 0        //         EAN13"},
    {nullptr, "       1 1        //         UPC12"},
    {nullptr, "       2 2        //         UPC13"},
    {nullptr, "       3 3        //         EAN8 "},
    {nullptr, "43031  1 4        //BarCode_Format_Def   String   13"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#OPU 32           //Operator Update (!NOT WORKING ON MX100)"},
    {nullptr, "32010  1 2        //Operator_Id          Numeric  2"},
    {nullptr, "32030  1 3        //Operator_Name        Text     200"},
    {nullptr, "32031  1 4        //Transaction_Mode     Flag     1"},
    {nullptr, "       0 0        //         Trading"},
    {nullptr, "       1 1        //         Training"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#PDU 124          //Preset Definations Update"},
    {nullptr, "2      1 2        //Machine_Number       Numeric  2"},
    {nullptr, "124029 1 3        //Keypad Type 10=Large  11=Small"},
    {nullptr, "124031 1 4        //Key_Position         Numeric  3"},
    {nullptr, "124032 1 5        //Key_Function         Numeric  3"},
    {nullptr, "124033 1 6        //Key_Status           Flag     1"},
    {nullptr, "       0 0        //         Undefined"},
    {nullptr, "       1 1        //         Supervisor Only"},
    {nullptr, "       2 2        //         Supervisor And User"},
    {nullptr, "124034 1 7        //Scale_PLU_Number     Numeric  6"},
    {nullptr, "124035 1 8        //Machine_Department   Numeric  1"},
    {nullptr, "124036 1 9        //Operator             Numeric  2"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#KDL 126          //Preset Delete (!NOT WORKING ON MX100)"},
    {nullptr, "2      1 2        //Machine_Number       Numeric  2"},
    {nullptr, "126029 1 3        //Keypad Type 10=Large  11=Small"},
    {nullptr, "126047 1 4        //Key_Keyb Del.Cont    Flag     1"},
    {nullptr, "       0 0        //         Only A key"},
    {nullptr, "       1 1        //         Entire Keyboard"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#PTE 12           //PLU Totals Enquiry"},
    {nullptr, "1      1 2        //Department Number"},
    {nullptr, "#PTC 16           //PLU Totals CLEAR"},
    {nullptr, "1      1 2        //Department Number"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#DTE 78           //DEPARTMENT Totals Enquiry"},
    {nullptr, "1      1 2        //Department Number"},
    {nullptr, "#DTC 79           //Departments Totals CLEAR "},
    {nullptr, "1      1 2        //Department Number"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#OTE 84           //OPERATOR Totals Enquiry"},
    {nullptr, "84010  1 2        //Operator Reference"},
    {nullptr, "#OTC 85           //Operator Totals CLEAR "},
    {nullptr, "85010  1 2        //Operator Reference"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#MU1 33           //Sign On Message Update"},
    {nullptr, "33030  1 2        //Sign On Text     Text 200"},
    {nullptr, "//"},
    {nullptr, "#MU2 34           //Sign Off Message Update"},
    {nullptr, "34030  1 2        //Sign Off Text    Text 200"},
    {nullptr, "//"},
    {nullptr, "#MU3 35           //Store Name Update"},
    {nullptr, "35011  1 2        //Store Name ID    Numeric 1"},
    {nullptr, "35030  1 3        //Store Name       Text 200"},
    {nullptr, "//"},
    {nullptr, "#MU4 36           //Sales Message Update"},
    {nullptr, "36010  1 2        //Sales Message ID Numeric 2"},
    {nullptr, "36030  1 3        //Sales Message    Text 200"},
    {nullptr, "//"},
    {nullptr, "#MU5 40           //Scroll Messages Update"},
    {nullptr, "40011  1 2        //Message_Number       Numeric  1"},
    {nullptr, "40030  1 3        //Scroll_Message       String   128"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#SAU 64           //Scroll Assign Update"},
    {nullptr, "64030  1 2        //Scroll_Assign_Array  NString  32"},
    {nullptr, "//"},
    {nullptr, "#SNA 72           //Store Name Assign Update"},
    {nullptr, "72030  1 2        //Store_Name_Assign_Array  NString  32"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#MDU 44           //Machine Department Update"},
    {nullptr, "44011  1 2        //Machine Dep.Number   Numeric  1"},
    {nullptr, "44030  1 3        //Machine Dep.Name     String   128"},
    {nullptr, "//"},
    {nullptr, "//"},
    {nullptr, "#TTU 55           //Tare Table Update"},
    {nullptr, "55010  1 2        //Tare ID    Numeric  2"},
    {nullptr, "55030  1 3        //Tare Value"},
    {nullptr, "//"},
    {nullptr, "//"},
};

}  // namespace

// Append_fl true appends to the file and false opens it without append; the return is that of
// ComFile::open.
bool AssFile(ComFile& TF, const QString& FileNameStr, bool Append_fl) {
    return TF.open(FileNameStr, Append_fl);
}

// The lines starting with // describe the available keys; the lines after them are the settings
// actually written.
bool CreSysCfg(const KoraContext& ctx) {
    return writeLines(ctx.MX100_Path, "SYSCFG.CTL",
                      {"// Avaible Definations :",
                       "// POLLDELAY        = milliseconds",
                       "// READDELAY        = milliseconds",
                       "// CLEARDELAY       = milliseconds",
                       "// BUFFER           = [ LINEAR or CIRCULAR ]",
                       "// TRANSACTIONMODE  = [ LABEL or RECEIPT or BOTH ]",
                       "// TRANSACTIONTYPE  = [ SALES or STOCK or BOTH ]",
                       "// TRANSACTION      = [ ON or OFF ]",
                       "// DEFAULTFONTCTL   = [ 0 or 1 or 2 or 3 or 4 ]",
                       "// DEFAULTFONT      = font character",
                       "// DEFAULTSTRIP     = [ YES or NO ]",
                       "// DEFAULTJUSTCTL   = [ LEFT or RIGHT or CENTRAL or DATA ]",
                       "// RANGECHECK       = [ SILENT or ERROR or WARNING ]",
                       "// UNUSEDFIELD      = [ SILENT or ERROR or WARNING ]",
                       "//",
                       "Halt ScreenandFile Line TestOFF box",
                       "POLLDELAY        = 1000",
                       "DEFAULTFONTCTL   = 1",
                       "DEFAULTFONT      = 1",
                       "DEFAULTSTRIP     = NO ",
                       "DEFAULTJUSTCTL   = LEFT",
                       "RANGECHECK       = ERROR",
                       "UNUSEDFIELD      = WARNING"});
}

// With the folder C:/MX/, the first line reads C:/MX/KORA.CMD C:/MX/KORA.OUT CLEAR.
bool CreFileDef(const KoraContext& ctx) {
    const QString& folder = ctx.MX100_Path;
    ComFile TF;
    if (!AssFile(TF, folder + QStringLiteral("FILEDEF.CTL"), false)) return false;
    TF.line(folder + QStringLiteral("KORA.CMD ") + folder + QStringLiteral("KORA.OUT CLEAR"));
    TF.line(QStringLiteral("CSV NO 1"));
    TF.line(QStringLiteral("//"));
    TF.line(
        QStringLiteral("// CSV (Comma Seperated Values) Format, NO File Header, Host Commnad is "
                       "1.CSV Value in Command File"));
    TF.line(QStringLiteral("//"));
    // Only the result of close is returned; the results of the lines above are not looked at.
    return TF.close();
}

// 1961, 1043 and 1060 are the same field numbers that the #APL block of INPUT.TPL uses.
bool CreSelectDef(const KoraContext& ctx) {
    return writeLines(ctx.MX100_Path, "SELECT.CTL",
                      {"#1961 6 NUMERIC", "IF CMD = VALUE 1 THEN", "  IF 1043 = VALUE 1 THEN",
                       "    1060 = ARTICLE2BARCODE VALUE 1 1961", "  ENDIF", "ENDIF", "//"});
}

bool CreGeneralDef(const KoraContext& ctx) {
    return writeLines(ctx.MX100_Path, "GENERAL.CTL",
                      {",\".,", ",\"N", "1A", "2B", "3C", "4D", "5E", "6F", "7G", "8H", "9I", "AJ",
                       "BK", "CL", "PG"});
}

// Admin_fl true leaves out the group lines and writes only the machine lines.
bool CreNetworkDef_Berkel(const KoraContext& ctx, bool Admin_fl) {
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("NETWORK.CTL"), false)) return false;
    // OwnNetParam yields a data set owned here, and the unique_ptr releases it on every return.
    const std::unique_ptr<DataSet> own = OwnNetParam(*ctx.KoraDM);
    DataSet& ds = *own;
    int n = 0;
    // The loop also ends as soon as TF reports a failed write.
    for (ds.first(); !ds.eof() && TF.ok(); ds.next()) {
        // Rows with no MAKTIPI, or with a type outside the Avery Berkel family, are skipped.
        if (ds.isNull("MAKTIPI") ||
            !machinetypes::isFamily(ds.asInt("MAKTIPI"), machinetypes::Family::AveryBerkel))
            continue;
        // A nonzero MAKKODU gives a machine line, numbered from 1 over machine lines only. MAKKODU
        // 0 gives a group line: GRUPKODU 3 with DEPKODU 1 writes "#3 GM  1 1".
        if (ds.asInt("MAKKODU") != 0) {
            ++n;
            bool isInt = false;
            // PROTOKOL counts as TCP only when it parses as a nonzero integer; empty text, other
            // text or 0 give UDP.
            const int protocol = ds.asString("PROTOKOL").trimmed().toInt(&isInt);
            const QString sp = QStringLiteral(" ");
            TF.line(QStringLiteral("  ") + QString::number(n) + sp +
                    (ds.asInt("ISNO") != 0 ? QStringLiteral("SLAVE") : QStringLiteral("HOST ")) +
                    sp + QString::number(ds.asInt("HOSTNO")) + sp +
                    QString::number(ds.asInt("SLAVENO")) + sp +
                    (isInt && protocol != 0 ? QStringLiteral("TCP") : QStringLiteral("UDP")) + sp +
                    ds.asString("IP") + sp + QString::number(ds.asInt("PORT")) + sp +
                    (ds.asInt("TRANSNO") != 0 ? QStringLiteral("YES") : QStringLiteral("NO")) + sp +
                    (ds.asInt("DATASEC") != 0 ? QStringLiteral("ON") : QStringLiteral("OFF")) + sp);
        } else if (!Admin_fl) {
            // Avery Berkel groups are the GM series; see the note in BerkelControlFiles.h.
            TF.line(QStringLiteral("#") + QString::number(ds.asInt("GRUPKODU")) +
                    QStringLiteral(" GM  ") + QString::number(ds.asInt("DEPKODU")) +
                    QStringLiteral(" 1"));
        }
    }
    // The return comes from close, so a write failure that ended the loop early is reported there.
    return TF.close();
}

bool CreDefault(const KoraContext& ctx) {
    return writeLines(ctx.MX100_Path, "DEFAULT.CTL",
                      {"//", "//   NO EXTRA DEFAULT DEFINATIONS REQUIRED", "//"});
}

// Flags are read through VarParam over IBTblParam, and the template is written whole apart from
// the lines whose flag is not set.
bool CreInputDef(const KoraContext& ctx) {
    VarParam par(ctx.KoraDM->IBTblParam);
    ComFile TF;
    if (!AssFile(TF, ctx.MX100_Path + QStringLiteral("INPUT.TPL"), false)) return false;
    for (const TemplateLine& l : kInputTemplate) {
        // Lines with no flag pass straight through; flagged lines need their parameter set.
        if (l.flag && !par.flag(QLatin1String(l.flag))) continue;
        if (!TF.line(QLatin1String(l.text))) break;
    }
    return TF.close();
}

// Writes the files in this order and stops at the first false. Admin_fl is false here, so
// NETWORK.CTL gets the group lines as well as the machine lines.
bool CreBerkelControlFiles(const KoraContext& ctx) {
    return CreSysCfg(ctx) && CreFileDef(ctx) && CreSelectDef(ctx) && CreGeneralDef(ctx) &&
           CreNetworkDef_Berkel(ctx, false) && CreDefault(ctx) && CreInputDef(ctx);
}

// depkodu is handed on to CreNetworkDef_Olvado. No SELECT.CTL is written in this set.
bool CreAstraKeyControlFiles(const KoraContext& ctx, int depkodu) {
    return CreSysCfg(ctx) && CreFileDef(ctx) && CreGeneralDef(ctx) &&
           CreNetworkDef_Olvado(ctx, -1, depkodu) && CreDefault(ctx) && CreInputDef(ctx);
}
