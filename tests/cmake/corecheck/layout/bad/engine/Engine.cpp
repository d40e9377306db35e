#include <QString>
#include <QtWidgets/QWidget>
#include "engine/windows/Window.h"
