/*
 * Shows each transfer in a new TransferWindow: makeView creates one, and show attaches the
 * transfer to it and shows it, casting without a check, so it expects a view made by makeView.
 */
#include "scale/windows/TransferWindowShow.h"

#include "transfer/windows/TransferWindow.h"

std::unique_ptr<TransferView> TransferWindowShow::makeView() {
    return std::make_unique<TransferWindow>();
}

void TransferWindowShow::show(TransferView& view, TTrnBase& transfer) {
    auto& window = static_cast<TransferWindow&>(view);
    window.attach(&transfer);
    window.show();
}

TransferWindowShow& TransferWindowShow::instance() {
    static TransferWindowShow windows;
    return windows;
}
