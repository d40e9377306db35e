/*
 * Converts the parameter table's auto-transfer settings into a Config, and Countdowns turns that
 * Config into two one-second countdowns. Each tick shows the remaining time through showImport or
 * showControl and, when a countdown runs out, calls runImport or runControl and reloads it. The
 * helpers format countdown text and derive the backup name an imported file is renamed to.
 */
#include "scale/AutoMode.h"

#include <QFileInfo>

#include "data/ValueLists.h"
#include "data/VarParam.h"

namespace automode {

// Example: s = 125 gives "2" minutes, a dot because 125 is odd, and "05", so the result is "2  .
// 05". left(2) keeps only the first two digits, so 6000 s (100 minutes) shows as "10".
QString countdownText(int s) {
    return QString::number(s / 60).left(2) + (s % 2 ? QStringLiteral("  . ") : QStringLiteral("  : ")) +
           QStringLiteral("%1").arg(s % 60, 2, 10, QLatin1Char('0'));
}

// Only the file name's first dot goes and the folder part is kept as given, so "C:/x/PLU.TXT"
// becomes "C:/x/PLUTXT.YDK" and a name without a dot just gains ".YDK".
QString backupName(const QString& file) {
    const QFileInfo fi(file);
    QString name = fi.fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0) name.remove(dot, 1);
    QString folder = file.left(file.size() - fi.fileName().size());
    return folder + name + QStringLiteral(".YDK");
}

// Each countdown needs its flag equal to 1, both values present and an interval code in 0..10,
// which lists::intervalSeconds maps to seconds. A bad import code clears timerRunning and a bad
// control code leaves it alone; both add a message for the caller to show.
Config readConfig(const VarParam& p) {
    Config c;
    if (!p.isNull("OTO_TRANS") && !p.isNull("TIME_INTV") && p.asInt("OTO_TRANS") == 1) {
        const int v = p.asInt("TIME_INTV");
        if (v >= 0 && v <= 10) {
            c.timerRunning = true;
            c.importActive = true;
            c.importIntervalMs = lists::intervalSeconds(v) * 1000;
        } else {
            c.timerRunning = false;
            c.messages << QStringLiteral("Otomatik aktarma zaman aralığı hatalı !");
        }
    }
    if (!p.isNull("OTORESEND") && !p.isNull("OTORESENDTIME") && p.asInt("OTORESEND") == 1) {
        const int v = p.asInt("OTORESENDTIME");
        if (v >= 0 && v <= 10) {
            c.controlActive = true;
            c.timerRunning = true;
            c.controlIntervalMs = lists::intervalSeconds(v) * 1000;
        } else {
            c.messages << QStringLiteral("Otomatik terazi kontrolü zaman aralığı hatalı !");
        }
    }
    return c;
}

// Both countdowns restart from their full interval, in whole seconds.
void Countdowns::configure(const Config& c) {
    config_ = c;
    importLeft_ = c.importIntervalMs / 1000;
    controlLeft_ = c.controlIntervalMs / 1000;
}

// Each tick shows the current value, then decrements it. A countdown fires on the tick where it
// was 1 and then reloads, so a 60 s interval shows 60 down to 1 and runs on the 60th tick.
void Countdowns::tick() {
    if (config_.importActive) {
        if (showImport) showImport(QStringLiteral("Import : ") + countdownText(importLeft_));
        const int before = importLeft_--;
        if (before == 1) {
            if (runImport) runImport();
            importLeft_ = config_.importIntervalMs / 1000;
        }
    }
    if (config_.controlActive) {
        if (showControl) showControl(QStringLiteral("Kontrol : ") + countdownText(controlLeft_));
        const int before = controlLeft_--;
        if (before == 1) {
            if (runControl) runControl();
            controlLeft_ = config_.controlIntervalMs / 1000;
        }
    }
}

}  // namespace automode
