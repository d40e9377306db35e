#pragma once

#include "admin/windows/NetworkMachineDialog.h"

// "Ac/Bc 4000 ve AstraXT tanımı": an Ishida AC/BC 4000 or Astra XT scale on the network. The
// producer EPROM box is there but disabled unless the caller enables it (AC 4000).
class TFormAstraTan : public NetworkMachineDialog {
    Q_OBJECT
public:
    explicit TFormAstraTan(QWidget* parent = nullptr);
};
