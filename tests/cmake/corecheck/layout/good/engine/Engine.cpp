#include <QString>
#include "engine/Core.h"
