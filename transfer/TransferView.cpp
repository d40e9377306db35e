#include "transfer/TransferView.h"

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
    progress_ = 0;
}
