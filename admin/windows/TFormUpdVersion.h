#pragma once

#include <QDialog>
#include <QStringList>
#include <QVector>

#include "data/DatabaseFile.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TKoraDM;

// "Veritabanı işlemleri" (version update): runs the layout's update list, the same list as
// `tarvikdb upgrade`, line by line. A failing line does not stop the others; afterwards the
// failed lines are shown with the database's words, and the window closes.
class TFormUpdVersion : public QDialog {
    Q_OBJECT
public:
    explicit TFormUpdVersion(TKoraDM& dm, QWidget* parent = nullptr);

    // The lines the update runs (tests give their own).
    void setStatements(const QStringList& lines);

    QPlainTextEdit* MemoSQL = nullptr;
    QLabel* LblPos = nullptr;
    QProgressBar* PrgBar = nullptr;
    QPushButton* BtnVersion = nullptr;
    QPushButton* BtnCikis = nullptr;

    void BtnVersionClick();
    const QVector<dbfile::StatementFailure>& failures() const { return failures_; }

private:
    TKoraDM& dm_;
    QVector<dbfile::StatementFailure> failures_;
};
