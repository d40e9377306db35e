#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class TKoraDM;

// "Teraziye PLU gönderim seçenekleri": which optional PLU fields the Avery Berkel input template
// sends. "&Kaydet" writes all seven flags and commits; the window stays open.
class TFormExportPar : public QDialog {
    Q_OBJECT
public:
    explicit TFormExportPar(TKoraDM& dm, QWidget* parent = nullptr);

    QCheckBox* ChkAD2 = nullptr;
    QCheckBox* ChkAd3 = nullptr;
    QCheckBox* ChkMes1 = nullptr;
    QCheckBox* ChkMes2 = nullptr;
    QCheckBox* ChkUrnOmur = nullptr;
    QCheckBox* ChkDara = nullptr;
    QCheckBox* ChkSabitDara = nullptr;
    QPushButton* BtnKaydet = nullptr;
    QPushButton* BtnCikis = nullptr;

    void BtnKaydetClick();
    void BtnCikisClick();

private:
    TKoraDM& dm_;
};
