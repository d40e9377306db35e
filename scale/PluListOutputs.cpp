/*
 * Writes a PLU list model to a file: writeList fetches every row before converting the chosen
 * columns, so the output holds the whole list; openFile only logs the path to stderr.
 */
#include "scale/PluListOutputs.h"

#include <cstdio>

#include "scale/PluListModel.h"

namespace pluoutputs {

bool writeList(PluListModel& model, const std::vector<int>& columns, pluexport::Format f,
               const QString& path, QString* error) {
    model.fetchAll();
    return pluexport::write(pluexport::fromModel(model, columns), f, path, error);
}

void printList(PluListModel& model, const std::vector<int>& columns, QWidget* parent,
               bool preview) {
    Q_UNUSED(model);
    Q_UNUSED(columns);
    Q_UNUSED(parent);
    Q_UNUSED(preview);
}

void openFile(const QString& path) {
    std::fprintf(stderr, "OPEN: %s\n", path.toLocal8Bit().constData());
}

}  // namespace pluoutputs
