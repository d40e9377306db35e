/*
 * Writes, prints or previews the PLU list of a model over the chosen columns, and opens a written
 * file with the desktop's program.
 */
#include "scale/windows/PluListOutputs.h"

#include <QDateTime>
#include <QLocale>

#include "scale/PluListModel.h"
#include "ui/windows/DesktopOpen.h"
#include "ui/windows/Printing.h"

namespace pluoutputs {

bool writeList(PluListModel& model, const std::vector<int>& columns, pluexport::Format f,
               const QString& path, QString* error) {
    // All rows are fetched first so the file holds the whole list and not only the rows loaded so
    // far.
    model.fetchAll();
    return pluexport::write(pluexport::fromModel(model, columns), f, path, error);
}

void printList(PluListModel& model, const std::vector<int>& columns, QWidget* parent,
               bool preview) {
    model.fetchAll();
    // Headed with the current local time.
    const report::Document doc = pluexport::document(
        pluexport::fromModel(model, columns), QStringLiteral("PLU listesi"),
        QLocale().toString(QDateTime::currentDateTime(), QStringLiteral("dd.MM.yyyy HH:mm")));
    if (preview)
        printing::preview(doc, parent);
    else
        printing::print(doc, parent);
}

void openFile(const QString& path) {
    desk::open(path);
}

}  // namespace pluoutputs
