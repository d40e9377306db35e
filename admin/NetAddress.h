#pragma once

#include <QString>

// IPv4 addresses of the network machines as the address field of the machine dialogs shows them:
// four dot-separated parts of three digits ("192.168.001.010"). Every part is decimal; a leading
// zero never makes it octal.
namespace netaddr {

// The four parts as numbers when the text is four dot-separated groups of 1 to 3 digits, each
// 0 to 255 (blanks around a part are allowed).
bool parse(const QString& text, int parts[4]);
bool isValid(const QString& text);
// Every part left-padded with zeros to three digits: "192.168.1.10" -> "192.168.001.010".
// A text that is not an address comes back unchanged.
QString padded(const QString& text);
// Up to two leading zeros taken from every part: "192.168.001.010" -> "192.168.1.10",
// "000" -> "0". A text that is not an address comes back unchanged.
QString plain(const QString& text);
// The address field's typing: digits and dots only, at most four groups; a fourth digit in a
// group starts the next group, so "127000000071" reads "127.000.000.071" as the field shows it.
// `pos` (the cursor) moves with the dots put in. False when the text cannot be the beginning of
// an address (a letter, a fifth group): the keystroke is refused.
bool reshapeTyped(QString* text, int* pos);
// The message shown for a text that is not an address.
QString invalidMessage(const QString& text);

}  // namespace netaddr
