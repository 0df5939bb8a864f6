#include "platform/secret/secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <qt6keychain/keychain.h>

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
KeyStore *g_store = nullptr;
// The key the service gave, kept for the rest of the run: the service may ask the user to unlock
// it, which is to happen once, not for every password read.
QByteArray g_storeKey;
bool g_storeUnavailable = false;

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

KeyStore *storeInUse()
{
    if (g_store)
        return g_store;
    return g_keyFile.isEmpty() ? &desktopKeyStore() : nullptr;
}

bool obtainKeyFromFile(Key &key, bool create)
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

bool copyKey(const QByteArray &from, Key &key)
{
    if (from.size() != kKeySize)
        return false;
    memcpy(key.data(), from.constData(), kKeySize);
    return true;
}

// The key from the secret service; a key file found while the service has none moves into the
// service. Falls back to the file alone when no service answers (or it cannot store the key).
bool obtainKey(Key &key, bool create)
{
    KeyStore *store = storeInUse();
    if (!store || g_storeUnavailable)
        return obtainKeyFromFile(key, create);
    if (copyKey(g_storeKey, key))
        return true;
    QByteArray stored;
    switch (store->read(stored)) {
    case KeyStore::Read::Found: {
        const bool ok = copyKey(stored, key);
        if (ok)
            g_storeKey = stored;
        OPENSSL_cleanse(stored.data(), size_t(stored.size()));
        return ok;
    }
    case KeyStore::Read::Unavailable:
        g_storeUnavailable = true;
        return obtainKeyFromFile(key, create);
    case KeyStore::Read::NotFound:
        break;
    }
    const QString file = keyFile();
    const bool hadFile = QFileInfo::exists(file);
    if (hadFile) {
        if (!obtainKeyFromFile(key, false))
            return false;
    } else {
        if (!create)
            return false;
        if (RAND_bytes(key.data(), int(key.size())) != 1)
            return false;
    }
    const QByteArray bytes(reinterpret_cast<const char *>(key.data()), kKeySize);
    if (!store->write(bytes)) {
        // The service took no key: the file keeps (or gets) it.
        g_storeUnavailable = true;
        return hadFile || obtainKeyFromFile(key, create);
    }
    g_storeKey = bytes;
    if (hadFile) {
        // Moved: the service holds it now. The file's bytes are overwritten before it goes.
        QFile f(file);
        if (f.open(QIODevice::ReadWrite)) {
            f.write(QByteArray(kKeySize, '\0'));
            f.flush();
            f.close();
        }
        QFile::remove(file);
    }
    return true;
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
    g_storeKey.fill('\0');
    g_storeKey.clear();
    g_storeUnavailable = false;
}

void setKeyStore(KeyStore *store)
{
    g_store = store;
    g_storeKey.fill('\0');
    g_storeKey.clear();
    g_storeUnavailable = false;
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

namespace {

const QString kEntryName = QStringLiteral("stored password key");
// A service that asks the user to unlock it waits for them; one that never answers is given up.
constexpr int kServiceWaitMs = 120'000;

class DesktopKeyStore final : public KeyStore
{
public:
    Read read(QByteArray &key) override
    {
        if (!QCoreApplication::instance())
            return Read::Unavailable;
        QKeychain::ReadPasswordJob job(os::programName());
        job.setAutoDelete(false);
        job.setKey(kEntryName);
        if (!run(job))
            return Read::Unavailable;
        switch (job.error()) {
        case QKeychain::NoError:
            key = job.binaryData();
            return Read::Found;
        case QKeychain::EntryNotFound:
            return Read::NotFound;
        default:
            return Read::Unavailable;
        }
    }

    bool write(const QByteArray &key) override
    {
        if (!QCoreApplication::instance())
            return false;
        QKeychain::WritePasswordJob job(os::programName());
        job.setAutoDelete(false);
        job.setKey(kEntryName);
        job.setBinaryData(key);
        return run(job) && job.error() == QKeychain::NoError;
    }

private:
    // False when the service did not answer in time.
    static bool run(QKeychain::Job &job)
    {
        QEventLoop loop;
        bool finished = false;
        QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
            finished = true;
            loop.quit();
        });
        QTimer::singleShot(kServiceWaitMs, &loop, &QEventLoop::quit);
        job.start();
        if (!finished)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
        return finished;
    }
};

} // namespace

KeyStore &desktopKeyStore()
{
    static DesktopKeyStore store;
    return store;
}

} // namespace secret
