// tarvik-web: the scales' state of every branch as pages and JSON, read-only, for a head office.
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

#include "data/AppSettings.h"
#include "data/StoreBranches.h"
#include "web/AccessGate.h"
#include "web/DatabasePages.h"
#include "web/ListenAddress.h"
#include "web/StatusServer.h"
#include "web/WebAccess.h"
#include "web/WebDatabase.h"
#include "web/WebRoutes.h"

namespace {

// Exit code for every argument error, matching the usage text.
constexpr int kUsageError = 64;

const char* const kUsage =
    "Kullanım: tarvik-web [--listen ADRES:PORT] [--idle-timeout SN] [--header-timeout SN]\n"
    "          tarvik-web --set-password [--user AD]\n"
    "\n"
    "Terazilerin durumunu salt okunur web sayfaları ve JSON olarak sunar:\n"
    "  /                                  her şube ve terazileri (60 sn'de bir yenilenir)\n"
    "  /scales/GRUP/MAKİNE                bir terazi ve son 200 denemesi\n"
    "  /api/status                        TarvikScale status --json ile aynı JSON\n"
    "  /api/scales/GRUP/MAKİNE/history    bir terazinin son 200 denemesi (JSON)\n"
    "  ?limit=N (en çok 1000) ve ?before=ZAMAN (JSON'daki next_before) daha eskileri verir.\n"
    "\n"
    "  --listen ADRES:PORT  dinlenecek adres (varsayılan 127.0.0.1:8470). Yerel makine dışındaki\n"
    "                       bir adres ancak parola tanımlıyken kabul edilir.\n"
    "  --idle-timeout SN    hiçbir şey gelmeyen bağlantının kapanacağı süre (varsayılan 30)\n"
    "  --header-timeout SN  isteğin ilk satırından başlığının sonuna kadar süre (varsayılan 10)\n"
    "  --set-password       [Web] User= ve parolanın tuzlu özetini Tarvik.ini'ye yazar; parola\n"
    "                       terminalden, ekrana yansıtılmadan iki kez sorulur. Çalışan sunucu\n"
    "                       Tarvik.ini değişince yeni parolayı bir saniye içinde okur.\n"
    "  --user AD            --set-password ile: kullanıcı adı (varsayılan: kayıtlı ad, o da yoksa\n"
    "                       \"merkez\"); harf, rakam ve \". _ - @\", en çok 64 karakter.\n"
    "\n"
    "Ortam: TARVIK_HOME  Olvado.GDB ve Tarvik.ini'nin klasörü ([Database] Server= ile bir\n"
    "       veritabanı sunucusu).\n"
    "Çıkış kodları: 0 SIGTERM/SIGINT ile düzgün kapandı ya da parola yazıldı, 1 hata,\n"
    "       64 geçersiz argüman.\n";

// Prints the reason and then the whole usage, both on stderr.
int usageError(const QString& why) {
    std::fprintf(stderr, "tarvik-web: %s\n\n%s", why.toLocal8Bit().constData(), kUsage);
    return kUsageError;
}

int fail(const QString& why) {
    std::fprintf(stderr, "tarvik-web: %s\n", why.toLocal8Bit().constData());
    return 1;
}

// A line from the terminal with its echo off (from a pipe, the line as it comes).
bool readSecret(const char* prompt, std::string* out) {
    // The prompt goes to stderr and is flushed before the terminal mode changes, so it shows
    // before input is read.
    std::fputs(prompt, stderr);
    std::fflush(stderr);
    termios old{};
    // Echo is turned off only when stdin is a terminal whose settings could be read; piped input
    // is read as it comes.
    const bool tty = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        termios quiet = old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL keeps the newline echoed, so Enter still moves the cursor although the typed
        // characters stay hidden.
        quiet.c_lflag |= ECHONL;
        // TCSAFLUSH also discards input typed before the prompt.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool ok = static_cast<bool>(std::getline(std::cin, *out));
    // The old settings are restored whether or not getline succeeded. At end of input getline
    // fails and false is returned.
    if (tty) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    // Drops a trailing carriage return from CRLF input so it does not become part of the password.
    if (!out->empty() && out->back() == '\r') out->pop_back();
    return ok;
}

int setPassword(const QString& userArg) {
    WebAccess current;
    QString error;
    // An unreadable ini is tolerated when setting a password. With no --user, the stored user is
    // then taken as empty.
    if (!WebAccess::fromIni(&current, &error) && userArg.isEmpty()) current = WebAccess();
    // The user name is, in order, the --user argument, the stored user, then "merkez".
    QString user = userArg;
    if (user.isEmpty()) user = current.user();
    if (user.isEmpty()) user = QStringLiteral("merkez");
    if (!WebAccess::validUser(user, &error))
        return fail(error + QStringLiteral(" Hiçbir şey yazılmadı."));

    std::string first;
    std::string second;
    if (!readSecret("Yeni parola: ", &first)) return fail(QStringLiteral("Parola okunamadı."));
    if (!readSecret("Yeni parola (tekrar): ", &second))
        return fail(QStringLiteral("Parola okunamadı."));
    if (first != second) return fail(QStringLiteral("Parolalar aynı değil; hiçbir şey yazılmadı."));
    // size() counts bytes, so a UTF-8 password of four two-byte letters already passes.
    if (first.size() < 8)
        return fail(QStringLiteral("Parola en az 8 karakter olmalı; hiçbir şey yazılmadı."));

    const QString hash = WebAccess::hashPassword(QString::fromStdString(first));
    // The plain-text buffers are overwritten once the hash exists, on the success path before the
    // ini is written.
    std::fill(first.begin(), first.end(), '\0');
    std::fill(second.begin(), second.end(), '\0');
    if (!WebAccess::writeToIni(app::iniFileName(), user, hash, &error)) return fail(error);
    std::fprintf(stderr, "tarvik-web: %s kullanıcısının parola özeti %s dosyasına yazıldı.\n",
                 user.toLocal8Bit().constData(), app::iniFileName().toLocal8Bit().constData());
    return 0;
}

// A whole number of seconds from 1 to 3600 given to an option.
bool parseSeconds(const QString& text, int* out) {
    // toInt fails on anything but an integer. "0" and "3601" are refused by the range.
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < 1 || v > 3600) return false;
    *out = v;
    return true;
}

// SIGTERM and SIGINT end the event loop through a socket pair (a handler may only write).
int signalPipe[2] = {-1, -1};
// write is async-signal-safe. The byte's value is not used, only its arrival.
void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &c, 1);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Drops the program name.
    const QStringList args = app.arguments().mid(1);
    QString listenText = QString::fromLatin1(ListenAddress::kDefault);
    bool setPass = false;
    QString user;
    ServerLimits limits;
    // An option that takes a value but ends the list fails its i + 1 test and falls through to the
    // unknown-argument error. "--help" answers at once, but only after earlier arguments have
    // passed.
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == QLatin1String("--listen") && i + 1 < args.size()) {
            listenText = args[++i];
        } else if (a.startsWith(QLatin1String("--listen="))) {
            // 9 is the length of "--listen=".
            listenText = a.mid(9);
        } else if ((a == QLatin1String("--idle-timeout") ||
                    a == QLatin1String("--header-timeout")) &&
                   i + 1 < args.size()) {
            int* target = a == QLatin1String("--idle-timeout") ? &limits.idleTimeoutSeconds
                                                               : &limits.headerTimeoutSeconds;
            if (!parseSeconds(args[++i], target))
                return usageError(a +
                                  QStringLiteral(" 1 ile 3600 arasında bir saniye sayısı ister."));
        } else if (a == QLatin1String("--set-password")) {
            setPass = true;
        } else if (a == QLatin1String("--user") && i + 1 < args.size()) {
            user = args[++i];
        } else {
            return usageError(QStringLiteral("Bilinmeyen argüman: ") + a);
        }
    }
    // --set-password does not serve. Listen and timeout options given with it are parsed and then
    // ignored.
    if (setPass) return setPassword(user);
    if (!user.isEmpty()) return usageError(QStringLiteral("--user yalnızca --set-password ile."));

    ListenAddress address;
    QString error;
    // Checks run in order: the listen address, the ini access settings, password versus address,
    // then user versus password. Each failure ends the program before the database is touched.
    if (!ListenAddress::parse(listenText, &address, &error)) return usageError(error);
    WebAccess access;
    if (!WebAccess::fromIni(&access, &error)) return fail(error);
    if (!address.isLoopback() && !access.hasPassword())
        return fail(address.toString() +
                    QStringLiteral(
                        " yerel makine dışından erişilebilen bir adres; parola tanımlı olmadan "
                        "bu adreste dinlenmez. Önce \"tarvik-web --set-password\" ile bir parola "
                        "tanımlayın (ya da 127.0.0.1 üzerinde dinleyip önüne TLS yapan bir ters "
                        "vekil koyun)."));
    if (access.hasPassword() && access.user().isEmpty())
        return fail(app::iniFileName() + QStringLiteral(": [Web] User= boş."));

    app::DbSettings settings;
    if (!app::readDbSettings(&settings, &error)) return fail(error);
    // How long one read of every scale's state serves the requests that follow it.
    bool cacheOk = false;
    // A missing key yields the default, so only a value that is present can fail.
    const int cacheSeconds =
        WebAccess::webValue(app::iniFileName(), QStringLiteral("CacheSeconds"),
                            QString::number(DatabasePages::kDefaultCacheSeconds))
            .trimmed()
            .toInt(&cacheOk);
    // 0 is accepted as well as up to 3600.
    if (!cacheOk || cacheSeconds < 0 || cacheSeconds > 3600)
        return fail(app::iniFileName() +
                    QStringLiteral(": [Web] CacheSeconds= 0 ile 3600 arasında bir tam sayı "
                                   "olmalı."));
    // The connection used by the pages for serving.
    WebDatabase db(app::GDBFileName(), settings);
    // A store folder that names a branch the database does not hold is a setting to mend, not
    // an empty page to serve. A database that cannot be reached now is the pages' 503. The check
    // has a connection of its own: the serving thread makes its own.
    QVector<int> storeBranches;
    if (!storebranches::read(&storeBranches, &error)) return fail(error);
    if (!storeBranches.isEmpty()) {
        WebDatabase check(app::GDBFileName(), settings);
        bool defined = true;
        {
            // d lives in its own block so that no handle to the check connection is left when
            // check is destroyed.
            QSqlDatabase d;
            if (check.connection(&d, &error))
                defined = storebranches::allDefined(d, storeBranches, &error);
        }
        if (!defined) return fail(error);
    }
    // pages reads through db, routes renders pages, gate is built from the ini path and access,
    // and server uses both routes and gate. Each holds pointers to the ones before it, so they
    // must stay alive in this order until exec returns.
    DatabasePages pages(&db, cacheSeconds);
    WebRoutes routes(&pages, access);
    AccessGate gate(app::iniFileName(), access);
    StatusServer server(&routes, &gate, limits);

    // The listening socket is made here, so that a port in use is told, not ignored.
    const QString wanted = address.toString();
    const int listener = StatusServer::listenOn(&address, &error);
    if (listener < 0) return fail(wanted + QStringLiteral(" adresinde dinlenemiyor: ") + error);
    if (!server.start(listener, &error)) return fail(error);

    // The pair exists before the handlers are installed, so onSignal never writes to -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return fail(QStringLiteral("Sinyal kanalı açılamadı."));
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    // Runs in the event loop: it takes the byte and ends exec normally, so the exit code is 0.
    QObject::connect(&notifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &c, 1);
        std::fprintf(stderr, "tarvik-web: durduruldu.\n");
        app.quit();
    });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // Only SIGTERM and SIGINT are caught; other signals keep their default action.
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);

    // The address is printed after listenOn, so it shows what was actually bound.
    std::fprintf(stderr, "tarvik-web: http://%s/ adresinde dinleniyor (%s, %s)\n",
                 address.toString().toLocal8Bit().constData(),
                 app::GDBFileName().toLocal8Bit().constData(),
                 access.hasPassword() ? "parola ile" : "parolasız");
    std::fflush(stderr);
    const int code = app.exec();
    // The process ends here without detaching from the database: it holds no writes, and the
    // embedded engine's detach was seen to spin at this point, holding its lock table (and so
    // every other program on the machine) while it did. The engine frees the locks of a process
    // that has ended.
    std::fflush(nullptr);
    _exit(code);
}
