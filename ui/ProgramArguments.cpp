/*
 * Reads the command line before any application object exists: converts argv to texts, strips Qt's
 * own window options, looks for a help request, and prints usage or a refusal.
 */
#include "ui/ProgramArguments.h"

#include <cstdio>

namespace programargs {
namespace {

// Qt's window options that take a value, and those that stand alone.
const QStringList kWithValue = {"platform",        "platformpluginpath",
                                "platformtheme",   "plugin",
                                "qwindowgeometry", "geometry",
                                "qwindowtitle",    "title",
                                "qwindowicon",     "icon",
                                "display",         "name",
                                "session",         "style",
                                "stylesheet"};
// Options match by their name after one or two dashes and before any "=".
const QStringList kAlone = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

}  // namespace

QStringList fromArgv(int argc, char** argv) {
    QStringList out;
    // argv[0], the program path, is skipped; each argument is decoded from the local 8-bit
    // encoding.
    for (int i = 1; i < argc; ++i) out << QString::fromLocal8Bit(argv[i]);
    return out;
}

QStringList withoutQtOptions(const QStringList& args) {
    QStringList out;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // "-" and "--" on their own are kept as ordinary arguments.
        if (a.startsWith(QLatin1Char('-')) && a != QLatin1String("-") && a != QLatin1String("--")) {
            QString name = a.mid(a.startsWith(QLatin1String("--")) ? 2 : 1);
            const int eq = name.indexOf(QLatin1Char('='));
            if (eq >= 0) name = name.left(eq);
            // A standalone option written with "=value" is kept, e.g. "-reverse=1" stays in the
            // list.
            if (kAlone.contains(name) && eq < 0) continue;
            if (kWithValue.contains(name)) {
                // Without "=" the next argument is the value and is dropped too: "-style Fusion"
                // drops both, "--style=Fusion" drops one; a trailing "-style" just ends the loop.
                if (eq < 0) ++i;  // the value follows
                continue;
            }
        }
        out << a;
    }
    return out;
}

bool asksHelp(const QStringList& args) {
    for (const QString& a : args)
        if (a == QLatin1String("--help") || a == QLatin1String("-h") || a == QLatin1String("-?"))
            return true;
    return false;
}

void printUsage(const QString& usage) {
    std::fputs(usage.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// The program name and the argument come first, then the usage, all on standard error; the exit
// code is left to the caller.
void refuse(const QString& program, const QString& argument, const QString& usage) {
    std::fprintf(stderr, "%s: unknown argument '%s'\n", program.toLocal8Bit().constData(),
                 argument.toLocal8Bit().constData());
    std::fputs(usage.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

}  // namespace programargs
