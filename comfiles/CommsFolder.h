#pragma once

#include <QString>

class TKoraDM;

// The comms folder each program uses (with a trailing separator); app::mx100Folder() stands for
// C:\MX100\. Scale program: that folder when NETPARAM holds an Avery Berkel scale (Avery_var),
// else the program folder. Administration program: the program folder when NETPARAM holds a
// serial-link scale (ACBCAstra_var), else the MX100 folder. Both read NETPARAM of `dm`.
QString ScaleCommsFolder(const TKoraDM& dm);
QString AdminCommsFolder(const TKoraDM& dm);
