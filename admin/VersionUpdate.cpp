/*
 * Runs the upgrade statements on the program's database. run() reads the database settings,
 * commits the data module and makes its data sets forget their column layouts. It then runs each
 * line through dbfile::executeEach and commits again to reopen the tables. report() turns the
 * failed lines into text.
 */
#include "admin/VersionUpdate.h"

#include "data/AppSettings.h"
#include "data/DbError.h"
#include "data/Schema.h"
#include "data/TKoraDM.h"

QStringList VersionUpdate::statements() {
    return schema::upgradeStatements();
}

bool VersionUpdate::run(TKoraDM& dm, const QStringList& lines,
                        const std::function<void(int)>& progress,
                        QVector<dbfile::StatementFailure>* failures, QString* error) {
    app::DbSettings settings;
    // Without the settings, run() returns false before the data module is touched.
    if (!app::readDbSettings(&settings, error)) return false;
    try {
        dm.commit();  // nothing of this program's session stays pending
        for (DataSet* ds : {&dm.IBPLU, &dm.IBFormat, &dm.IBDepartman, &dm.IBDara, &dm.IBMesaj,
                            &dm.IBFont, &dm.IBTblParam, &dm.IBDEPBAGLA, &dm.IBTblDefs,
                            &dm.IBPreDefs, &dm.IBTblDel, &dm.IBSube, &dm.IBTrans})
            ds->forgetLayout();  // the update may add columns
    } catch (const DbError& e) {
        if (error) *error = e.message();
        return false;
    }
    const bool ran = dbfile::executeEach(dm.gdbFile(), settings, lines, progress, failures, error);
    try {
        dm.commit();  // reopens every table, with the new columns
    } catch (const DbError& e) {
        // A commit failure is written to `error` only when the run itself succeeded, so the run's
        // own message is not overwritten; the answer is false either way.
        if (ran && error) *error = e.message();
        return false;
    }
    return ran;
}

QString VersionUpdate::report(const QVector<dbfile::StatementFailure>& failures) {
    QStringList out;
    // simplified() folds a multi-line database message into one line, so each failure keeps a line
    // of its own.
    for (const auto& f : failures)
        out << QStringLiteral("Satır %1: %2").arg(f.line).arg(f.error.simplified());
    return out.join(QLatin1Char('\n'));
}
