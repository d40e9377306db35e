#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class VarParam;

// The unattended side of the scale program: the periodic import and scale control countdowns and
// the rules of an unattended import run.
namespace automode {

// "M  : SS" / "M  . SS": minutes cut to two characters, a dot on odd seconds, a colon on even.
QString countdownText(int seconds);

// The file's folder + its name with the first "." removed + ".YDK" (PLU.TXT -> PLUTXT.YDK).
QString backupName(const QString& file);

struct Config {
    bool importActive = false;
    bool controlActive = false;
    bool timerRunning = false;
    int importIntervalMs = 0;
    int controlIntervalMs = 0;
    QStringList messages;  // interval errors to show
};
// Read once when the main window is first shown.
Config readConfig(const VarParam& p);

// The one-second tick of the two countdowns.
class Countdowns {
public:
    void configure(const Config& c);
    const Config& config() const { return config_; }
    int importLeft() const { return importLeft_; }
    int controlLeft() const { return controlLeft_; }
    void setImportLeft(int s) { importLeft_ = s; }
    void setControlLeft(int s) { controlLeft_ = s; }

    // Called on every tick with the panel texts, and when a countdown runs out.
    std::function<void(const QString&)> showImport;
    std::function<void(const QString&)> showControl;
    std::function<void()> runImport;
    std::function<void()> runControl;

    void tick();

private:
    Config config_;
    int importLeft_ = 0;
    int controlLeft_ = 0;
};

}  // namespace automode
