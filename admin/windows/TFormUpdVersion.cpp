/*
 * Shows the statements from VersionUpdate in a read-only text box and, when the version button is
 * pressed, hands the box's current lines to VersionUpdate::run. A callback moves the progress bar
 * and the counter label as each line is reached. Lines that fail are collected in failures_, which
 * feed both the error report and failures(). The dialog then closes as accepted, whatever the
 * outcome.
 */
#include "admin/windows/TFormUpdVersion.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "admin/VersionUpdate.h"
#include "admin/windows/WindowSupport.h"
#include "ui/Messages.h"

TFormUpdVersion::TFormUpdVersion(TKoraDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setObjectName(QStringLiteral("FormUpdVersion"));
    setWindowTitle(QStringLiteral("Veritabanı işlemleri"));
    // The title bar is shown without system buttons, so only the exit button rejects the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* top = new QVBoxLayout(this);
    BtnVersion = winsupport::toolButton(this, "BtnVersion", QStringLiteral("&Version ilerlet"));
    BtnCikis = winsupport::toolButton(this, "BtnCikis", QStringLiteral("   Ekrandan çık   "));
    top->addLayout(winsupport::toolRow({BtnVersion, BtnCikis}));
    auto* frame = new QGroupBox(QStringLiteral("Veri tabanı yenileme işlemleri"), this);
    auto* col = new QVBoxLayout(frame);
    MemoSQL = new QPlainTextEdit(frame);
    MemoSQL->setObjectName(QStringLiteral("MemoSQL"));
    MemoSQL->setReadOnly(true);
    MemoSQL->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoSQL->setAccessibleName(QStringLiteral("Veri tabanı yenileme komutları"));
    col->addWidget(MemoSQL, 1);
    auto* row = new QHBoxLayout;
    LblPos = new QLabel(QStringLiteral("0"), frame);
    LblPos->setObjectName(QStringLiteral("LblPos"));
    PrgBar = new QProgressBar(frame);
    PrgBar->setObjectName(QStringLiteral("PrgBar"));
    PrgBar->setValue(0);
    row->addWidget(LblPos);
    row->addWidget(PrgBar, 1);
    col->addLayout(row);
    top->addWidget(frame, 1);
    connect(BtnVersion, &QPushButton::clicked, this, &TFormUpdVersion::BtnVersionClick);
    connect(BtnCikis, &QPushButton::clicked, this, &QDialog::reject);
    resize(620, 420);
    winsupport::centreOn(this, parent);
    setStatements(VersionUpdate::statements());
}

void TFormUpdVersion::setStatements(const QStringList& lines) {
    MemoSQL->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormUpdVersion::BtnVersionClick() {
    const QString text = MemoSQL->toPlainText();
    // Splitting empty text would give one empty line; an empty list is used instead.
    const QStringList lines = text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    // At least 1 keeps the bar's range non-empty when there are no lines.
    PrgBar->setMaximum(std::max(1, static_cast<int>(lines.size())));
    failures_.clear();
    QString error;
    const bool ran = VersionUpdate::run(
        dm_, lines,
        [this](int i) {
            PrgBar->setValue(i);
            LblPos->setText(QString::number(i));
            // Repaints the progress during the run while leaving keys and clicks unprocessed, so
            // they cannot act in the middle of the update.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        },
        &failures_, &error);
    // The statement box is disabled once a run has been made.
    MemoSQL->setEnabled(false);
    if (!ran) {
        msg::error(QStringLiteral("Versiyon yenileme yapılamadı: %1").arg(error));
    } else if (!failures_.isEmpty()) {
        msg::error(QStringLiteral("Versiyon yenilemede %1 satır çalışmadı:\n%2")
                       .arg(failures_.size())
                       .arg(VersionUpdate::report(failures_)));
    }
    // Accepted in every case, including a run that failed.
    accept();
}
