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

    // Reads [Web] of the program folder's Tarvik.ini (missing file or keys: no password).
    static bool fromIni(WebAccess* out, QString* error);
    // Writes User= and PasswordHash= into [Web] of `iniFile`, keeping every other line as it is.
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

private:
    QString user_;
    QString passwordHash_;
    QSet<QByteArray> verified_;
};
