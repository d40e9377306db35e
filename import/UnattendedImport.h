#pragma once

#include <QString>
#include <functional>

#include "import/ImportEngine.h"

class TKoraDM;

// One host file imported and saved without a window, as the import window's Start and Save do:
// the run's texts go to the message seam, the run is committed when it ends. True when the run
// completed and its commit held; false when nothing of it was kept. `result` (may be null) gets
// the run's result; its counts are those of what was kept (0 when nothing was).
bool importAndSave(TKoraDM& dm, int branch, const QString& file,
                   const std::function<quint32()>& impNoSource = {},
                   ImportEngine::Result* result = nullptr);
