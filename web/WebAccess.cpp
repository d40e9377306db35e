#include "web/WebAccess.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

#include "data/AppSettings.h"

namespace {

constexpr int kKeyBytes = 32;
constexpr int kSaltBytes = 16;

QByteArray derive(const QString& password, const QByteArray& salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              iterations, kKeyBytes);
}

// Compares without stopping at the first difference.
bool sameBytes(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (int i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

}  // namespace

WebAccess::WebAccess(QString user, QString passwordHash)
    : user_(std::move(user)), passwordHash_(std::move(passwordHash)) {}

bool WebAccess::fromIni(WebAccess* out, QString* error) {
    const QString file = app::iniFileName();
    *out = WebAccess();
    if (!QFileInfo::exists(file)) return true;
    QSettings ini(file, QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) {
        if (error) *error = QStringLiteral("%1 adlı ayar dosyası okunamadı.").arg(file);
        return false;
    }
    const QString hash = ini.value(QStringLiteral("Web/PasswordHash")).toString().trimmed();
    if (!hash.isEmpty() && hash.split(QLatin1Char('$')).size() != 4) {
        if (error)
            *error = QStringLiteral(
                         "%1: [Web] PasswordHash= geçerli bir parola özeti değil; "
                         "tarvik-web --set-password ile yeniden yazın.")
                         .arg(file);
        return false;
    }
    *out = WebAccess(ini.value(QStringLiteral("Web/User")).toString().trimmed(), hash);
    return true;
}

bool WebAccess::writeToIni(const QString& iniFile, const QString& user, const QString& passwordHash,
                           QString* error) {
    QStringList lines;
    QFile in(iniFile);
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            if (error) *error = QStringLiteral("%1 okunamadı: %2").arg(iniFile, in.errorString());
            return false;
        }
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
        if (!kept.isEmpty() && !kept.last().trimmed().isEmpty()) kept << QString();
        kept << QStringLiteral("[Web]") << values;
    } else {
        for (int i = 0; i < values.size(); ++i) kept.insert(header + 1 + i, values[i]);
    }

    QSaveFile out(iniFile);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error) *error = QStringLiteral("%1 yazılamadı: %2").arg(iniFile, out.errorString());
        return false;
    }
    out.write((kept.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    if (!out.commit()) {
        if (error) *error = QStringLiteral("%1 yazılamadı: %2").arg(iniFile, out.errorString());
        return false;
    }
    return true;
}

QString WebAccess::hashPassword(const QString& password, int iterations) {
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()),
                                          kSaltBytes / int(sizeof(quint32)));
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
    if (!ok || iterations < 1) return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromBase64(parts[3].toLatin1());
    if (salt.isEmpty() || key.size() != kKeyBytes) return false;
    return sameBytes(derive(password, salt, iterations), key);
}

bool WebAccess::allows(const QByteArray& authorization) {
    if (!hasPassword()) return true;
    const QByteArray prefix("Basic ");
    if (!authorization.startsWith(prefix) || authorization.size() > 1024) return false;
    const QByteArray digest = QCryptographicHash::hash(authorization, QCryptographicHash::Sha256);
    if (verified_.contains(digest)) return true;
    const auto decoded = QByteArray::fromBase64Encoding(authorization.mid(prefix.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    const QByteArray pair = decoded.decoded;
    const int colon = pair.indexOf(':');
    if (colon < 0) return false;
    const QString user = QString::fromUtf8(pair.left(colon));
    const QString password = QString::fromUtf8(pair.mid(colon + 1));
    // The password is checked even for a wrong user: the answer takes as long either way.
    const bool passwordOk = verifyPassword(password, passwordHash_);
    if (!passwordOk || user != user_) return false;
    if (verified_.size() >= 64) verified_.clear();  // a handful of people read the pages
    verified_.insert(digest);
    return true;
}
