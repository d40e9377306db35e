#pragma once

class QWidget;

namespace typedtext {

// Looks at every text typed into `window` (line edits, editable combo boxes, plain and rich
// text edits, in the order they were made) for a character the database's Windows-1254 cannot hold.
// At the first one: shows the Turkish message naming the field by its caption, puts the focus on it
// and returns false; the window keeps all its values. True when every text can be stored.
bool storable(QWidget* window);

}  // namespace typedtext
