#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TKoraDM;

// "Satış raporu parametreleri": the PLU range and the amount choice of the sales report.
// "&Kaydet" commits; a PLU number beyond the 16-bit columns is refused with a message.
class TFormSatisRapPar : public QDialog {
    Q_OBJECT
public:
    explicit TFormSatisRapPar(TKoraDM& dm, QWidget* parent = nullptr);

    QComboBox* RAP_ILK = nullptr;
    QComboBox* RAP_SON = nullptr;
    QLabel* LblIlk = nullptr;
    QLabel* LblSon = nullptr;
    QRadioButton* RadTutar0 = nullptr;
    QRadioButton* RadTutar1 = nullptr;
    QPushButton* BtnKaydet = nullptr;
    QPushButton* BtnCikis = nullptr;

    // Chooses the item of a PLU number (as a click in the list would); false when not listed.
    static bool choose(QComboBox* box, int pluKodu);
    void BtnKaydetClick();

private:
    void loadList(QComboBox* box);
    void showName(QComboBox* box, QLabel* label);
    TKoraDM& dm_;
};
