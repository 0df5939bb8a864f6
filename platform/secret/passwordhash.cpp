/*
 * Turns a password into a text that carries its own salt and iteration count, and checks a typed
 * password against such a text. Making and checking share one derivation, so equal password, salt
 * and count lead to equal bytes. Checking splits the text at its dollar signs and validates the
 * parts before it spends time on the derivation. Failures come back as an empty value or false.
 */
#include "platform/secret/passwordhash.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace secret {

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
// A stored value may not make a login take minutes.
constexpr int kMaxIterations = 10'000'000;

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray bytes = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(bytes.constData(), int(bytes.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

} // namespace

QString hashPassword(const QString &password, int iterations)
{
    // The same bounds as in verifyPassword, so that no hash is made which could not be verified
    // later.
    if (iterations < 1 || iterations > kMaxIterations)
        return {};
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(salt.data()), kSaltBytes) != 1)
        return {};
    const QByteArray hash = derive(password, salt, iterations);
    if (hash.isEmpty())
        return {};
    return QStringLiteral("$%1$%2$%3$%4")
        .arg(kScheme)
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
}

bool isPasswordHash(const QString &stored)
{
    return stored.startsWith(u'$' + kScheme + u'$');
}

bool isPasswordHashOutdated(const QString &stored)
{
    if (!isPasswordHash(stored))
        return false;
    bool ok = false;
    // The text begins with a dollar sign, so field 0 is empty, field 1 the scheme and field 2 the
    // count.
    const int iterations = stored.section(u'$', 2, 2).toInt(&ok);
    return ok && iterations < kPasswordHashIterations;
}

bool verifyPassword(const QString &password, const QString &stored)
{
    const QStringList parts = stored.split(u'$');
    // "", scheme, iterations, salt, hash
    if (parts.size() != 5 || !parts[0].isEmpty() || parts[1] != kScheme)
        return false;
    bool ok = false;
    const int iterations = parts[2].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[3].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[4].toLatin1());
    if (salt.isEmpty() || expected.size() != kHashBytes)
        return false;
    const QByteArray actual = derive(password, salt, iterations);
    // A failed derivation is empty, and the size check keeps the comparison from reading past it.
    // CRYPTO_memcmp takes the same time wherever the bytes differ.
    return actual.size() == expected.size() && CRYPTO_memcmp(actual.constData(), expected.constData(), kHashBytes) == 0;
}

} // namespace secret
