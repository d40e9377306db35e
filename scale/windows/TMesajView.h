#pragma once

#include <QWidget>
#include <functional>

class QAction;
class QGroupBox;
class QPlainTextEdit;
class QTableWidget;
class TKoraDM;

// The message definitions (GrpMesajTan): the MESAJLAR rows in a grid, the text of the chosen
// one, save (a commit point), add and delete.
class TMesajView : public QWidget {
    Q_OBJECT
public:
    TMesajView(TKoraDM& dm, QWidget* parent = nullptr);

    // Reads the rows of the data set into the grid.
    void showRows();
    void AMesKaydetExecute();
    void AMesEkleExecute();
    void AMesSilExecute();
    QAction* action(const QString& name) const;

    // Called after a save: the PLU editor's message lists are out of date.
    std::function<void()> onSaved;

    QGroupBox* GrpMesajTan = nullptr;
    QTableWidget* dxDBGrid1 = nullptr;
    QPlainTextEdit* MesajMemo = nullptr;

private:
    bool position(int row);
    void cellEdited(int row, int column);
    void fillMemo();
    // Posts the current row: a posted edit waits for Save.
    void posted();
    TKoraDM& dm_;
    bool filling_ = false;
    int current_ = -1;  // grid row the data set stands on
    std::vector<QAction*> actions_;
};
