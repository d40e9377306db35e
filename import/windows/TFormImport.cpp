/*
 * A modal import dialog: the constructor lays out the branch list, file name, line counter, result
 * grid and three buttons, then prepare() fills the file name and branch list from the parameters.
 * BtnAktarClick runs an ImportEngine synchronously, and lineDone's processEvents lets Save and
 * Cancel clicks arrive mid-run; those are parked in after_ and carried out when the run returns.
 * After a run the grid shows its rows through a filter on IBPLU and a query model, and Save
 * commits or Cancel rolls back. Both must first release the grid's cursor, and both drop the IBPLU
 * filter before the dialog closes.
 */
#include "import/windows/TFormImport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <QVBoxLayout>

#include "data/DbError.h"
#include "data/StopRequest.h"
#include "data/TKoraDM.h"
#include "data/VarParam.h"
#include "ui/Messages.h"

namespace {

// One grid column: the PLUTABLE column selected and its header text, where a null caption keeps
// the column in the query but hides it.
struct GridColumn {
    const char* column;
    const char* caption;  // null: hidden
};

// The order here is the grid's column order: bindGrid selects these columns in this sequence, so
// model column i is always kGrid[i]. The last four rows have no caption and are hidden.
const GridColumn kGrid[] = {
    {"SUBENO", "Sube no"},
    {"DEPKODU", "Dept. kodu"},
    {"PLUKODU", "PLU kodu"},
    {"PLUISMI", "Tanimi"},
    {"ITEMKOD", "Barkod"},
    {"PRICE", "Fiat"},
    {"LABELFORMAT", "Etiket sekli"},
    {"WEIGHT_MODE", "Agirlik selki"},
    {"FIXWEIGHT", "Sabit agr."},
    {"TAREKODU", "Dara kodu"},
    {"TARE", "Dara"},
    {"SHELF_LIFE", "Raf ömrü"},
    {"ISHIDA_KIND", "Ishida"},
    {"ARTICLETXT2", "Tanim 2"},
    {"ARTICLETXT3", "Tanim 3"},
    {"ARTICLEFNT1", "Font 1"},
    {"ARTICLEFNT2", "Font 2"},
    {"ARTICLEFNT3", "Font 3"},
    {"SALESMES1", "Satis mesaji 1"},
    {"SALESMES2", "Satis mesaji 2"},
    {"BERKEL_KIND", nullptr},
    {"ARTICLETXT1", nullptr},
    {"RECCHANGED", nullptr},
    {"SELECTED", nullptr},
};

// Time between repaints while a run is going.
constexpr int kPaintMs = 40;

}  // namespace

// prepare() runs last because it fills CmbSube and STFileName, which must exist by then.
TFormImport::TFormImport(TKoraDM& dm, QWidget* parent) : QDialog(parent), dm_(dm) {
    setWindowTitle(QStringLiteral("Dosyadan Import"));
    resize(713, 487);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Sube no"), this));
    CmbSube = new QComboBox(this);
    CmbSube->setMinimumWidth(160);
    top->addWidget(CmbSube);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("Aktarilacak dosya adi :"), this));
    STFileName = new QLabel(this);
    top->addWidget(STFileName, 1);
    STRecCnt = new QLabel(QStringLiteral("0"), this);
    STRecCnt->setMinimumWidth(70);
    STRecCnt->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(STRecCnt);

    RepGrid = new QTableView(this);
    RepGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    RepGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    model_ = new QSqlQueryModel(this);
    RepGrid->setModel(model_);

    auto* buttons = new QHBoxLayout;
    BtnAktar = new QPushButton(QStringLiteral("&Aktarima basla"), this);
    BtnKaydet = new QPushButton(QStringLiteral("&Aktarimlari kaydet"), this);
    BtnExit = new QPushButton(QStringLiteral("I&ptal et ve çik"), this);
    // With autoDefault off, focusing a button does not make it the dialog's default, so Enter does
    // not start, save or cancel a run.
    BtnAktar->setAutoDefault(false);
    BtnKaydet->setAutoDefault(false);
    BtnExit->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(BtnAktar);
    buttons->addWidget(BtnKaydet);
    buttons->addWidget(BtnExit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(RepGrid, 1);
    layout->addLayout(buttons);

    connect(BtnAktar, &QPushButton::clicked, this, [this] { BtnAktarClick(); });
    connect(BtnKaydet, &QPushButton::clicked, this, [this] { BtnKaydetClick(); });
    connect(BtnExit, &QPushButton::clicked, this, [this] { BtnExitClick(); });
    // activated fires only on user choices, so the programmatic index changes in prepare() and
    // showBranchInForce() never reach CmbSubeChange.
    connect(CmbSube, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { CmbSubeChange(i); });

    // Centres the window on the primary screen's free area; with no screen it stays where Qt put
    // it.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.center() - QPoint(width() / 2, height() / 2));
    }
    prepare();
}

// Drops the filter this dialog put on the shared IBPLU table; a DbError is swallowed because a
// destructor must not throw.
TFormImport::~TFormImport() {
    releaseGrid();
    if (dm_.IBPLU.filtered()) {
        try {
            dm_.IBPLU.setFiltered(false);
        } catch (const DbError&) {
        }
    }
}

void TFormImport::setFileName(const QString& path) {
    STFileName->setText(path);
}
QString TFormImport::fileName() const {
    return STFileName->text();
}

// Single-file mode takes the file from IMPORTDOSYA and disables the branch list. Multi-file mode
// lists the branches as "code-name" and clears the file name, so no run has a file until a branch
// is accepted.
void TFormImport::prepare() {
    VarParam p(dm_.IBTblParam);
    STFileName->setText(p.asString(QStringLiteral("IMPORTDOSYA")));
    CmbSube->setEnabled(false);
    if (p.flag(QStringLiteral("MULTIFILEMODE"))) {
        // Blocks the combo's signals while it is refilled and its index is set.
        QSignalBlocker block(CmbSube);
        CmbSube->setEnabled(true);
        CmbSube->clear();
        QSqlQuery q(QSqlDatabase::database(dm_.trnParamConnection(), false));
        q.setForwardOnly(true);
        QStringList items;
        if (q.exec(QStringLiteral("select SUBEKODU, TANIMI from SUBETANIM ORDER BY SUBEKODU"))) {
            while (q.next())
                items << QStringLiteral("%1-%2").arg(q.value(0).toInt()).arg(q.value(1).toString());
        }
        q.finish();
        // "0-YOK" is added only when some branch exists, so an empty SUBETANIM leaves an empty,
        // disabled list.
        if (!items.isEmpty()) items.prepend(QStringLiteral("0-YOK"));
        CmbSube->addItems(items);
        if (items.isEmpty())
            CmbSube->setEnabled(false);
        else
            CmbSube->setCurrentIndex(0);
        STFileName->clear();
    }
    // Each opening starts with no branch, whatever an earlier run used.
    SubeNum = 0;
    BtnKaydet->setEnabled(false);
}

// The number before the first '-' is the branch, so "12-Merkez" gives 12. IBSube is briefly
// filtered to that code to read its SUBEIMPDOSYA. A missing row, an empty file name, an
// unresolvable file or a DbError restores the previous SubeNum, and the file name changes only
// when all checks pass.
void TFormImport::CmbSubeChange(int index) {
    if (running_) return;  // the run keeps the branch it started with
    const QString item = CmbSube->itemText(index);
    const qint32 old = SubeNum;
    SubeNum = item.section(QLatin1Char('-'), 0, 0).trimmed().toInt();
    DataSet& sube = dm_.IBSube;
    const QString oldFilter = sube.filter();
    const bool wasFiltered = sube.filtered();
    try {
        sube.setFilter(QStringLiteral("SUBEKODU = %1").arg(SubeNum));
        sube.setFiltered(true);
        if (sube.isEmpty()) {
            msg::show(QStringLiteral("Şube bulunamadı !"));
            SubeNum = old;
        } else {
            const QString file = sube.asString(QStringLiteral("SUBEIMPDOSYA"));
            if (file.isEmpty()) {
                msg::show(QStringLiteral("Şube import dosya adı girilmemiş !"));
                SubeNum = old;
            } else if (!QFileInfo::exists(ImportEngine::resolveFile(file))) {
                // Named, so that the user knows which path to put right.
                msg::show(QStringLiteral("Şube dosyası bulunamadı !\r%1")
                              .arg(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath())));
                SubeNum = old;
            } else {
                STFileName->setText(file);
            }
        }
        // Puts back the filter state the caller had on IBSube, in reverse order of setting it.
        sube.setFiltered(wasFiltered);
        sube.setFilter(oldFilter);
    } catch (const DbError& e) {
        msg::error(e.message());
        SubeNum = old;
    }
    // With no branch in force there is no file either.
    if (SubeNum == 0) STFileName->clear();
    // A refused choice must not stay on show: the list names the branch a run would import.
    showBranchInForce();
}

// Selects the list item whose code equals SubeNum without emitting activated. When no item
// matches, the selection is left as it is.
void TFormImport::showBranchInForce() {
    for (int i = 0; i < CmbSube->count(); ++i) {
        if (CmbSube->itemText(i).section(QLatin1Char('-'), 0, 0).trimmed().toInt() == SubeNum) {
            if (CmbSube->currentIndex() != i) {
                const QSignalBlocker block(CmbSube);
                CmbSube->setCurrentIndex(i);
            }
            return;
        }
    }
}

// Repaints at most once every kPaintMs (40 ms), however fast lines arrive. processEvents is what
// lets clicks reach the buttons during a run, and running_ guards against re-entry.
void TFormImport::lineDone(int lines) {
    if (paint_.isValid() && paint_.elapsed() < kPaintMs) return;
    STRecCnt->setText(QString::number(lines));
    QCoreApplication::processEvents();
    paint_.restart();
}

// The running_ guard matters because processEvents in lineDone can deliver a second click on this
// button while engine.run is still inside this call.
void TFormImport::BtnAktarClick() {
    if (running_) return;
    running_ = true;
    stopAsked_ = false;
    // An open grid cursor from an earlier run must be closed before the engine's commit begins the
    // new run.
    releaseGrid();
    ImportEngine engine(dm_);
    engine.onLine = [this](int lines) { lineDone(lines); };
    // A signal that ends the program ends the run too, between two lines.
    engine.stopRequested = [this] { return stopAsked_ || stoprequest::requested(); };
    // Only a source set through setImpNoSource replaces the engine's own import-number draw.
    if (impNoSource_) engine.drawImpNo = impNoSource_;
    // Invalidate-then-start restarts the throttle, so lineDone measures from this run's start.
    paint_.invalidate();
    paint_.start();
    // The counter shows this run's lines.
    STRecCnt->setText(QStringLiteral("0"));
    result_ = engine.run(SubeNum, STFileName->text());
    saved_ = false;
    running_ = false;
    using Status = ImportEngine::Result::Status;
    // A run that did not complete was rolled back: there is nothing to save.
    const bool kept = result_.status != Status::Failed && result_.status != Status::Aborted;
    // Without began there was no run transaction, and ImpNo and runBegan_ keep their values. A
    // Failed or Aborted run leaves runBegan_ false, because its rows were already rolled back.
    if (result_.began) {
        ImpNo = result_.impNo;
        runBegan_ = kept;
    }
    STRecCnt->setText(QString::number(result_.lines));
    // The grid shows what the run left; saving needs lines that were kept.
    if (result_.began) bindGrid();
    // Save needs a kept run that counted at least one line; a kept run with 0 lines cannot be
    // saved, only cancelled.
    BtnKaydet->setEnabled(kept && STRecCnt->text() != QLatin1String("0"));
    // A Cancel clicked during the run suppresses the run's message, since the window is about to
    // close.
    if (!result_.message.isEmpty() && after_ != After::Cancel) {
        const bool failure = result_.status == ImportEngine::Result::Status::Failed;
        msg::show(result_.message, failure ? msg::Kind::Error : msg::Kind::Information);
    }
    // after_ is cleared before acting so the next run never inherits a deferred Save or Cancel. A
    // later click overwrites an earlier one, so at most one of the two runs.
    const After next = after_;
    after_ = After::Nothing;
    if (next == After::Save) BtnKaydetClick();
    if (next == After::Cancel) BtnExitClick();
}

// The IBPLU filter and the SQL select the same rows. For example, ImpNo 5 and SubeNum 3 give
// "SELECTED = 5 AND SUBENO = 3", and SubeNum 0 drops the branch condition. If setting the filter
// fails, the grid stays empty, because releaseGrid already cleared it.
void TFormImport::bindGrid() {
    releaseGrid();
    DataSet& plu = dm_.IBPLU;
    QString filter = QStringLiteral("SELECTED = %1").arg(ImpNo);
    if (SubeNum > 0) filter += QStringLiteral(" AND SUBENO = %1").arg(SubeNum);
    try {
        plu.setFilter(filter);
        plu.setFiltered(true);
    } catch (const DbError& e) {
        msg::error(e.message());
        return;
    }
    QStringList cols;
    for (const auto& c : kGrid) cols << QString::fromLatin1(c.column);
    QString sql = QStringLiteral("SELECT %1 FROM PLUTABLE WHERE SELECTED = ?").arg(cols.join(", "));
    if (SubeNum > 0) sql += QStringLiteral(" AND SUBENO = ?");
    sql += QStringLiteral(" ORDER BY PLUKODU, DEPKODU, SUBENO");
    QSqlQuery q(QSqlDatabase::database(dm_.transParamConnection(), false));
    q.prepare(sql);
    q.bindValue(0, int(ImpNo));
    // The branch is the second positional value, bound only when its condition was appended.
    if (SubeNum > 0) q.bindValue(1, SubeNum);
    q.exec();
    // The model takes over the executed query, and with it the open cursor that releaseGrid later
    // closes.
    model_->setQuery(std::move(q));
    for (int i = 0; i < int(std::size(kGrid)); ++i) {
        if (kGrid[i].caption) {
            model_->setHeaderData(i, Qt::Horizontal, QString::fromUtf8(kGrid[i].caption));
            RepGrid->setColumnHidden(i, false);
        } else {
            RepGrid->setColumnHidden(i, true);
        }
    }
}

void TFormImport::releaseGrid() {
    // The grid's cursor must be gone before the transaction ends.
    if (model_) model_->clear();
}

// A Save clicked mid-run is deferred: BtnAktarClick calls this again once the engine returns. If
// the commit fails, the run is rolled back and the window stays open; a Completed run's marker is
// removed, and Save's state is left for the next run.
void TFormImport::BtnKaydetClick() {
    if (running_) {
        after_ = After::Save;
        return;
    }
    releaseGrid();
    try {
        dm_.commit();
    } catch (const DbError& e) {
        // Nothing of the run is kept; the marker of a completed run must not say otherwise.
        try {
            dm_.rollback();
        } catch (const DbError&) {
        }
        if (result_.status == ImportEngine::Result::Status::Completed)
            ImportEngine::removeMarker(STFileName->text());
        runBegan_ = false;
        msg::error(e.message());
        return;
    }
    saved_ = true;
    runBegan_ = false;
    finish(QDialog::Accepted);
}

// Mid-run, Cancel sets stopAsked_, which the engine polls through stopRequested between lines;
// BtnAktarClick then calls this again after the engine returns.
void TFormImport::BtnExitClick() {
    if (running_) {
        after_ = After::Cancel;
        stopAsked_ = true;
        return;
    }
    releaseGrid();
    // Whatever a run wrote since the commit that began it goes, also when it counted no line
    // (the emptied table of a rebuild).
    if (runBegan_ || STRecCnt->text() != QLatin1String("0")) {
        try {
            dm_.rollback();
        } catch (const DbError& e) {
            msg::error(e.message());
        }
        runBegan_ = false;
    }
    finish(QDialog::Rejected);
}

// The IBPLU filter is dropped before done(). A failure there is shown but does not keep the window
// open.
void TFormImport::finish(int code) {
    if (dm_.IBPLU.filtered()) {
        try {
            dm_.IBPLU.setFiltered(false);
        } catch (const DbError& e) {
            msg::error(e.message());
        }
    }
    done(code);
}

void TFormImport::reject() {
    // Esc or the title bar's close button: as Cancel. While a run goes, it ends it first.
    BtnExitClick();
}
