#pragma once

#include "scale/TransferShow.h"

// Each transfer in its own transfer window.
class TransferWindowShow : public TransferShow {
public:
    std::unique_ptr<TransferView> makeView() override;
    void show(TransferView& view, TTrnBase& transfer) override;

    static TransferWindowShow& instance();
};
