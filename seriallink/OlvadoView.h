#pragma once

#include <QString>

#include "seriallink/ScaleEntry.h"

// What the run shows. The window implements it; a headless run or a test can use the defaults.
class OlvadoView {
public:
    virtual ~OlvadoView() = default;
    virtual void showScale(const ScaleEntry& entry) {}
    virtual void setLineFrameVisible(bool visible) {}  // the lamps' frame
    virtual void setCtsLamp(bool on) {}
    virtual void setSendLamp(bool on) {}
    virtual void setReceiveLamp(bool on) {}
    virtual void stepActivity() {}
    virtual void setLoadingVisible(bool visible) {}
    virtual void setProgress(int row, int total) {}
    virtual void setProgressFramesVisible(bool visible) {}
    virtual void setButtons(bool play, bool pause, bool stop) {}
    // Remaining pause seconds; negative hides the countdown.
    virtual void setCountdown(int seconds) {}
    virtual void showDownloadDialog(const QString& description) {}
    virtual void hideDownloadDialog() {}
    // Lets the window handle its pending events (buttons, painting).
    virtual void processEvents() {}
};
