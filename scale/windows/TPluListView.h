#pragma once

#include <QElapsedTimer>
#include <QTableView>
#include <QWidget>

class PluListModel;
class QTimer;

// The grid of the PLU list (RepGrid): a click on a column header sorts by it, typing searches
// the current column, a double click asks for the editor. Rows after the first chunk are loaded
// while the window thread is idle.
class TPluListGrid : public QTableView {
    Q_OBJECT
public:
    explicit TPluListGrid(QWidget* parent = nullptr);
    // The text typed so far for the incremental search.
    const QString& searchText() const { return typed_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString typed_;
    QElapsedTimer lastKey_;
};

class TPluListView : public QWidget {
    Q_OBJECT
public:
    TPluListView(PluListModel* model, QWidget* parent = nullptr);

    TPluListGrid* grid() const { return RepGrid; }
    PluListModel* model() const { return model_; }
    // Reads the rows again and keeps the current PLU current when it is still there.
    void reload();
    // The shown columns, left to right.
    std::vector<int> visibleColumns() const;
    // Makes the shown row of a PLU key current.
    bool selectPlu(int sube, int dept, int plu);
    // The PLU key of the current row; false when there is none.
    bool currentPlu(int* sube, int* dept, int* plu) const;

signals:
    void editRequested();

private:
    void loadMore();
    PluListModel* model_;
    TPluListGrid* RepGrid = nullptr;
    QTimer* loader_ = nullptr;
};
