#include "tests/comfiles/ComFilesTestSupport.h"
