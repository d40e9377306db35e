#pragma once

#include <QWidget>

#include "data/KoraContext.h"

class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The log view (GrpBoxLogs): Status.log of the comms folder, read each time the page is shown,
// and its clearing.
class TLogView : public QWidget {
    Q_OBJECT
public:
    // Reads the context's comms folder at the time of showing (it is chosen when the program is
    // shown); the context must outlive the view.
    explicit TLogView(const KoraContext& ctx, QWidget* parent = nullptr);

    void TSStatusShow();
    void BitBtn5Click();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TSStatus = nullptr;
    QPlainTextEdit* StatusMemo = nullptr;
    QPushButton* BitBtn5 = nullptr;

private:
    const KoraContext& ctx_;
};
