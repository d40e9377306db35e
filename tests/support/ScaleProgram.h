// The built scale program started as its own process over a test's home folder.
#pragma once

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Starts TarvikScale `argument` with `home` as its home folder and no display; the caller waits.
// `noScreen`: as a scheduler starts it on a machine without a display, with no variable that
// names a display or a Qt platform.
inline void startScaleProgram(QProcess& p, const QString& home, const QStringList& arguments,
                              bool noScreen = false) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TARVIK_HOME", home);
    if (noScreen) {
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TARVIK_UNATTENDED"})
            env.remove(name);
    } else {
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath());
    p.start(qEnvironmentVariable("TARVIK_BIN") + "/TarvikScale", arguments);
}
inline void startScaleProgram(QProcess& p, const QString& home, const QString& argument,
                              bool noScreen = false) {
    startScaleProgram(p, home, QStringList{argument}, noScreen);
}

// The "MSG: " lines (each with its line end) among what the program wrote to its error output.
inline QString programMessages(QProcess& p) {
    QString messages;
    for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split('\n'))
        if (line.startsWith("MSG: ")) messages += line + "\n";
    return messages;
}
