#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

// Who may read the status pages: [Web] User= and PasswordHash= of Tarvik.ini. The hash is
// "pbkdf2-sha256$ITERATIONS$SALT$KEY" (salt and key in base64): a random salt per password and
// a slow derivation, so that a copied Tarvik.ini does not give the password away.
class WebAccess {
public:
    static constexpr int kIterations = 100000;

    WebAccess() = default;
    WebAccess(QString user, QString passwordHash);

    static constexpr int kMaxUserLength = 64;

    // Reads [Web] of the program folder's Tarvik.ini (missing file or keys: no password).
    static bool fromIni(WebAccess* out, QString* error);
    // The same from `iniFile`. The section and its keys are found in any letter case.
    static bool fromIniFile(const QString& iniFile, WebAccess* out, QString* error);
    // A value of [Web] (in any letter case) of `iniFile`; `fallback` when it is not there.
    static QString webValue(const QString& iniFile, const QString& key,
                            const QString& fallback = QString());
    // Whether a user name can be stored and sent: 1 to 64 letters, digits and ". _ - @" (no
    // ':', which ends the name in basic authentication, and nothing the settings file reads
    // otherwise: quotes, ',', ';', '\\', spaces, control characters). False and why.
    static bool validUser(const QString& user, QString* why);
    // Writes User= and PasswordHash= into [Web] of `iniFile` (a section of that name in any
    // letter case), keeping every other line as it is. The file is read back before it replaces
    // the old one: false and nothing changed unless the server would read exactly this user and
    // hash.
    static bool writeToIni(const QString& iniFile, const QString& user, const QString& passwordHash,
                           QString* error);

    static QString hashPassword(const QString& password, int iterations = kIterations);
    static bool verifyPassword(const QString& password, const QString& passwordHash);

    bool hasPassword() const { return !passwordHash_.isEmpty(); }
    const QString& user() const { return user_; }
    // Whether an Authorization header value ("Basic base64(user:password)") may read. Without a
    // password everyone may. A header that once verified is remembered (by its digest), so that
    // the slow derivation runs once per credential, not on every request.
    bool allows(const QByteArray& authorization);

    // The user name and password of a "Basic" Authorization value (the scheme in any letter
    // case); false when it is not one.
    static bool parseBasic(const QByteArray& authorization, QString* user, QString* password);
    // Whether `user` and `password` are the ones stored (the slow derivation, always run).
    bool checks(const QString& user, const QString& password) const;
    const QString& passwordHash() const { return passwordHash_; }

private:
    QString user_;
    QString passwordHash_;
    QSet<QByteArray> verified_;
};
