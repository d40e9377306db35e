#pragma once

#include "admin/windows/NetworkMachineDialog.h"

// "AClas tanıtımı": an ACLAS scale; the controls of the Ishida network dialog without the
// producer EPROM box.
class TFormAClasTan : public NetworkMachineDialog {
    Q_OBJECT
public:
    explicit TFormAClasTan(QWidget* parent = nullptr);
};
