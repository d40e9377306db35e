#pragma once

#include <QByteArray>
#include <QString>

// The settings file Olvado.Ini; only the price divisor is used.
class OlvadoIni {
public:
    static int parseDivisor(const QByteArray& bytes);
    // The divisor from Olvado.Ini in `folder`; 1 when the file is missing or unreadable.
    static int ReadIniFile(const QString& folder);
    // The scale program's folder (DBASEPATH=), where its Status.log lies; empty when not given.
    static QString parseProgramFolder(const QByteArray& bytes);
    static QString ReadProgramFolder(const QString& folder);
};
