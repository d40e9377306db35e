#pragma once

#include <QDialog>

#include "transfer/TransferView.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QTableWidget;
class TTrnBase;

// The transfer window on screen: shows what the transfer puts in its view, and hands a close
// request to the transfer (which stops its file loops at the next record).
class TransferWindow : public QDialog, public TransferView {
public:
    explicit TransferWindow(QWidget* parent = nullptr);

    static constexpr int kInitialHeight = 233;
    // The error box: its height while hidden, and what opening it adds to the box and the window.
    static constexpr int kClosedErrorBoxHeight = 4;
    static constexpr int kOpenErrorBoxHeight = 110;
    static constexpr int kErrorBoxGrowth = 115;

    // The transfer this window belongs to; labels without Turkish letters for ACLAS.
    void attach(TTrnBase* transfer);
    TransferView* view() { return this; }
    // Attaches, shows the window and lets the transfer write its opening header.
    void showFor(TTrnBase& transfer);

    void setCaption(const QString& text) override;
    void showScale(const QString& sube, const QString& ip, const QString& port,
                   const QString& tanim) override;
    void setMessage(const QString& text, MessageColor color) override;
    void setGauge(int max, GaugeColor color) override;
    void setGaugeMax(int max) override;
    void setProgress(int position) override;
    void setWork(const QString& text) override;
    bool errorBoxVisible() const override;
    bool errorBoxCollapsed() const override;
    void openErrorBox() override;
    void showErrorBox() override;
    void addErrorLine(const QString& line) override;
    void setScaleLines(const QVector<ScaleLine>& lines) override;
    void setScaleLine(int row, const ScaleLine& line) override;
    void processEvents() override;
    void closeWindow() override;

    QLabel* StMesaj = nullptr;
    QLabel* StSendSube = nullptr;
    QLabel* STSendIP = nullptr;
    QLabel* STSendPort = nullptr;
    QLabel* STSendTanim = nullptr;
    QLabel* StWork = nullptr;
    QProgressBar* ProgBar = nullptr;
    QGroupBox* GroupBoxErr = nullptr;
    QPlainTextEdit* ErrMemo = nullptr;
    QLabel* ImageAstraXT = nullptr;
    QTableWidget* ScaleGrid = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TTrnBase* transfer_ = nullptr;
    QLabel* subeLabel_ = nullptr;
    QLabel* tanimLabel_ = nullptr;
    bool closingByRun_ = false;
};
