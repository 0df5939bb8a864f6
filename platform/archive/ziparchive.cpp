/*
 * Reads and writes zip archives through libzip and turns its error codes into ArchiveError.
 * Reading goes from open(), which copies the archive's directory into m_entries, to
 * extractByBareName(), which looks a name up there and unpacks that member by its position.
 * Writing queues entries on a handle opened when first needed; libzip reads their contents and
 * produces the file only when close() runs, so buffers and source files must last until then. Both
 * classes own their libzip handle, and a null m_zip means that nothing is open.
 */
#include "platform/archive/ziparchive.h"

#include <sys/stat.h>

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <zip.h>

namespace archive {

namespace {

constexpr quint32 kReparsePointAttribute = 0x400; // FILE_ATTRIBUTE_REPARSE_POINT

// Folds libzip's many codes into the kinds a caller can act on. Codes not listed, such as
// ZIP_ER_CRC for a bad checksum, come out as Corrupt.
ErrorKind kindOfLibraryCode(int code)
{
    switch (code) {
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        return ErrorKind::OpenFailed;
    case ZIP_ER_NOZIP:
        return ErrorKind::NotAnArchive;
    case ZIP_ER_NOPASSWD:
        return ErrorKind::PasswordNeeded;
    case ZIP_ER_WRONGPASSWD:
        return ErrorKind::WrongPassword;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_OPNOTSUPP:
        return ErrorKind::Unsupported;
    case ZIP_ER_CANCELLED:
        return ErrorKind::Cancelled;
    case ZIP_ER_WRITE:
    case ZIP_ER_RENAME:
    case ZIP_ER_TMPOPEN:
    case ZIP_ER_CLOSE:
    case ZIP_ER_REMOVE:
        return ErrorKind::WriteFailed;
    default:
        return ErrorKind::Corrupt;
    }
}

QString libraryText(int code)
{
    // The text may belong to the error object, so it is copied into a QString before
    // zip_error_fini() releases it.
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString libraryText(zip_error_t *error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

// What the external attributes mean depends on the system that made the entry, so opsys picks the
// test. Entries from a system not handled here do not count as links.
bool isLinkAttribute(zip_uint8_t opsys, zip_uint32_t attributes)
{
    // Unix makers keep the file mode in the upper 16 bits. For 0xA1FF0000 the shift gives 0xA1FF,
    // and masking with S_IFMT leaves 0xA000, which is S_IFLNK.
    if (opsys == ZIP_OPSYS_UNIX)
        return ((attributes >> 16) & S_IFMT) == S_IFLNK;
    if (opsys == ZIP_OPSYS_DOS || opsys == ZIP_OPSYS_WINDOWS_NTFS || opsys == ZIP_OPSYS_VFAT)
        return (attributes & kReparsePointAttribute) != 0;
    return false;
}

// The last component of a stored name, whichever separator its maker used.
QString lastComponent(const QString &name)
{
    // Trailing separators go first, so that a directory entry yields its own name instead of an
    // empty one.
    QString trimmed = name;
    while (trimmed.endsWith(u'/') || trimmed.endsWith(u'\\'))
        trimmed.chop(1);
    // For "docs/img/" the trimmed text is "docs/img", the cut is 4 and the result is "img". With
    // no separator both searches give -1, and mid(0) returns the whole name.
    const qsizetype cut = std::max(trimmed.lastIndexOf(u'/'), trimmed.lastIndexOf(u'\\'));
    return trimmed.mid(cut + 1);
}

} // namespace

ArchiveError::ArchiveError(ErrorKind kind, const QString &message, int libraryCode)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(message), m_libraryCode(libraryCode)
{
}

QString ZipEntry::fileName() const
{
    return lastComponent(name);
}

// Cuts the length of fileName() off the name after the same trimming, so both methods must agree
// on what is trimmed. The last separator stays: "docs/img/" gives "docs/", while "a.txt" gives an
// empty string.
QString ZipEntry::folder() const
{
    const QString file = fileName();
    QString rest = name;
    while (rest.endsWith(u'/') || rest.endsWith(u'\\'))
        rest.chop(1);
    rest.chop(file.size());
    return rest;
}

bool isBareName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    // Unix file systems accept a backslash or a colon in a file name; both are refused here all
    // the same, so a name is judged alike on every platform.
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c == u':' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

ZipReader::ZipReader(const QString &archivePath) : m_path(archivePath) {}

ZipReader::~ZipReader()
{
    close();
}

void ZipReader::close()
{
    // zip_discard() frees the handle without writing anything. Resetting the pointer lets close()
    // be called again, as open() and the destructor do.
    if (m_zip) {
        zip_discard(m_zip);
        m_zip = nullptr;
    }
    // The entries describe the open handle, so they go with it. The password stays and serves a
    // later open().
    m_entries.clear();
}

void ZipReader::throwLibraryError(int code, const QString &context) const
{
    Q_UNUSED(context);
    throw ArchiveError(kindOfLibraryCode(code), libraryText(code), code);
}

void ZipReader::open()
{
    // Starting from the closed state makes a second open() read the directory afresh instead of
    // appending the entries twice.
    close();
    if (!QFileInfo(m_path).isFile())
        throw ArchiveError(ErrorKind::OpenFailed, QStringLiteral("Archive not found: %1").arg(m_path), ZIP_ER_NOENT);

    int code = 0;
    // No extra consistency checks: they refuse archives that other tools read well, and every
    // member is checked against its checksum as it is read all the same.
    m_zip = zip_open(QFile::encodeName(m_path).constData(), ZIP_RDONLY, &code);
    // There is no handle to ask for an error yet, so zip_open() reports through code.
    if (!m_zip)
        throwLibraryError(code, m_path);

    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    // Every entry is appended in libzip's order, and a failure abandons the whole list. A position
    // in m_entries is therefore also the libzip index, which extractByBareName() relies on.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(i), 0, &st) != 0) {
            // The error lives in the handle, so its code must be read before close() discards it.
            const int err = zip_error_code_zip(zip_get_error(m_zip));
            close();
            throwLibraryError(err, m_path);
        }
        ZipEntry entry;
        // With ZIP_FL_ENC_GUESS libzip works out the stored encoding and hands the name back as
        // UTF-8.
        const char *raw = zip_get_name(m_zip, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        entry.name = raw ? QString::fromUtf8(raw) : QString();
        // Only the fields flagged in st.valid hold data; for the others the entry keeps its
        // defaults.
        if (st.valid & ZIP_STAT_SIZE)
            entry.size = qint64(st.size);
        if (st.valid & ZIP_STAT_COMP_SIZE)
            entry.packedSize = qint64(st.comp_size);
        if (st.valid & ZIP_STAT_MTIME)
            entry.modified = QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
        if (st.valid & ZIP_STAT_ENCRYPTION_METHOD)
            entry.encrypted = st.encryption_method != ZIP_EM_NONE;
        entry.directory = entry.name.endsWith(u'/') || entry.name.endsWith(u'\\');
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_zip, zip_uint64_t(i), 0, &opsys, &attributes) == 0)
            entry.link = isLinkAttribute(opsys, attributes);
        m_entries.append(entry);
    }
}

// Compares the whole stored name, so "docs/a.txt" does not match "a.txt". When several names
// differ only in case, the first in archive order wins.
int ZipReader::indexOfBareName(const QString &bareName) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].name.compare(bareName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ZipReader::extractByBareName(const QString &bareName, const QString &folder, const ExtractLimits &limits)
{
    if (!m_zip)
        open();
    // The name becomes part of the target path below, so it is checked before anything is looked
    // up or written.
    if (!isBareName(bareName))
        throw ArchiveError(ErrorKind::UnsafeMember, QStringLiteral("Not a plain file name: %1").arg(bareName));

    const int index = indexOfBareName(bareName);
    if (index < 0) {
        // Tell a member that hides behind a folder or "..", or under an absolute path, apart
        // from one that is simply absent: the first is worth a word to whoever sent the file.
        for (const ZipEntry &e : m_entries)
            if (e.fileName().compare(bareName, Qt::CaseInsensitive) == 0)
                throw ArchiveError(ErrorKind::UnsafeMember,
                                   QStringLiteral("Member stored with a folder path refused: %1").arg(e.name));
        throw ArchiveError(ErrorKind::MemberNotFound, QStringLiteral("%1 not found in %2")
                                                          .arg(bareName, QFileInfo(m_path).fileName()));
    }
    const ZipEntry &entry = m_entries[index];
    if (entry.link || entry.directory)
        throw ArchiveError(ErrorKind::UnsafeMember, QStringLiteral("Member is not a plain file: %1").arg(entry.name));
    // An early refusal on the declared size, before the target is touched. A size the directory
    // leaves out stands as 0 and passes here; the loop below counts the real bytes.
    if (entry.size > limits.maxBytes)
        throw ArchiveError(ErrorKind::TooLarge,
                           QStringLiteral("%1 is larger than %2 bytes").arg(entry.name).arg(limits.maxBytes));

    // The file takes the caller's spelling: asking for "Data.txt" when "DATA.TXT" is stored writes
    // "Data.txt".
    const QString target = QDir(folder).filePath(bareName);
    if (QFileInfo(target).isDir())
        throw ArchiveError(ErrorKind::WriteFailed, QStringLiteral("A folder stands in the way: %1").arg(target));

    // An unset password is passed as null, so an encrypted member fails with ZIP_ER_NOPASSWD and
    // is reported as PasswordNeeded.
    zip_file_t *file = zip_fopen_index_encrypted(m_zip, zip_uint64_t(index), 0,
                                                 m_password.isEmpty() ? nullptr : m_password.constData());
    if (!file)
        throwLibraryError(zip_error_code_zip(zip_get_error(m_zip)), entry.name);
    // Closes the member when an exception leaves the method from here on.
    struct Closer
    {
        zip_file_t *f;
        ~Closer() { if (f) zip_fclose(f); }
    } closer{file};

    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        throw ArchiveError(ErrorKind::WriteFailed, out.errorString());

    // The directory's size can lie; the bound holds for what is actually unpacked.
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer.data(), zip_uint64_t(buffer.size()));
        // libzip compares the checksum when the data reaches its end, so a damaged member can
        // still fail here after all its bytes were delivered.
        if (n < 0) {
            out.cancelWriting();
            throwLibraryError(zip_error_code_zip(zip_file_get_error(file)), entry.name);
        }
        if (n == 0)
            break;
        // Counted before the block is written, so the temporary file never receives more than
        // maxBytes. A member of exactly maxBytes is accepted.
        total += n;
        if (total > limits.maxBytes) {
            out.cancelWriting();
            throw ArchiveError(ErrorKind::TooLarge,
                               QStringLiteral("%1 is larger than %2 bytes").arg(entry.name).arg(limits.maxBytes));
        }
        if (out.write(buffer.constData(), n) != n) {
            out.cancelWriting();
            throw ArchiveError(ErrorKind::WriteFailed, out.errorString());
        }
    }
    // The member is closed by hand here to see the result of zip_fclose(). Clearing closer.f first
    // keeps the destructor from closing it a second time.
    closer.f = nullptr;
    if (const int rc = zip_fclose(file); rc != 0) {
        out.cancelWriting();
        throwLibraryError(rc, entry.name);
    }
    if (!out.commit())
        throw ArchiveError(ErrorKind::WriteFailed, out.errorString());
    return target;
}

// ---------------------------------------------------------------------------------------------
// Writing

ZipWriter::ZipWriter(const QString &archivePath, Mode mode) : m_path(archivePath), m_mode(mode) {}

ZipWriter::~ZipWriter()
{
    // A handle still present means that close() was not called or did not get through. Discarding
    // it drops the queued entries and leaves the file on disk as it was.
    if (m_zip)
        zip_discard(m_zip);
}

void ZipWriter::throwArchiveError(const QString &context)
{
    Q_UNUSED(context);
    // Needs an open m_zip. The handle's own error can carry system detail that the bare code
    // lacks, so the text is taken from it.
    zip_error_t *error = zip_get_error(m_zip);
    const int code = zip_error_code_zip(error);
    const QString text = libraryText(error);
    throw ArchiveError(kindOfLibraryCode(code), text, code);
}

void ZipWriter::setPassword(const QByteArray &password, Encryption method)
{
    m_password = password;
    // An empty password switches encryption off, whatever method was asked for.
    m_encryption = password.isEmpty() ? Encryption::None : method;
}

void ZipWriter::setCompression(Compression method, int level)
{
    m_compression = method;
    m_level = level;
}

void ZipWriter::ensureOpen()
{
    if (m_zip)
        return;
    int code = 0;
    // ZIP_TRUNCATE makes libzip ignore an existing archive's contents, while ZIP_CREATE alone
    // loads them. Either way the file on disk is not changed before zip_close().
    const int flags = m_mode == Mode::Update ? ZIP_CREATE : ZIP_CREATE | ZIP_TRUNCATE;
    m_zip = zip_open(QFile::encodeName(m_path).constData(), flags, &code);
    if (!m_zip)
        throw ArchiveError(kindOfLibraryCode(code), libraryText(code), code);
}

void ZipWriter::setComment(const QString &comment)
{
    // Only remembered until close(). The flag tells a comment deliberately set to empty from one
    // never set.
    m_comment = comment.toUtf8();
    m_hasComment = true;
}

std::optional<QDateTime> ZipWriter::entryModified(const QString &entryName)
{
    ensureOpen();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(m_zip, entryName.toUtf8().constData(), ZIP_FL_ENC_UTF_8, &st) != 0)
        return std::nullopt;
    // An entry without a stored time gives an invalid QDateTime, which keeps it distinct from the
    // nullopt of a missing entry.
    if (!(st.valid & ZIP_STAT_MTIME))
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(qint64(st.mtime));
}

// Takes over the source in every outcome: libzip owns it once zip_file_add() succeeds, and both
// failing paths free it here. Callers must not free it themselves.
qint64 ZipWriter::addSource(const QString &entryName, zip_source_t *source)
{
    try {
        ensureOpen();
    } catch (...) {
        zip_source_free(source);
        throw;
    }
    // ZIP_FL_OVERWRITE replaces an entry already stored under this name instead of failing.
    const zip_int64_t index = zip_file_add(m_zip, entryName.toUtf8().constData(), source,
                                           ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        throwArchiveError(entryName);
    }
    return index;
}

// Works on an index from addSource(), since libzip sets compression and encryption on an existing
// entry. The settings are those in force now, so changing them later leaves this entry alone.
void ZipWriter::applyEntrySettings(qint64 index)
{
    const zip_int32_t method = m_compression == Compression::Store ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), method, zip_uint32_t(m_level)) != 0)
        throwArchiveError(QString());
    if (m_encryption != Encryption::None) {
        const zip_uint16_t em = m_encryption == Encryption::Aes256 ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
        if (zip_file_set_encryption(m_zip, zip_uint64_t(index), em, m_password.constData()) != 0)
            throwArchiveError(QString());
    }
}

void ZipWriter::addData(const QString &entryName, const QByteArray &data, const QDateTime &modified)
{
    // The source is created with a free flag of 0 and only points at the bytes. The copy in
    // m_buffers keeps them in place even if the caller changes or destroys its own array.
    m_buffers.push_back(data);
    const QByteArray &kept = m_buffers.back();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(kept.constData(), zip_uint64_t(kept.size()), 0, &error);
    if (!source) {
        const QString text = libraryText(&error);
        zip_error_fini(&error);
        throw ArchiveError(ErrorKind::WriteFailed, text);
    }
    zip_error_fini(&error);
    const qint64 index = addSource(entryName, source);
    applyEntrySettings(index);
    if (modified.isValid())
        zip_file_set_mtime(m_zip, zip_uint64_t(index), time_t(modified.toSecsSinceEpoch()), 0);
}

void ZipWriter::addFile(const QString &entryName, const QString &sourcePath)
{
    if (!QFileInfo(sourcePath).isFile())
        throw ArchiveError(ErrorKind::OpenFailed, QStringLiteral("File not found: %1").arg(sourcePath), ZIP_ER_NOENT);
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 take in the whole file. Its contents are read during close(), so it
    // must still be there then.
    zip_source_t *source = zip_source_file_create(QFile::encodeName(sourcePath).constData(), 0, -1, &error);
    if (!source) {
        const int code = zip_error_code_zip(&error);
        const QString text = libraryText(&error);
        zip_error_fini(&error);
        throw ArchiveError(kindOfLibraryCode(code), text, code);
    }
    zip_error_fini(&error);
    applyEntrySettings(addSource(entryName, source));
}

void ZipWriter::addDirectory(const QString &entryName)
{
    ensureOpen();
    // Without ZIP_FL_OVERWRITE, a folder already stored under this name is an error. libzip adds
    // the closing "/" when it is missing.
    if (zip_dir_add(m_zip, entryName.toUtf8().constData(), ZIP_FL_ENC_UTF_8) < 0)
        throwArchiveError(entryName);
}

void ZipWriter::addSymlink(const QString &entryName, const QString &target)
{
    // A zip archive stores a symbolic link as an entry whose contents are the target path.
    m_buffers.push_back(QFile::encodeName(target));
    const QByteArray &kept = m_buffers.back();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(kept.constData(), zip_uint64_t(kept.size()), 0, &error);
    zip_error_fini(&error);
    if (!source)
        throw ArchiveError(ErrorKind::WriteFailed, QStringLiteral("Out of memory"));
    const qint64 index = addSource(entryName, source);
    // The Unix mode goes into the upper 16 bits, where isLinkAttribute() looks for it: S_IFLNK |
    // 0777 is 0xA1FF, stored as 0xA1FF0000.
    if (zip_set_file_compression(m_zip, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0
        || zip_file_set_external_attributes(m_zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
                                            zip_uint32_t(S_IFLNK | 0777) << 16) != 0)
        throwArchiveError(entryName);
}

void ZipWriter::close()
{
    // Update opens the archive even when nothing was queued; otherwise the empty record below
    // would replace an existing one. A comment needs a handle as well.
    if (!m_zip && (m_hasComment || m_mode == Mode::Update))
        ensureOpen();
    // The format keeps the comment's length in 16 bits, hence the cut at 65535 bytes.
    if (m_zip && m_hasComment
        && zip_set_archive_comment(m_zip, m_comment.constData(), zip_uint16_t(std::min<qsizetype>(m_comment.size(), 65535))) != 0)
        throwArchiveError(QString());
    // An archive without entries: libzip writes nothing for it (and removes a file it opened),
    // so write the bare end record.
    auto writeEmpty = [this] {
        QSaveFile out(m_path);
        static const char emptyZip[22] = {'P', 'K', 5, 6};
        if (!out.open(QIODevice::WriteOnly) || out.write(emptyZip, sizeof emptyZip) != sizeof emptyZip || !out.commit())
            throw ArchiveError(ErrorKind::WriteFailed, out.errorString());
    };
    if (!m_zip) {
        writeEmpty();
        return;
    }
    // The progress callback cannot stop libzip, so a false answer only sets m_cancelled, and the
    // cancel callback below passes it on. The 0.01 limits reports to steps of about one percent.
    if (m_progress) {
        zip_register_progress_callback_with_state(
            m_zip, 0.01,
            [](zip_t *, double done, void *self) {
                auto *w = static_cast<ZipWriter *>(self);
                if (!w->m_progress(done))
                    w->m_cancelled = true;
            },
            nullptr, this);
        zip_register_cancel_callback_with_state(
            m_zip, [](zip_t *, void *self) { return static_cast<ZipWriter *>(self)->m_cancelled ? 1 : 0; },
            nullptr, this);
    }
    // A failed zip_close() leaves the handle alive and still ours. Code and text are copied out
    // before it is discarded, and the buffers go only after that.
    if (zip_close(m_zip) != 0) {
        zip_error_t *error = zip_get_error(m_zip);
        const int code = m_cancelled ? ZIP_ER_CANCELLED : zip_error_code_zip(error);
        const QString text = m_cancelled ? libraryText(ZIP_ER_CANCELLED) : libraryText(error);
        zip_discard(m_zip);
        m_zip = nullptr;
        m_buffers.clear();
        throw ArchiveError(kindOfLibraryCode(code), text, code);
    }
    // A successful zip_close() has already freed the handle, so the pointer must be cleared or the
    // destructor would discard it again.
    m_zip = nullptr;
    m_buffers.clear();
    if (!QFileInfo::exists(m_path))
        writeEmpty();
}

} // namespace archive
