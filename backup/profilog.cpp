/*
 * Writes a log through a memory buffer and can reopen it for insertion. InsertAt() moves the whole
 * log into a temporary copy, recreates the file and puts back the leading lines; WriteLine() then
 * adds the new ones, and appendRestOfCopy() brings the remainder back from the copy. Data in
 * m_pending goes to the file before anything from m_copyRest, and that before the unread part of
 * the copy.
 */
#include "backup/profilog.h"

#include <cerrno>
#include <vector>

#include <QFileInfo>

#include "backup/ubacklib.h"

namespace backup {

namespace {
constexpr qsizetype FlushAt = 64 * 1024;
constexpr qint64 Piece = 32768;
} // namespace

TLogFile::TLogFile(const QString &fileName, FileLayer &files) : m_fileName(fileName), m_files(files) {}

TLogFile::~TLogFile()
{
    closeQuietly();
}

void TLogFile::fail(const QString &what, int error) const
{
    throw EInOutError(QStringLiteral("Log file %1: %2 (%3)").arg(m_fileName, what, errorText(error)), error);
}

void TLogFile::closeQuietly() noexcept
{
    // Runs from the destructor, where an exception must not get out.
    try {
        Close();
    } catch (...) {
        // Nothing more can be done for a log that cannot be written while the run unwinds.
        m_log.reset();
        m_copy.reset();
        if (!m_copyPath.isEmpty())
            m_files.remove(m_copyPath, nullptr);
        m_copyPath.clear();
        m_state = Closed;
    }
}

void TLogFile::Close()
{
    if (m_state == Closed)
        return;
    if (m_state == Inserting)
        appendRestOfCopy();
    flushBuffer();
    // Handle and state are given up before closing, so after a failed close a second Close()
    // returns at once.
    std::unique_ptr<FileHandle> log = std::move(m_log);
    m_state = Closed;
    const bool closed = log->close();
    // Taken before the copy is removed, which could change errno.
    const int err = errno;
    if (m_copy) {
        m_copy.reset();
        m_files.remove(m_copyPath, nullptr);
        m_copyPath.clear();
    }
    if (!closed)
        fail(QStringLiteral("cannot be closed"), err);
}

void TLogFile::CreateNew()
{
    Close();
    int err = 0;
    m_log = m_files.open(m_fileName, FileLayer::Mode::Create, &err);
    if (!m_log)
        fail(QStringLiteral("cannot be created"), err);
    m_state = Writing;
}

void TLogFile::flushBuffer()
{
    if (m_pending.isEmpty() || !m_log)
        return;
    const qint64 n = writeFully(*m_log, m_pending.constData(), m_pending.size());
    // A short write without an error code is reported as a full disk.
    const int err = n < 0 ? errno : ENOSPC;
    if (n != m_pending.size())
        fail(QStringLiteral("cannot be written"), err);
    m_pending.clear();
}

void TLogFile::WriteLine(const QString &text)
{
    // Lines for a closed log are dropped without an error.
    if (m_state == Closed)
        return;
    m_pending += text.toUtf8();
    m_pending += '\n';
    if (m_pending.size() >= FlushAt)
        flushBuffer();
}

void TLogFile::InsertAt(int n)
{
    // An earlier insertion is completed first, so the new copy holds the whole log.
    if (m_state == Inserting)
        appendRestOfCopy();
    flushBuffer();
    if (m_log) {
        m_log->close();
        m_log.reset();
    }
    if (m_copy) {
        m_copy.reset();
        m_files.remove(m_copyPath, nullptr);
        m_copyPath.clear();
    }
    m_state = Closed;

    // The copy sits beside the log under a name of its own, so two logs never share it.
    int err = 0;
    QString copyPath;
    auto copy = m_files.createTemp(QFileInfo(m_fileName).absolutePath(), QStringLiteral(".copytmp"), &copyPath, &err);
    if (!copy)
        fail(QStringLiteral("no room for its temporary copy"), err);
    // Only the reserved name is needed; CopyFile fills the file next.
    copy.reset();
    m_copyPath = copyPath;
    if (!CopyFile(m_fileName, m_copyPath, m_files)) {
        m_files.remove(m_copyPath, nullptr);
        m_copyPath.clear();
        fail(QStringLiteral("cannot be copied"), errno);
    }
    m_copy = m_files.open(m_copyPath, FileLayer::Mode::Read, &err);
    if (!m_copy) {
        m_files.remove(m_copyPath, nullptr);
        m_copyPath.clear();
        fail(QStringLiteral("cannot read its temporary copy"), err);
    }
    m_log = m_files.open(m_fileName, FileLayer::Mode::Create, &err);
    if (!m_log)
        fail(QStringLiteral("cannot be created"), err);
    m_state = Inserting;

    // Put back the first n - 1 lines; what follows them waits in m_copyRest and the copy.
    m_copyRest.clear();
    // For n = 3 two lines are put back; for n = 0 this is -1 and the loop does not run.
    int lines = n - 1;
    std::vector<char> buffer(Piece);
    while (lines > 0) {
        qsizetype nl = m_copyRest.indexOf('\n');
        if (nl < 0) {
            const qint64 got = m_copy->read(buffer.data(), Piece);
            if (got < 0)
                fail(QStringLiteral("cannot read its temporary copy"), errno);
            // The log has fewer lines than asked for: an unterminated last piece goes back too,
            // and new lines follow it.
            if (got == 0) {
                m_pending += m_copyRest;
                m_copyRest.clear();
                break;
            }
            // A piece can end inside a line, so it is collected until a line feed turns up.
            m_copyRest.append(buffer.data(), got);
            continue;
        }
        m_pending += m_copyRest.left(nl + 1);
        m_copyRest.remove(0, nl + 1);
        --lines;
    }
}

void TLogFile::appendRestOfCopy()
{
    // The inserted lines must reach the file before m_pending is replaced by the old ones.
    flushBuffer();
    m_pending = m_copyRest;
    m_copyRest.clear();
    std::vector<char> buffer(Piece);
    for (;;) {
        flushBuffer();
        const qint64 got = m_copy->read(buffer.data(), Piece);
        if (got < 0)
            fail(QStringLiteral("cannot read its temporary copy"), errno);
        if (got == 0)
            break;
        m_pending.append(buffer.data(), got);
    }
    flushBuffer();
    m_copy.reset();
    m_files.remove(m_copyPath, nullptr);
    m_copyPath.clear();
    m_state = Writing;
}

} // namespace backup
