#pragma once

#include <QString>

class TKoraDM;

// What a program's engines share for one run: the data module, the comms folder and whether an
// AC 4000 runs the producer program. The program's start builds it once and hands it on; nothing
// reaches it through a global.
struct KoraContext {
    TKoraDM* KoraDM = nullptr;   // the program's data module
    QString MX100_Path;          // the comms folder, with its trailing separator
    bool Ac4000_Urt_fl = false;  // AC 4000 records carry the producer fields
};
