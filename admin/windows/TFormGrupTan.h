#pragma once

#include <QDialog>

#include "admin/MachineRecords.h"

class QComboBox;
class QPushButton;

// "Grup tanımlama": the type, department and branch of a scale group, asked for a new group or
// shown for an existing one. It hands back codes, not list positions, for the branch.
class TFormGrupTan : public QDialog {
    Q_OBJECT
public:
    // listConnection: the connection of the department and branch list queries.
    explicit TFormGrupTan(const QString& listConnection, QWidget* parent = nullptr);

    // An existing group: its values are shown and its type and branch cannot be changed.
    void setExisting(const machines::GroupValues& v);
    machines::GroupValues values() const;
    bool acceptedMark() const { return accepted_; }

    QComboBox* CmbGrupTipi = nullptr;
    QComboBox* CmpDepartman = nullptr;
    QComboBox* CmbSube = nullptr;
    QPushButton* BtnTamam = nullptr;
    QPushButton* BtnExit = nullptr;

    void BtnTamamClick();
    void BtnExitClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();

    QString listConnection_;
    bool existing_ = false;
    machines::GroupValues kept_;  // an existing group's values
    int subeKodu_ = 0;            // the branch code kept for the branch list
    int depPos_ = 0;
    bool accepted_ = false;
    bool loaded_ = false;
};
