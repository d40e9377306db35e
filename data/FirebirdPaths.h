#pragma once

// Firebird's client reads a database path in the character set of the process's locale
// (LC_CTYPE), and keeps the first one it saw; Qt always hands it UTF-8. Under a locale that is
// not UTF-8 ("C", as services, timers and cron jobs often run) a path with Turkish letters then
// ends in "Cannot transliterate". So before the client library is first used, the process's
// LC_CTYPE is made UTF-8; the user's other locale categories stay as they are.
namespace fbpaths {

// Idempotent; call before every connection or database creation.
void useUtf8();

}  // namespace fbpaths
