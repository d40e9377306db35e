#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QString>

#include "import/ImportEngine.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class TKoraDM;

// "Dosyadan Import": imports the host file into PLUTABLE in one transaction, shows the rows of
// the run, and saves (commit) or abandons (rollback) them, on the data module it is given (which
// must outlive it).
//
// Shown:      TFormImport w(dm, parent); w.exec();
// Unattended: TFormImport w(dm);  (never shown)
//             for each file: w.SubeNum = branch; w.setFileName(path);
//                            w.BtnAktarClick(); w.BtnKaydetClick();
//             w.lastResult() tells how the last run ended.
// Save and Cancel close (hide) the window; it stays usable for further runs.
class TFormImport : public QDialog {
    Q_OBJECT
public:
    explicit TFormImport(TKoraDM& dm, QWidget* parent = nullptr);
    ~TFormImport() override;

    // Window state.
    quint32 ImpNo = 0;   // import number of the last run
    qint32 SubeNum = 0;  // branch of the run, 0 = none

    // Controls, under the names the rest of the suite knows them by.
    QComboBox* CmbSube = nullptr;
    QLabel* STFileName = nullptr;  // the file to import
    QLabel* STRecCnt = nullptr;    // line counter
    QTableView* RepGrid = nullptr;
    QPushButton* BtnAktar = nullptr;   // "&Aktarima basla"
    QPushButton* BtnKaydet = nullptr;  // "&Aktarimlari kaydet"
    QPushButton* BtnExit = nullptr;    // "I&ptal et ve çik"

    void setFileName(const QString& path);
    QString fileName() const;

    // Start: the branch step, the commit that begins the run, the file, the grid of the run.
    void BtnAktarClick();
    // Save: commits the run and closes the window.
    void BtnKaydetClick();
    // Cancel: rolls the run back and closes the window.
    void BtnExitClick();
    // Branch choice (multi-file mode).
    void CmbSubeChange(int index);

    const ImportEngine::Result& lastResult() const { return result_; }
    // The last run completed and Save committed it.
    bool saved() const {
        return saved_ && result_.status == ImportEngine::Result::Status::Completed;
    }
    bool running() const { return running_; }
    // The grid's rows (the rows of the last run).
    QSqlQueryModel* gridModel() const { return model_; }

    // Import number of the next runs (tests); the default draws at random.
    void setImpNoSource(std::function<quint32()> f) { impNoSource_ = std::move(f); }

protected:
    void reject() override;  // Esc and the window's close button cancel, as BtnExit does

private:
    void prepare();  // the file name and, in multi-file mode, the branch list, as it opens
    void showBranchInForce();
    void bindGrid();  // the grid over the PLUs as the run left them
    void releaseGrid();
    void finish(int code);
    void lineDone(int lines);

    TKoraDM& dm_;
    QSqlQueryModel* model_ = nullptr;
    ImportEngine::Result result_;
    std::function<quint32()> impNoSource_;
    bool running_ = false;
    bool runBegan_ = false;  // a run's transaction is open and unsaved
    bool saved_ = false;
    bool stopAsked_ = false;
    enum class After { Nothing, Save, Cancel } after_ = After::Nothing;
    QElapsedTimer paint_;
};
