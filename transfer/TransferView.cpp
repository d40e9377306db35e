/*
 * Keeps the transfer window's state in plain members, with no screen; each setter only stores its
 * values, and the Qt window calls these before mirroring them on its controls.
 */
#include "transfer/TransferView.h"

#include <cstdio>

#include "ui/Messages.h"

void TransferView::showScale(const QString& sube, const QString& ip, const QString& port,
                             const QString& tanim) {
    sube_ = sube;
    ip_ = ip;
    port_ = port;
    tanim_ = tanim;
}

void TransferView::setMessage(const QString& text, MessageColor color) {
    message_ = text;
    messageColor_ = color;
}

void TransferView::setGauge(int max, GaugeColor color) {
    gaugeMax_ = max;
    gaugeColor_ = color;
    // A new gauge starts its progress again at 0.
    progress_ = 0;
}

void TransferView::setScaleLine(int row, const ScaleLine& line) {
    // Rows outside the list last given to setScaleLines are ignored.
    if (row >= 0 && row < scaleLines_.size()) scaleLines_[row] = line;
}

void TransferView::scaleEnded(int, const QString& text) {
    // Only headless runs print; simplified() folds line breaks so each ended scale gives one
    // stderr line.
    if (!msg::headless()) return;
    std::fprintf(stderr, "MSG: %s\n", text.simplified().toUtf8().constData());
    std::fflush(stderr);
}
