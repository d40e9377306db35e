/*
 * Reads and writes the status pages' credentials in the [Web] section of an INI file, and checks
 * the Basic Authorization headers that requests send. Keys are stored as a PBKDF2-SHA256 string,
 * and the password is derived again at check time, with a comparison that does not stop at the
 * first difference. writeToIni rewrites the file line by line. Before it replaces the file, it
 * reads the result back through fromIniFile, the same reader the server uses. allows keeps a small
 * set of header digests that have already been accepted, so a header that passed once is not
 * derived again.
 */
#include "web/WebAccess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include "data/AppSettings.h"

namespace {

// 32 bytes matches the SHA-256 output size, and verifyPassword rejects any stored key of another
// length.
constexpr int kKeyBytes = 32;
constexpr int kSaltBytes = 16;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Only the length check returns early; equal-length inputs always run through every byte.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // OR-ing every XOR collects any differing bit, so diff stays 0 only when all bytes match.
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

WebAccess::WebAccess(QString user, QString passwordHash)
    : user_(std::move(user)), passwordHash_(std::move(passwordHash)) {}

bool WebAccess::fromIni(WebAccess* out, QString* error) {
    return fromIniFile(app::iniFileName(), out, error);
}

namespace {

// The keys of every [Web] section of `ini`, in any letter case, by their name in upper case.
QMap<QString, QString> webSection(QSettings& ini) {
    QMap<QString, QString> values;
    for (const QString& group : ini.childGroups()) {
        // Every group whose name matches "Web" in any case is read, so "[web]" and "[WEB]" both
        // count. If several such groups repeat a key, the one read last wins through insert.
        if (group.compare(QLatin1String("Web"), Qt::CaseInsensitive) != 0) continue;
        ini.beginGroup(group);
        for (const QString& key : ini.childKeys()) {
            // Keys are stored in upper case so that lookups by name ignore letter case, for
            // example "user" and "User" both become "USER".
            const QVariant v = ini.value(key);
            // A value the file reads as a list (an unquoted ',') is kept as its joined text.
            values.insert(key.toUpper(), v.typeId() == QMetaType::QStringList
                                             ? v.toStringList().join(QLatin1Char(','))
                                             : v.toString());
        }
        ini.endGroup();
    }
    return values;
}

}  // namespace

QString WebAccess::webValue(const QString& iniFile, const QString& key, const QString& fallback) {
    if (!QFileInfo::exists(iniFile)) return fallback;
    QSettings ini(iniFile, QSettings::IniFormat);
    // A missing file and a missing key both give the fallback. The key is upper-cased to match how
    // webSection stores it.
    return webSection(ini).value(key.toUpper(), fallback);
}

bool WebAccess::fromIniFile(const QString& file, WebAccess* out, QString* error) {
    *out = WebAccess();
    // A missing file is not an error: out stays a default WebAccess with an empty hash, so
    // hasPassword() is false and allows() lets everyone read.
    if (!QFileInfo::exists(file)) return true;
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (error) *error = QStringLiteral("%1 adlı ayar dosyası okunamadı.").arg(file);
        return false;
    }
    const QMap<QString, QString> web = webSection(ini);
    const QString hash = web.value(QStringLiteral("PASSWORDHASH")).trimmed();
    // This is only a shape check for three '$' separators. Full parsing is left to verifyPassword,
    // which returns false on a malformed hash instead of failing here.
    if (!hash.isEmpty() && hash.split(QLatin1Char('$')).size() != 4) {
        if (error)
            *error = QStringLiteral(
                         "%1: [Web] PasswordHash= geçerli bir parola özeti değil; "
                         "tarvik-web --set-password ile yeniden yazın.")
                         .arg(file);
        return false;
    }
    *out = WebAccess(web.value(QStringLiteral("USER")).trimmed(), hash);
    return true;
}

bool WebAccess::validUser(const QString& user, QString* why) {
    auto refuse = [&](const QString& text) {
        if (why) *why = text;
        return false;
    };
    if (user.isEmpty()) return refuse(QStringLiteral("Kullanıcı adı boş olamaz."));
    if (user.size() > kMaxUserLength)
        return refuse(
            QStringLiteral("Kullanıcı adı en çok %1 karakter olabilir.").arg(kMaxUserLength));
    for (const QChar c : user) {
        if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('_') ||
            c == QLatin1Char('-') || c == QLatin1Char('@'))
            continue;
        // A visible character is quoted, and anything else is shown as its code. For example, a
        // tab becomes U+0009, padded to 4 hex digits.
        const QString shown =
            c.isPrint() && !c.isSpace()
                ? QStringLiteral("'") + c + QStringLiteral("'")
                : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        return refuse(QStringLiteral("Kullanıcı adında %1 olamaz: yalnızca harf, rakam ve "
                                     "\". _ - @\" kullanılabilir.")
                          .arg(shown));
    }
    return true;
}

bool WebAccess::writeToIni(const QString& iniFile, const QString& user, const QString& passwordHash,
                           QString* error) {
    if (!validUser(user, error)) return false;
    QStringList lines;
    QFile in(iniFile);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("%1 okunamadı: %2").arg(iniFile, in.errorString());
            return false;
        }
        // Reading line by line keeps comments and unknown keys that a QSettings round trip could
        // rewrite or drop. The trailing empty element after a final newline is removed so that the
        // join below does not add a blank line.
        lines = QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'));
        in.close();
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    }
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);

    // Drop the old values of [Web], then write the new ones right under its header.
    int header = -1;
    bool inWeb = false;
    QStringList kept;
    for (const QString& l : lines) {
        const QString t = l.trimmed();
        if (t.startsWith(QLatin1Char('['))) {
            inWeb = t.compare(QLatin1String("[Web]"), Qt::CaseInsensitive) == 0;
            // header is the index that the "[Web]" line itself will get in kept, because it is
            // appended just below. Only the first [Web] section is recorded, but User and
            // PasswordHash are dropped from every section of that name.
            if (inWeb && header < 0) header = kept.size();
        } else if (inWeb) {
            const QString key = t.section(QLatin1Char('='), 0, 0).trimmed();
            if (key.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0 ||
                key.compare(QLatin1String("PasswordHash"), Qt::CaseInsensitive) == 0)
                continue;
        }
        kept << l;
    }
    const QStringList values{QStringLiteral("User=") + user,
                             QStringLiteral("PasswordHash=") + passwordHash};
    if (header < 0) {
        // With no [Web] section, one is appended at the end, after a blank line if the last line
        // is not already blank.
        if (!kept.isEmpty() && !kept.last().trimmed().isEmpty()) kept << QString();
        kept << QStringLiteral("[Web]") << values;
    } else {
        // The values go right after the header line. For example, "[A]", "x=1", "[Web]",
        // "User=old", "Port=8" become "[A]", "x=1", "[Web]", "User=new", "PasswordHash=…",
        // "Port=8".
        for (int i = 0; i < values.size(); ++i) kept.insert(header + 1 + i, values[i]);
    }

    const QByteArray content = (kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();

    // What the server will read from this content, through the same reading, before the old
    // file is replaced.
    {
        QTemporaryDir scratch;
        const QString probe = scratch.filePath(QStringLiteral("Tarvik.ini"));
        QFile f(probe);
        if (!scratch.isValid() || !f.open(QIODevice::WriteOnly) ||
            f.write(content) != content.size()) {
            if (error) *error = QStringLiteral("Geçici dosya yazılamadı; hiçbir şey yazılmadı.");
            return false;
        }
        f.close();
        WebAccess readBack;
        QString why;
        // Lines the writer keeps, such as a second [Web] section or a malformed hash elsewhere,
        // can change what fromIniFile returns. The read-back makes sure the server would read
        // exactly this user and hash before anything is replaced.
        if (!fromIniFile(probe, &readBack, &why) || readBack.user() != user ||
            readBack.passwordHash() != passwordHash) {
            if (error)
                *error =
                    QStringLiteral(
                        "%1 içindeki satırlar yüzünden sunucu bu kullanıcıyı ve parolayı "
                        "okuyamazdı (%2); hiçbir şey yazılmadı.")
                        .arg(iniFile, why.isEmpty() ? QStringLiteral("[Web] başka okunuyor") : why);
            return false;
        }
    }

    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed write
    // leaves the old file as it was.
    QSaveFile out(iniFile);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("%1 yazılamadı: %2").arg(iniFile, out.errorString());
        return false;
    }
    out.write(content);
    if (!out.commit()) {
        if (error) *error = QStringLiteral("%1 yazılamadı: %2").arg(iniFile, out.errorString());
        return false;
    }
    return true;
}

QString WebAccess::hashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // The salt is filled 4 bytes at a time: 16 salt bytes divided by sizeof(quint32) gives 4
    // words.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
    // For example, 100000 iterations gives "pbkdf2-sha256$100000$<salt base64>$<key base64>", four
    // '$'-separated parts, as fromIniFile and verifyPassword expect.
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool WebAccess::verifyPassword(const QString& password, const QString& passwordHash) {
    const QStringList parts = passwordHash.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256")) return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    // Zero, negative or non-numeric iteration counts are rejected before derive runs.
    if (!ok || iterations < 1) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || key.size() != kKeyBytes) return false;
    return sameBytes(derive(password, salt, iterations), key);
}

bool WebAccess::parseBasic(const QByteArray& authorization, QString* user, QString* password) {
    // Oversized headers are refused before any base64 decoding or hashing is done.
    if (authorization.size() > 1024) return false;
    const QByteArray value = authorization.trimmed();
    const int space = value.indexOf(' ');
    if (space < 0 || value.left(space).compare("Basic", Qt::CaseInsensitive) != 0) return false;
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(space + 1).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    const QByteArray pair = decoded.decoded;
    // The split is at the first ':', so "user:pa:ss" gives the user "user" and the password
    // "pa:ss". validUser keeps ':' out of user names for this reason.
    const int colon = pair.indexOf(':');
    if (colon < 0) return false;
    *user = QString::fromUtf8(pair.left(colon));
    *password = QString::fromUtf8(pair.mid(colon + 1));
    return true;
}

bool WebAccess::checks(const QString& user, const QString& password) const {
    // The password is checked even for a wrong user: the answer takes as long either way.
    const bool passwordOk = verifyPassword(password, passwordHash_);
    return passwordOk && user == user_;
}

bool WebAccess::allows(const QByteArray& authorization) {
    if (!hasPassword()) return true;
    QString user;
    QString password;
    if (!parseBasic(authorization, &user, &password)) return false;
    // The cache key is the digest of the whole raw header, so the same credentials sent with
    // different spacing or scheme case are separate entries. parseBasic runs first, so malformed
    // headers are never cached.
    const QByteArray digest = QCryptographicHash::hash(authorization, QCryptographicHash::Sha256);
    if (verified_.contains(digest)) return true;
    if (!checks(user, password)) return false;
    // When the cache reaches 64 entries it is emptied completely rather than trimmed. The next
    // request of each user then runs the derivation once more.
    if (verified_.size() >= 64) verified_.clear();  // a handful of people read the pages
    verified_.insert(digest);
    return true;
}
