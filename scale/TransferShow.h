#pragma once

#include <memory>

#include "transfer/TransferView.h"

class TTrnBase;

// How a network transfer of a sending is shown. This base keeps each transfer's state without a
// screen (the unattended run); the windowed program puts each into a transfer window.
class TransferShow {
public:
    virtual ~TransferShow() = default;
    // The view a transfer reports to, made before the transfer.
    virtual std::unique_ptr<TransferView> makeView() { return std::make_unique<TransferView>(); }
    // Once the transfer exists: a window attaches to it and appears.
    virtual void show(TransferView& view, TTrnBase& transfer) {}

    // The one without a screen.
    static TransferShow& headless();
};
