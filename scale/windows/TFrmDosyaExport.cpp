/*
 * Builds the modal dialog that asks for the PLU list export format and whether to open the written
 * file, then reads the answers back. The five radio buttons are created in the order of
 * pluexport::Format's values, so a button's index in Formats is the format's numeric value, and
 * format() and setFormat() convert by that index. run() is the single way in: an installed script
 * answers in place of the user, a headless run declines, and otherwise the dialog runs modally.
 */
#include "scale/windows/TFrmDosyaExport.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/Messages.h"

// Empty unless a test installs it; while it is empty, run() falls through to the headless check
// and then to the modal dialog.
std::function<bool(TFrmDosyaExport&)> TFrmDosyaExport::script;

TFrmDosyaExport::TFrmDosyaExport(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFrmDosyaExport"));
    setWindowTitle(QStringLiteral("Dosyaya aktarım parametreleri"));
    auto* layout = new QVBoxLayout(this);
    RadioGroup = new QGroupBox(QStringLiteral("Dosyaya aktarım şekli"), this);
    RadioGroup->setObjectName(QStringLiteral("RadioGroup"));
    auto* radios = new QVBoxLayout(RadioGroup);
    const char* names[] = {"RadXls", "RadHtml", "RadXml", "RadCsv", "RadTsv"};
    for (int i = 0; i < 5; ++i) {
        Formats[i] = new QRadioButton(pluexport::info(pluexport::Format(i)).caption, RadioGroup);
        Formats[i]->setObjectName(QString::fromLatin1(names[i]));
        radios->addWidget(Formats[i]);
    }
    Formats[0]->setChecked(true);
    layout->addWidget(RadioGroup);
    ChkGoster = new QCheckBox(QStringLiteral("Dosyayı aktardıktan sonra göster"), this);
    ChkGoster->setObjectName(QStringLiteral("ChkGoster"));
    layout->addWidget(ChkGoster);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("Aktarıma başla"), this);
    ok->setObjectName(QStringLiteral("BtnAktar"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Vazgeç"), this);
    cancel->setObjectName(QStringLiteral("BtnVazgec"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

pluexport::Format TFrmDosyaExport::format() const {
    for (int i = 0; i < 5; ++i)
        if (Formats[i]->isChecked()) return pluexport::Format(i);
    // Reached only if no button is checked; the constructor checks the first one, so this is a
    // fallback.
    return pluexport::Format::Workbook;
}

void TFrmDosyaExport::setFormat(pluexport::Format f) {
    Formats[static_cast<int>(f)]->setChecked(true);
}

bool TFrmDosyaExport::showAfter() const {
    return ChkGoster->isChecked();
}

bool TFrmDosyaExport::run() {
    if (script) return script(*this);
    if (msg::headless()) return false;
    return exec() == QDialog::Accepted;
}
