#pragma once

#include <QDialog>
#include <QVector>

class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TKoraDM;

// "Şube tanımları": the branch table with each branch's own import file. The edits show the
// current row; typing into them starts editing it. "&Kaydet" and "Si&l" are accepting actions
// and commit at once; "        Çıkış          " drops what was typed and not saved.
class TFormSube : public QDialog {
    Q_OBJECT
public:
    explicit TFormSube(TKoraDM& dm, QWidget* parent = nullptr);

    enum class Mode { Browse, Edit, Insert };
    Mode mode() const { return mode_; }
    int rowCount() const { return rows_.size(); }
    int currentRow() const { return cur_; }

    QSpinBox* EdtSubeNo = nullptr;
    QLineEdit* EdtSubeTanim = nullptr;
    QLineEdit* EdtSubeDosya = nullptr;
    QPushButton* BtnGozat = nullptr;
    QTableWidget* GridSube = nullptr;
    QPushButton* BtnKaydet = nullptr;
    QPushButton* BtnEkle = nullptr;
    QPushButton* BtnSil = nullptr;
    QPushButton* BtnOnceki = nullptr;
    QPushButton* BtnSonraki = nullptr;
    QPushButton* BtnCikis = nullptr;

    void BtnKaydetClick();
    void BtnEkleClick();
    void BtnSilClick();
    void BtnOncekiClick();
    void BtnSonrakiClick();
    void BtnCikisClick();
    void BtnGozatClick();
    void EdtSubeDosyaEnter();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Row {
        int kod = 0;
        QString tanim;
        QString dosya;
    };
    void FormOpen();
    void load(int selectKod);
    void showCurrent();
    void fieldChanged();
    void setButtons();
    bool savePending();
    // Why the typed branch cannot be saved (code outside 1-32767 or already used, a character
    // the database cannot hold), or empty.
    QString entryProblem() const;

    TKoraDM& dm_;
    QVector<Row> rows_;
    int cur_ = 0;
    Mode mode_ = Mode::Browse;
    int editingKod_ = 0;
    bool loading_ = false;
};
