#pragma once

#include <QDialog>
#include <functional>

#include "scale/PluListExport.h"

class QCheckBox;
class QGroupBox;
class QRadioButton;

// "Dosyaya aktarım parametreleri": the format of the PLU list export and whether to show the
// written file.
class TFrmDosyaExport : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDosyaExport(QWidget* parent = nullptr);

    pluexport::Format format() const;
    void setFormat(pluexport::Format f);
    bool showAfter() const;

    // Shows the dialog modally; true on "Aktarıma başla". A headless run without a script
    // answers "Vazgeç".
    bool run();
    // Test seam: while set, answers instead of a person (it may set the choices first).
    static std::function<bool(TFrmDosyaExport&)> script;

    QGroupBox* RadioGroup = nullptr;
    QRadioButton* Formats[5] = {};
    QCheckBox* ChkGoster = nullptr;
};
