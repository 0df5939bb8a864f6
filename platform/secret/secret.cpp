#include "platform/secret/secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "platform/os/programname.h"

namespace secret {

namespace {

constexpr int kKeySize = 32;
constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr char kVersion = 1;
// Bound into every value, so that a blob made for some other purpose under the same key is
// refused.
constexpr char kPurpose[] = "pelkw7 stored secret v1";

QString g_keyFile;

using Key = std::array<unsigned char, kKeySize>;

// Wipes the key when it goes out of scope.
struct KeyHolder
{
    Key key{};
    ~KeyHolder() { OPENSSL_cleanse(key.data(), key.size()); }
};

bool readAll(int fd, unsigned char *buf, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    // The file must hold the key and nothing more.
    unsigned char extra = 0;
    return ::read(fd, &extra, 1) == 0;
}

bool writeAll(int fd, const unsigned char *buf, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, buf + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Reads the key; a file that is not a plain file of this user is refused, and one that others
// may read is closed to them first.
bool loadKey(const QByteArray &path, Key &key)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0600) == 0;
    ok = ok && readAll(fd, key.data(), key.size());
    ::close(fd);
    return ok;
}

// Makes a new key file; false when it exists already or cannot be made.
bool createKey(const QByteArray &path, Key &key, bool *existed)
{
    *existed = false;
    if (RAND_bytes(key.data(), int(key.size())) != 1)
        return false;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *existed = errno == EEXIST;
        return false;
    }
    const bool ok = writeAll(fd, key.data(), key.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok)
        ::unlink(path.constData());
    return ok;
}

bool obtainKey(Key &key, bool create)
{
    const QString file = keyFile();
    const QByteArray path = QFile::encodeName(file);
    if (loadKey(path, key))
        return true;
    if (!create || QFileInfo::exists(file) || QFileInfo(file).isSymLink())
        return false;
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    bool existed = false;
    if (createKey(path, key, &existed))
        return true;
    // Another copy of the program made it at the same moment.
    return existed && loadKey(path, key);
}

struct CipherCtx
{
    EVP_CIPHER_CTX *ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

QString keyFile()
{
    if (!g_keyFile.isEmpty())
        return g_keyFile;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + os::programName() + QStringLiteral("/user.key");
}

void setKeyFile(const QString &path)
{
    g_keyFile = path;
}

std::optional<QByteArray> protect(const QByteArray &plain)
{
    KeyHolder k;
    if (!obtainKey(k.key, true))
        return std::nullopt;
    unsigned char nonce[kNonceSize];
    if (RAND_bytes(nonce, kNonceSize) != 1)
        return std::nullopt;
    CipherCtx c;
    QByteArray out;
    out.resize(1 + kNonceSize + plain.size() + kTagSize);
    out[0] = kVersion;
    memcpy(out.data() + 1, nonce, kNonceSize);
    auto *cipher = reinterpret_cast<unsigned char *>(out.data() + 1 + kNonceSize);
    int len = 0;
    int total = 0;
    if (!c.ctx || EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, k.key.data(), nonce) != 1
        || EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(kPurpose),
                             int(sizeof(kPurpose) - 1)) != 1
        || EVP_EncryptUpdate(c.ctx, cipher, &len, reinterpret_cast<const unsigned char *>(plain.constData()),
                             int(plain.size())) != 1)
        return std::nullopt;
    total = len;
    if (EVP_EncryptFinal_ex(c.ctx, cipher + total, &len) != 1)
        return std::nullopt;
    total += len;
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, cipher + total) != 1)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> unprotect(const QByteArray &blob)
{
    if (blob.size() < 1 + kNonceSize + kTagSize || blob[0] != kVersion)
        return std::nullopt;
    KeyHolder k;
    if (!obtainKey(k.key, false))
        return std::nullopt;
    const auto *nonce = reinterpret_cast<const unsigned char *>(blob.constData() + 1);
    const auto *cipher = nonce + kNonceSize;
    const int cipherLen = int(blob.size()) - 1 - kNonceSize - kTagSize;
    QByteArray tag = blob.right(kTagSize);
    QByteArray plain(cipherLen, Qt::Uninitialized);
    CipherCtx c;
    int len = 0;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1
        || EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, k.key.data(), nonce) != 1
        || EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(kPurpose),
                             int(sizeof(kPurpose) - 1)) != 1
        || EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char *>(plain.data()), &len, cipher, cipherLen) != 1
        || EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag.data()) != 1)
        return std::nullopt;
    int finalLen = 0;
    if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char *>(plain.data()) + len, &finalLen) != 1) {
        OPENSSL_cleanse(plain.data(), size_t(plain.size()));
        return std::nullopt;
    }
    return plain;
}

} // namespace secret
