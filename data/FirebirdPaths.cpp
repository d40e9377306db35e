/*
 * When the current codeset is not UTF-8, switches only LC_CTYPE to the first of three UTF-8 locale
 * names the system accepts; on Windows it changes nothing.
 */
#include "data/FirebirdPaths.h"

#include <clocale>
#include <cstring>
#include <initializer_list>
#ifndef _WIN32
#include <langinfo.h>
#include <strings.h>
#endif

namespace fbpaths {

void useUtf8() {
#ifndef _WIN32
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0)) return;
    for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
        if (std::setlocale(LC_CTYPE, name)) return;
#endif
}

}  // namespace fbpaths
