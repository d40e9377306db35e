#include "import/UnattendedImport.h"

#include "data/DbError.h"
#include "data/StopRequest.h"
#include "data/TKoraDM.h"
#include "import/ImportEngine.h"
#include "ui/Messages.h"

bool importAndSave(TKoraDM& dm, int branch, const QString& file,
                   const std::function<quint32()>& impNoSource, ImportEngine::Result* out) {
    using Status = ImportEngine::Result::Status;
    ImportEngine engine(dm);
    // A signal that ends the program ends the run too, between two lines.
    engine.stopRequested = [] { return stoprequest::requested(); };
    if (impNoSource) engine.drawImpNo = impNoSource;
    const ImportEngine::Result result = engine.run(branch, file);
    if (out) *out = result;
    if (!result.message.isEmpty())
        msg::show(result.message,
                  result.status == Status::Failed ? msg::Kind::Error : msg::Kind::Information);
    try {
        dm.commit();
    } catch (const DbError& e) {
        // Nothing of the run is kept; the marker of a completed run must not say otherwise.
        try {
            dm.rollback();
        } catch (const DbError&) {
        }
        if (result.status == Status::Completed) ImportEngine::removeMarker(file);
        msg::error(e.message());
        if (out) {
            out->status = Status::Failed;
            out->added = out->updated = out->deleted = 0;
        }
        return false;
    }
    return result.status == Status::Completed;
}
