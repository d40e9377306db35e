#pragma once

#include <QDialog>

class QCheckBox;
class QPushButton;
class TKoraDM;

// "Veritabanı işlemleri": empties the ticked tables. "&Temizle" asks first, naming them, then
// empties them all in one transaction, or none when one fails.
class TFormDelete : public QDialog {
    Q_OBJECT
public:
    explicit TFormDelete(TKoraDM& dm, QWidget* parent = nullptr);

    QCheckBox* ChkPLU = nullptr;
    QCheckBox* ChkSilPLU = nullptr;
    QCheckBox* ChkOnTan = nullptr;
    QCheckBox* ChkSatis = nullptr;
    QCheckBox* ChkTrans = nullptr;
    QCheckBox* ChkMesaj = nullptr;
    QPushButton* BtnTemizle = nullptr;
    QPushButton* BtnCikis = nullptr;

    void BtnTemizleClick();

private:
    TKoraDM& dm_;
};
