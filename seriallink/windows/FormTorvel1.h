/*
 * Declares the window that owns an OlvadoFlow and serves as its OlvadoView. The flow calls the
 * override methods to update the display, and the buttons call into the flow. All widget pointers
 * are set in the constructor and owned through Qt parenting, so none is deleted here.
 */
#pragma once

#include <QWidget>

#include "seriallink/OlvadoFlow.h"
#include "seriallink/OlvadoView.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

// The program's window: a thin view over OlvadoFlow.
class FormTorvel1 : public QWidget, public OlvadoView {
    Q_OBJECT
public:
    FormTorvel1(const QString& folder, SerialLine& port, Clock& clock, const Timings& timings,
                QWidget* parent = nullptr);

    // Gives callers the owned flow, which lives exactly as long as the window.
    OlvadoFlow& flow() { return flow_; }
    void Form_Load();
    // Runs the pass over the scales; the result is the exit code.
    int Form_Activate();

    // OlvadoView
    void showScale(const ScaleEntry& entry) override;
    void setLineFrameVisible(bool visible) override;
    void setCtsLamp(bool on) override;
    void setSendLamp(bool on) override;
    void setReceiveLamp(bool on) override;
    void stepActivity() override;
    void setLoadingVisible(bool visible) override;
    void setProgress(int row, int total) override;
    void setProgressFramesVisible(bool visible) override;
    void setButtons(bool play, bool pause, bool stop) override;
    void setCountdown(int seconds) override;
    void showDownloadDialog(const QString& description) override;
    void hideDownloadDialog() override;
    void processEvents() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OlvadoFlow flow_;
    // True only while Form_Activate runs the pass; closeEvent reads it to decide whether to stop
    // the flow.
    bool running_ = false;
    // Step of the activity dot, always 0..6.
    int activity_ = 0;
    // Kept so that a resize can put the notice back where it was, shown or hidden.
    bool dialogShown_ = false;
    // The last progress passed to setProgress, reused by placeProgressBar on resize.
    int progressRow_ = 0, progressTotal_ = 0;

    void placeDownloadDialog();
    void placeProgressBar();

    QGroupBox *Frame1, *Frame2, *Frame3, *Frame4, *Frame5, *Frame6;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label9, *Label10, *Label11, *Label12,
        *Label13, *Label14, *Label16, *Label17, *Label18;
    QFrame *Shape1, *Shape2, *Shape3, *Shape4, *Picture1, *Dot;
    QPushButton *Command1, *Command2, *Command3, *Command4;
};
