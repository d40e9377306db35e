#pragma once

#include <QWidget>
#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The log view (GrpBoxLogs): Status.log of the comms folder, read each time the page is shown,
// and its clearing.
class TLogView : public QWidget {
    Q_OBJECT
public:
    // folder: the comms folder at the time of showing (it is chosen when the program is shown).
    TLogView(std::function<QString()> folder, QWidget* parent = nullptr);

    void TSStatusShow();
    void BitBtn5Click();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TSStatus = nullptr;
    QPlainTextEdit* StatusMemo = nullptr;
    QPushButton* BitBtn5 = nullptr;

private:
    std::function<QString()> folder_;
};
