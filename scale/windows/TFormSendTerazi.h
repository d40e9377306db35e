#pragma once

#include <QDialog>
#include <QVector>
#include <memory>

#include "scale/SendRun.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TKoraDM;

// "Terazilere PLU gönderimi": the user picks branch, department, all or changed PLUs and the
// options, and sends. The automatic mode drives it without showing it.
class TFormSendTerazi : public QDialog {
    Q_OBJECT
public:
    // ctx: the program's context (it must outlive the dialog). targets: the families to reach;
    // null takes the store's real transfers.
    explicit TFormSendTerazi(const KoraContext& ctx, QWidget* parent = nullptr,
                             SendTargets* targets = nullptr);
    ~TFormSendTerazi() override;

    bool AutoMode = false;  // no confirmation question
    bool SendResult() const { return run_.result(); }
    SendRun::Outcome lastOutcome() const { return outcome_; }

    QGroupBox* PanelSube = nullptr;
    QRadioButton* RadSubeAll = nullptr;
    QRadioButton* RadSubeOne = nullptr;
    QComboBox* ComboSube = nullptr;
    QGroupBox* PanelDep = nullptr;
    QRadioButton* RadDepAll = nullptr;
    QRadioButton* RadDepOne = nullptr;
    QComboBox* ComboDep = nullptr;
    QGroupBox* PanelPLU = nullptr;
    QRadioButton* RadChangeAll = nullptr;
    QRadioButton* RadChangeOnly = nullptr;
    QGroupBox* PanelSec = nullptr;
    QCheckBox* CheckDel = nullptr;
    QCheckBox* CheckMes = nullptr;
    QCheckBox* CheckMag = nullptr;
    QPushButton* BtnSend = nullptr;
    QPushButton* BtnExit = nullptr;

    void RadSubeClick();
    void RadDepClick();
    void BtnSendClick();
    void BtnExitClick();
    // The choices the controls stand for.
    SendRun::Choices choices() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void FormShow();

    TKoraDM& dm_;
    std::unique_ptr<SendTargets> ownTargets_;
    SendRun run_;
    SendRun::Outcome outcome_ = SendRun::Outcome::Done;
    QVector<SendRun::ListItem> branches_;
    QVector<SendRun::ListItem> departments_;
};
