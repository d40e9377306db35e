#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// Qt's own texts (standard buttons, file and print dialogs, context menus) in Turkish, as the
// rest of the windows are.
namespace qttr {

// Loads Qt's Turkish catalogue from Qt's translations folder (or a "translations" folder beside
// the program) and installs it in the application, which owns it. Null when it could not be
// loaded; the windows then keep Qt's English texts.
QTranslator* install(QCoreApplication& app);

// The folder the catalogue was looked for in first.
QString folder();

}  // namespace qttr
