#pragma once

// Zip archives over libzip: listing, extraction of one member chosen by its bare name, and
// writing (with or without a password). Knows nothing of what the archives hold; callers bring
// their own rules about which member they expect.
//
// Every failure is an ArchiveError whose kind says what went wrong and whose text is fit to be
// shown (the library's own wording where it has one).

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

namespace archive {

enum class ErrorKind {
    OpenFailed,      // the file is missing or cannot be read
    NotAnArchive,    // not a zip archive at all
    Corrupt,         // damaged archive or member (bad checksum, inconsistent directory)
    PasswordNeeded,  // the member is encrypted and no password was given
    WrongPassword,
    MemberNotFound,
    UnsafeMember,    // name with a folder part, an absolute path, "..", or a link
    TooLarge,        // the member exceeds the size bound
    WriteFailed,     // the destination cannot be written
    Unsupported,     // compression or encryption method the library cannot handle
    Cancelled,
};

class ArchiveError : public std::runtime_error
{
public:
    ArchiveError(ErrorKind kind, const QString &message, int libraryCode = 0);
    ErrorKind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // libzip's error number, 0 when the failure is ours.
    int libraryCode() const { return m_libraryCode; }

private:
    ErrorKind m_kind;
    QString m_message;
    int m_libraryCode;
};

struct ZipEntry
{
    QString name;            // as stored, with "/" between folders
    qint64 size = 0;         // unpacked
    qint64 packedSize = 0;
    QDateTime modified;      // local time; invalid when the archive does not say
    bool encrypted = false;
    bool directory = false;
    bool link = false;       // a symbolic link or reparse point

    QString fileName() const; // the part after the last separator
    QString folder() const;   // the part before it, empty for a bare name
};

// True when `name` is a plain file name: not empty, no folder separator of either kind, no
// drive colon, not "." or "..", no control characters.
bool isBareName(const QString &name);

struct ExtractLimits
{
    qint64 maxBytes = qint64(4) << 30;
};

class ZipReader
{
public:
    explicit ZipReader(const QString &archivePath);
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens the archive and reads its directory; throws ArchiveError.
    void open();
    bool isOpen() const { return m_zip != nullptr; }
    void close();

    // The bytes of the password as the archive's maker typed them (callers choose the encoding).
    void setPassword(const QByteArray &password) { m_password = password; }

    const QList<ZipEntry> &entries() const { return m_entries; }

    // Writes the member whose stored name equals `bareName`, ignoring case, into `folder` as a
    // file named `bareName`, and returns its path. Only a member stored under a bare name can
    // match; a member that would match but sits in a folder, climbs out with "..", is absolute or
    // is a link is refused (UnsafeMember). The member is written to a temporary file first and
    // replaces an existing file only when it was read whole with a good checksum.
    QString extractByBareName(const QString &bareName, const QString &folder, const ExtractLimits &limits = {});

private:
    int indexOfBareName(const QString &bareName) const;
    [[noreturn]] void throwLibraryError(int code, const QString &context) const;

    QString m_path;
    zip_t *m_zip = nullptr;
    QByteArray m_password;
    QList<ZipEntry> m_entries;
};

enum class Encryption { None, Aes256, Traditional };
enum class Compression { Store, Deflate };

class ZipWriter
{
public:
    enum class Mode {
        Replace, // a new archive, replacing a file of that name when close() succeeds
        Update,  // adds to the archive at that path when there is one (a new one otherwise)
    };
    // Creates `archivePath`, replacing a file of that name when close() succeeds (Update: adds to
    // the archive already there).
    explicit ZipWriter(const QString &archivePath, Mode mode = Mode::Replace);
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    // Applies to the entries added after it. Traditional encryption is weak and exists only for
    // readers that know nothing better.
    void setPassword(const QByteArray &password, Encryption method = Encryption::Aes256);
    void setCompression(Compression method, int level = 0);

    // The archive's comment, written by close().
    void setComment(const QString &comment);
    // The modification time of the entry stored under `entryName` (exact name); nullopt when the
    // archive holds no such entry. Opens the archive (throws ArchiveError).
    std::optional<QDateTime> entryModified(const QString &entryName);

    // Entry names are stored as given ("/" between folders).
    void addData(const QString &entryName, const QByteArray &data, const QDateTime &modified = {});
    void addFile(const QString &entryName, const QString &sourcePath);
    void addDirectory(const QString &entryName);
    void addSymlink(const QString &entryName, const QString &target);

    // Called with the share done (0..1) while close() writes; returning false cancels.
    void setProgress(std::function<bool(double)> progress) { m_progress = std::move(progress); }

    // Writes the archive; throws ArchiveError (Cancelled when the progress callback said so).
    void close();

private:
    void ensureOpen();
    qint64 addSource(const QString &entryName, zip_source_t *source);
    void applyEntrySettings(qint64 index);
    [[noreturn]] void throwArchiveError(const QString &context);

    QString m_path;
    Mode m_mode = Mode::Replace;
    zip_t *m_zip = nullptr;
    QByteArray m_password;
    QByteArray m_comment;
    bool m_hasComment = false;
    Encryption m_encryption = Encryption::None;
    Compression m_compression = Compression::Deflate;
    int m_level = 0;
    std::list<QByteArray> m_buffers; // kept alive until close(): libzip reads them then
    std::function<bool(double)> m_progress;
    bool m_cancelled = false;
};

} // namespace archive
