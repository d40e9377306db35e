#pragma once

#include <QString>

// Numbers of Tarvik.ini, checked where they are read. A key that is missing or empty takes its
// default without a word; a value that is not a whole number, or lies outside its range, takes
// the default too, and the program says so once per run: a Turkish message naming the file,
// the section, the key, the value read and the value used instead.
namespace ini {

// The whole number of [section] key= in `file` (empty: the program folder's Tarvik.ini).
int number(const QString& section, const QString& key, int defaultValue, int min, int max,
           const QString& file = QString());

// The message for a value refused by number(): what a run shows.
QString refusedMessage(const QString& file, const QString& section, const QString& key,
                       const QString& value, int min, int max, int used);

// Whether `text` reads as a whole number in [min, max] (blanks around it allowed).
bool wholeInRange(const QString& text, int min, int max, int* value);

}  // namespace ini
