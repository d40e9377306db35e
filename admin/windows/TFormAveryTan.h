#pragma once

#include <QDialog>

class DataSet;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "Avery Berkel terazi tanımı": the link and role of an Avery Berkel scale. Works on the current
// row of NETPARAM (a row the caller has begun, for a new machine): "&Kaydet" writes and posts
// it, "   Ekrandan çık   " drops what is pending.
class TFormAveryTan : public QDialog {
    Q_OBJECT
public:
    // listConnection: the connection of the window's list query (the messages of TANIMI 401).
    TFormAveryTan(DataSet& netparam, const QString& listConnection, QWidget* parent = nullptr);

    bool saved() const { return saved_; }

    QGroupBox* RadMasSlv = nullptr;
    QComboBox* ComboHost = nullptr;
    QComboBox* ComboSlave = nullptr;
    QLineEdit* EdtIP = nullptr;
    QLineEdit* EdtPort = nullptr;
    QLineEdit* EdtTanim = nullptr;
    QGroupBox* RadProtocol = nullptr;
    QCheckBox* CheckTrn = nullptr;
    QCheckBox* CheckData = nullptr;
    QGroupBox* RadKlavye = nullptr;
    QComboBox* ComboMesaj = nullptr;
    QPushButton* BtnKaydet = nullptr;
    QPushButton* BtnExit = nullptr;

    // Position of a radio group: RadMasSlv, RadProtocol or RadKlavye.
    int position(QGroupBox* group) const;
    void setPosition(QGroupBox* group, int position);

    void BtnKaydetClick();
    void BtnExitClick();
    void RadMasSlvClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    QGroupBox* radioGroup(const char* name, const QString& caption, const QStringList& items);

    DataSet& ds_;
    QString listConnection_;
    bool saved_ = false;
    bool loaded_ = false;
};
