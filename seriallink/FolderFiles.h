#pragma once

#include <QString>

// File names of the comms folder compare without regard to case ("Kora.CMD" is "Kora.Cmd").
class FolderFiles {
public:
    // The path of the file in `folder` whose name matches `name` ignoring case; the plain
    // `folder/name` when none exists yet.
    static QString find(const QString& folder, const QString& name);
    // The device of serial port `n`: line "COMn=DEVICE" of Olvado.Ports in `folder`, else the
    // platform's own name for that port.
    static QString portDevice(const QString& folder, int n);
};
