#pragma once

#include <QVector>
#include <QWidget>

#include "status/ScaleHistory.h"
#include "status/ScaleStatus.h"

class QLabel;
class QSplitter;
class QTableWidget;

// "Terazi durumu": every scale with its last attempt, last success, last result, PLUs pending
// and last error; under it the history of the scale selected in the list.
class TScaleStatusView : public QWidget {
    Q_OBJECT
public:
    explicit TScaleStatusView(QWidget* parent = nullptr);

    // Reads the list again on the connection `connectionName` and keeps the selected scale.
    void reload(const QString& connectionName);
    // Shows `scales`, read by the caller on `connectionName` (the history is read there), so that
    // the view and the scale tree's marks show one reading.
    void showScales(const QVector<status::ScaleStatus>& scales, const QString& connectionName);
    QTableWidget* scaleTable() const { return StatusGrid; }
    QTableWidget* historyTable() const { return HistoryGrid; }
    QSplitter* splitter() const { return Splitter; }
    const QVector<status::ScaleStatus>& scales() const { return list_; }

    // The texts the view and the scale tree show for a result and a state.
    static QString resultText(status::LastResult r);
    static QString timeText(const QDateTime& utc);
    // "Son gönderim başarılı (2026-12-13 22:05:00)" and the like: the tree mark's accessible text.
    static QString markText(const status::ScaleStatus& s);

    static constexpr int kHistoryRows = 200;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showHistory();

    QTableWidget* StatusGrid = nullptr;
    QTableWidget* HistoryGrid = nullptr;
    QLabel* HistoryCaption = nullptr;
    QSplitter* Splitter = nullptr;
    QString connection_;
    QVector<status::ScaleStatus> list_;
};
