#pragma once

#include <QString>
#include <vector>

#include "scale/PluListExport.h"

class PluListModel;
class QWidget;

// The list outputs of the main window over the shared seams: the file written in a format, the
// print and its preview, the written file opened with the desktop's program.
namespace pluoutputs {

bool writeList(PluListModel& model, const std::vector<int>& columns, pluexport::Format f,
               const QString& path, QString* error);
void printList(PluListModel& model, const std::vector<int>& columns, QWidget* parent, bool preview);
void openFile(const QString& path);

}  // namespace pluoutputs
