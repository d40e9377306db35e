#pragma once

#include <QDialog>

#include "admin/MachineRecords.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The dialog of a machine on the network (Ishida AC/BC 4000 and Astra XT, ACLAS): it only holds
// values, which the main window fills before and reads after an accepted close.
class NetworkMachineDialog : public QDialog {
    Q_OBJECT
public:
    NetworkMachineDialog(const QString& objectName, const QString& caption, bool withEprom,
                         QWidget* parent);

    // Input: whether the machine failed at its last sending (NOTSEND = 1).
    bool NotSend = false;
    void setValues(const machines::NetworkValues& v);
    // The values; the address as the field gives it, every part three digits.
    machines::NetworkValues values() const;
    bool acceptedMark() const { return accepted_; }

    QCheckBox* CheckNotWork = nullptr;
    QLineEdit* EdtIPNO = nullptr;
    QSpinBox* EdtTimeOut = nullptr;
    QLineEdit* EdtTanim = nullptr;
    QCheckBox* CheckEprom = nullptr;
    QLabel* LblDurum = nullptr;
    QPushButton* BtnTamam = nullptr;
    QPushButton* BtnExit = nullptr;

    void BtnTamamClick();
    void BtnExitClick();
    void CheckNotWorkClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool accepted_ = false;
};
