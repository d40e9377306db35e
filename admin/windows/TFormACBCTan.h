#pragma once

#include <QDialog>

class DataSet;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "Ishida Ac/Bc 3000 - Astra tanımları": the serial port and line settings of an AC/BC 3000 or
// Astra scale on a serial line. Works on the current row of NETPARAM: in new mode the caller
// has begun the row; "&Kaydet" writes and posts it, "   Ekrandan çık   " drops what is pending.
class TFormACBCTan : public QDialog {
    Q_OBJECT
public:
    explicit TFormACBCTan(DataSet& netparam, QWidget* parent = nullptr);

    bool NewMode = false;
    bool saved() const { return saved_; }
    // The Astra line (38400 baud, 8 data bits, no parity) for a new Astra scale.
    void applyAstraPreset();

    QComboBox* ComboPort = nullptr;
    QComboBox* ComboBaud = nullptr;
    QComboBox* ComboCL = nullptr;
    QComboBox* ComboSB = nullptr;
    QGroupBox* RadioParity = nullptr;
    QRadioButton* RadParityNo = nullptr;
    QRadioButton* RadParityOdd = nullptr;
    QRadioButton* RadParityEven = nullptr;
    QGroupBox* RadioBolen = nullptr;
    QCheckBox* CheckEprom = nullptr;
    QLineEdit* EdtTanim = nullptr;
    QPushButton* BtnKaydet = nullptr;
    QPushButton* BtnExit = nullptr;

    void BtnKaydetClick();
    void BtnExitClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    int parity() const;
    void setParity(int p);

    DataSet& ds_;
    QButtonGroup* parityGroup_ = nullptr;
    QButtonGroup* bolenGroup_ = nullptr;
    bool saved_ = false;
    bool loaded_ = false;
};
