#pragma once

#include <QDialog>

class QPushButton;

// "Program hakkında": the maker, its address and what the suite serves.
class TFormAbout : public QDialog {
    Q_OBJECT
public:
    explicit TFormAbout(QWidget* parent = nullptr);
    QPushButton* BtnTamam = nullptr;
};
