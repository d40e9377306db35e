#pragma once

#include <QString>

// Text put into a page: every character that could end an element or an attribute is escaped,
// so that a scale's description or an error text is shown, never run.
QString htmlEscape(const QString& text);
