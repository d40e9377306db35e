#pragma once

#include <QString>

// The one style sheet of the pages, inlined so that a page needs no second request: readable on
// a phone, failed scales in red.
QString pageStyle();
