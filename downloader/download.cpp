/*
 * Carries out one HTTP request for its RequestOwner: fetching the list, retrieving a file into a
 * local copy, deleting a remote file or uploading one. The operations share a chain, OpenInternet,
 * Connect, OpenRequest and SendRequest, which ends in CloseHandles; handlers given to the exchange
 * judge the answer's headers and move the body while SendRequest runs. Retrieval needs
 * OpenLocalFile before DownloadFile, since the local size goes into the request target. That
 * target is extended in place, so an object serves for one operation. Failures are posted to the
 * owner, and the return value says just whether the operation succeeded.
 */
#include "downloader/download.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "downloader/errors.h"
#include "downloader/protocol.h"
#include "downloader/requestowner.h"
#include "platform/os/text1252.h"

namespace vykhttpdl {

namespace {

using Outcome = net::HttpExchange::Outcome;

// A closing backslash is replaced by a slash: "in\" and "a.txt" give "in/a.txt". An empty
// directory leaves the bare name, which the system resolves against the current directory.
QString joinLocal(const QString &directory, const QString &bareName)
{
    if (directory.isEmpty())
        return bareName;
    if (directory.endsWith(u'/'))
        return directory + bareName;
    if (directory.endsWith(u'\\'))
        return directory.chopped(1) + u'/' + bareName;
    return directory + u'/' + bareName;
}

// write() may take fewer bytes than asked, so the loop goes on from where it stopped, and a call
// interrupted by a signal is repeated. On false, errno still holds the reason and part of the data
// may already be in the file.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

CDownload::CDownload(RequestOwner &owner)
    : m_owner(owner)
    , m_requestTarget(protocol::baseTarget(owner.target(), owner.client(), owner.session()))
{
}

CDownload::~CDownload()
{
    // Covers a file made by OpenLocalFile whose retrieval was never run or never finished. The
    // call sets m_localFile to -1, so the block below does not close the descriptor again.
    if (m_created && !m_retrieved)
        discardCreatedFile();
    if (m_localFile >= 0) {
        // A resumed file whose retrieval failed gets here with the bytes it kept, and they are
        // flushed before the close.
        if (m_fileOpen)
            ::fdatasync(m_localFile);
        ::close(m_localFile);
    }
    CloseHandles();
}

// Used for a file this object made. Clearing m_created matters: DownloadFile may call this first,
// and the destructor must not then unlink the same path a second time.
void CDownload::discardCreatedFile()
{
    if (m_localFile >= 0) {
        ::close(m_localFile);
        m_localFile = -1;
    }
    m_fileOpen = false;
    m_created = false;
    ::unlink(QFile::encodeName(m_localPath).constData());
}

bool CDownload::OpenInternet()
{
    // Has to come first in the chain, because Connect and OpenRequest use m_exchange without a
    // check. A new exchange also starts without the headers and handlers of an earlier one.
    m_exchange = std::make_unique<net::HttpExchange>();
    m_exchange->setUserAgent(protocol::kUserAgent);
    m_exchange->setProxy(m_owner.useProxy() ? net::Proxy::System : net::Proxy::Direct);
    return true;
}

bool CDownload::Connect()
{
    if (!net::parseHostAndPort(os::toWindows1252(m_owner.host()).toStdString(), m_owner.useHttps(), &m_endpoint)) {
        m_owner.PostRequestError(QStringLiteral("Unable to open connection to the internet"), ErrNoConnection);
        return false;
    }
    m_exchange->setEndpoint(m_endpoint);
    return true;
}

bool CDownload::OpenRequest()
{
    const QString user = m_owner.userId();
    if (!user.isEmpty()) {
        // Refused before anything is sent, so a user name and password never leave over plain
        // HTTP.
        if (!m_owner.useHttps()) {
            m_owner.PostRequestError(
                QStringLiteral("UserID and Password are sent over HTTPS only: turn UseHTTPS on"),
                ErrCredentialsNeedHttps);
            return false;
        }
        bool tooLong = false;
        // Called for the tooLong flag alone; the value itself is made again when BuildHeaders
        // runs.
        protocol::credentialsValue(user, m_owner.password(), &tooLong);
        if (tooLong) {
            m_owner.PostRequestError(
                QStringLiteral("UserID and Password together may hold at most %1 characters")
                    .arg(protocol::kMaxCredentialsBytes - 1),
                ErrCredentialsTooLong);
            return false;
        }
    }
    // The target and verb are handed over here, so an operation must finish changing
    // m_requestTarget and m_verb before it calls OpenRequest.
    m_exchange->setMethod(m_verb.toStdString());
    m_exchange->setTarget(m_requestTarget.toStdString());
    m_exchange->setAccept(protocol::kAccept);
    if (m_exchange->url().empty()) {
        m_owner.PostRequestError(QStringLiteral("Unable to open connection to the internet"), ErrNoConnection);
        return false;
    }
    return true;
}

std::vector<std::string> CDownload::BuildHeaders() const
{
    return protocol::requestHeaderLines(m_owner.requestHeader(), m_owner.userId(), m_owner.password());
}

net::HttpExchange::Result CDownload::SendRequest()
{
    // These lines follow any header the caller has added already, such as the content type of an
    // upload.
    for (const std::string &line : BuildHeaders())
        m_exchange->addHeader(line);
    return m_exchange->perform();
}

// Turns the answer's headers into owner state and errors. The result tells a headers handler
// whether the body may follow; UploadFile ignores it and reads m_uploadAccepted instead.
bool CDownload::CheckResponse(int status, const std::string &rawHeaders)
{
    // 100 and 599 are still accepted; 99 or 600 is reported as a transport error and changes
    // neither session nor credentials.
    if (status < 100 || status > 599) {
        // An answer without a status the protocol knows is a failure, and is said to be one.
        postTransportError(net::HttpExchange::badStatus(status));
        return false;
    }
    const protocol::AnswerCheck check = protocol::checkAnswer(status, rawHeaders);
    // A new session is passed on before the clearing calls, so for an answer that asks for both,
    // clearSession comes last.
    if (check.newSession && !check.newSession->isEmpty())
        m_owner.sessionOpened(*check.newSession);
    m_uploadAccepted = check.uploadAccepted;
    if (check.clearCredentials)
        m_owner.clearCredentials();
    if (check.clearSession)
        m_owner.clearSession();
    if (check.hasError)
        m_owner.PostRequestError(check.errorText, check.errorCode);
    return check.passed;
}

void CDownload::CloseHandles()
{
    m_exchange.reset();
}

void CDownload::postTransportError(const net::HttpExchange::Result &result)
{
    // Both outcomes give the same text and code as a host that Connect could not parse. The others
    // carry the client's own error number and message.
    if (result.outcome == Outcome::Unreachable || result.outcome == Outcome::BadRequest) {
        m_owner.PostRequestError(QStringLiteral("Unable to open connection to the internet"), ErrNoConnection);
        return;
    }
    m_owner.PostRequestError(QStringLiteral("HTTP request failed with error %1 - %2")
                                 .arg(result.clientError)
                                 .arg(QString::fromStdString(result.clientMessage)),
                             ErrHttpRequest);
}

void CDownload::postLocalFileError(const char *what, int error)
{
    // One arg() call fills all three places in a single pass, so a path containing "%3" is not
    // mistaken for a placeholder. Callers pass errno as an argument, before another call can
    // change it.
    m_owner.PostRequestError(QStringLiteral("%1 %2\r\n  - %3").arg(QLatin1String(what), m_localPath, systemText(error)),
                             ErrLocalFile);
}

bool CDownload::RetrieveList(QString *text)
{
    bool ok = false;
    if (OpenInternet() && Connect() && OpenRequest()) {
        QByteArray body;
        m_exchange->setHeadersHandler([this](int status, const std::string &raw) { return CheckResponse(status, raw); });
        // The list grows as needed: a long list must not be cut into a document that does not parse.
        m_exchange->setBodyHandler([&body](const char *data, std::size_t size) {
            body.append(data, qsizetype(size));
            return true;
        });
        const net::HttpExchange::Result result = SendRequest();
        if (result.outcome == Outcome::Completed) {
            // The caller's text is set on success alone; after a failure it keeps its old value. A
            // null pointer is allowed.
            if (text)
                *text = os::fromWindows1252(body);
            ok = true;
        } else if (result.outcome != Outcome::Stopped) {
            // Stopped is left out because it means the headers handler refused the answer, and
            // CheckResponse has already dealt with that.
            postTransportError(result);
        }
    }
    CloseHandles();
    return ok;
}

bool CDownload::OpenLocalFile(const QString &name)
{
    // A second call changes nothing, even with another name; otherwise the retrieval keys would be
    // added to the target twice.
    if (m_fileOpen)
        return true;
    m_bareName = protocol::bareFileName(name);
    m_localPath = joinLocal(m_owner.localDirectory(), m_bareName);
    // Checked before the open, so a refused name creates nothing on disk.
    if (!protocol::isSafeBareName(m_bareName)) {
        m_owner.PostRequestError(QStringLiteral("Failed to open file %1\r\n  - The name is not a plain file name").arg(m_localPath),
                                 ErrLocalFile);
        return false;
    }
    // Appending: every write lands at the end of the file, with no seek before it.
    const QByteArray path = QFile::encodeName(m_localPath);
    // O_EXCL makes the open succeed just when the file did not exist, which is how m_created
    // learns whether a failure may remove it. If it did exist, the second open takes it as it is,
    // without truncating.
    int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    m_created = fd >= 0;
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        postLocalFileError("Failed to open file", errno);
        return false;
    }
    struct stat st {};
    // The size is used as the resume offset, which has a meaning for regular files only. The error
    // is chosen before close(), since that call may change errno.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISREG(st.st_mode) ? errno : EINVAL;
        ::close(fd);
        if (m_created)
            ::unlink(path.constData());
        m_created = false;
        postLocalFileError("Failed to open file", error);
        return false;
    }
    m_localFile = fd;
    m_fileOpen = true;
    m_startSize = qint64(st.st_size);
    // The service gets the name as the caller gave it, while the local file uses the bare name. A
    // local copy of 4096 bytes asks for the rest from 4096, a new file from 0.
    m_requestTarget += protocol::retrieveSuffix(name, qint64(st.st_size));
    return true;
}

bool CDownload::writeHeld()
{
    if (m_held == 0)
        return true;
    const int held = m_held;
    // Emptied before the write. If the write fails halfway, a later call then finds nothing held
    // and cannot append the same bytes again.
    m_held = 0;
    if (!writeAll(m_localFile, m_buffer.data(), held)) {
        m_writeFailed = true;
        postLocalFileError("Failed to write file", errno);
        return false;
    }
    m_written += held;
    // Start writing back to disk as the file grows, so that the flush at the end of the body
    // waits for the last stretch only instead of the whole file.
    m_unflushed += held;
    // With 1 MiB buffers the eighth full one reaches the 8 MiB stretch. For a file that began at
    // 100 bytes the first range then starts at 100 + 8 MiB - 8 MiB = 100. This flag starts the
    // writing without waiting for it, so the flush at the end is still needed.
    if (m_unflushed >= kWriteBackStretch) {
        ::sync_file_range(m_localFile, m_startSize + m_written - m_unflushed, m_unflushed, SYNC_FILE_RANGE_WRITE);
        m_unflushed = 0;
    }
    return true;
}

bool CDownload::finishRetrieval()
{
    if (!writeHeld())
        return false;
    ::fdatasync(m_localFile);
    // A resumed file already had its entry in the folder, so the folder is flushed for a new file
    // only.
    if (m_created) {
        // The new file's name is on disk too: the host may delete the file on the service next.
        const int folder = ::open(QFile::encodeName(QFileInfo(m_localPath).absolutePath()).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
    }
    // Set last: from here on the destructor leaves a created file in place.
    m_retrieved = true;
    return true;
}

bool CDownload::DownloadFile()
{
    if (!m_fileOpen)
        return false;
    bool ok = false;
    if (OpenInternet() && Connect() && OpenRequest()) {
        bool checked = false;
        bool cancelledBeforeBody = false;
        m_buffer.resize(kBufferSize);
        m_held = 0;
        m_writeFailed = false;
        // A cancel seen here, after good headers but before the body, is noted separately: it
        // makes the retrieval fail, whereas a cancel during the body lets it count as done.
        m_exchange->setHeadersHandler([&](int status, const std::string &raw) {
            checked = CheckResponse(status, raw);
            if (checked && m_owner.cancelRequested())
                cancelledBeforeBody = true;
            return checked && !cancelledBeforeBody;
        });
        m_exchange->setBodyHandler([&](const char *data, std::size_t size) {
            // One piece may fill the buffer and spill over. With 1,048,000 bytes held and 1,000
            // arriving, 576 complete the buffer, it is written, and 424 start the next one.
            while (size > 0) {
                const std::size_t take = std::min<std::size_t>(size, std::size_t(kBufferSize - m_held));
                std::memcpy(m_buffer.data() + m_held, data, take);
                m_held += int(take);
                data += take;
                size -= take;
                if (m_held == kBufferSize && !writeHeld())
                    return false;
            }
            // Tested after the copy, so the piece that has just arrived is kept even when the
            // transfer stops here.
            return !m_owner.cancelRequested();
        });
        // This may also stop the transfer before the headers arrive; `checked` is then still false
        // and the retrieval fails.
        m_exchange->setStopCheck([this] { return m_owner.cancelRequested(); });

        const net::HttpExchange::Result result = SendRequest();
        if (result.outcome == Outcome::Completed) {
            ok = finishRetrieval();
        } else if (result.outcome == Outcome::Stopped) {
            // Stopped by the cancel flag once the body had begun: what arrived is kept and the
            // retrieval counts as done; the next one resumes from here.
            ok = checked && !cancelledBeforeBody && !m_writeFailed && finishRetrieval();
        } else {
            // A body cut off on the way: a resumed file keeps the prefix that arrived for the
            // next retrieval, but the file is not called downloaded.
            if (checked && !m_writeFailed)
                writeHeld();
            postTransportError(result);
        }
    }
    CloseHandles();
    // Runs after every failed path, the chain's early refusals included. A resumed file stays open
    // until the destructor closes it.
    if (!ok && m_created)
        discardCreatedFile();
    return ok;
}

bool CDownload::DeleteRemoteFile(const QString &name)
{
    // The deletion is expressed in the target alone; the verb stays GET.
    m_requestTarget += protocol::deleteSuffix(name);
    bool ok = false;
    if (OpenInternet() && Connect() && OpenRequest()) {
        bool checked = false;
        m_exchange->setHeadersHandler([&](int status, const std::string &raw) {
            checked = CheckResponse(status, raw);
            return checked;
        });
        const net::HttpExchange::Result result = SendRequest();
        if (result.outcome == Outcome::Completed)
            ok = checked;
        else if (result.outcome != Outcome::Stopped)
            postTransportError(result);
    }
    CloseHandles();
    return ok;
}

bool CDownload::UploadFile(const QString &path)
{
    m_uploadAccepted = false;
    m_localPath = path;
    // Replaces the target built by the constructor. Client and session travel in the preamble of
    // the body instead.
    m_requestTarget = os::toWindows1252(m_owner.target());
    m_verb = "POST";

    // Opened before the connection, so an unreadable path is reported without contacting the
    // service. A directory can be opened for reading, hence the check for a regular file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = fd < 0 ? errno : (S_ISREG(st.st_mode) ? errno : EISDIR);
        if (fd >= 0)
            ::close(fd);
        postLocalFileError("Failed to open file", error);
    } else {
        if (OpenInternet() && Connect() && OpenRequest()) {
            const qint64 fileSize = qint64(st.st_size);
            const QByteArray preamble = protocol::uploadPreamble(m_owner.client(), m_owner.session(),
                                                                 protocol::bareFileName(path), path);
            const QByteArray trailer = protocol::uploadTrailer();
            m_exchange->addHeader(protocol::uploadContentTypeLine());

            // The body is pulled in pieces: preamble, the file in chunks, trailer.
            qint64 preambleSent = 0, fileSent = 0, trailerSent = 0;
            bool started = false;
            const bool asynchronous = m_owner.isAsynchronous();
            // The length is fixed from the size seen by fstat. A 300-byte preamble, a 20,000-byte
            // file and a 50-byte trailer declare 20,350; given enough capacity the file goes out
            // as 8192, 8192 and 3616. Bytes added to the file meanwhile are not sent.
            m_exchange->setUploadBody(preamble.size() + fileSize + trailer.size(), [&](char *buffer, std::size_t capacity) -> std::int64_t {
                started = true;
                if (preambleSent < preamble.size()) {
                    const qint64 n = std::min<qint64>(qint64(capacity), preamble.size() - preambleSent);
                    std::memcpy(buffer, preamble.constData() + preambleSent, std::size_t(n));
                    preambleSent += n;
                    return n;
                }
                if (fileSent < fileSize) {
                    // Applies while file bytes remain; once the last one is out, the trailer
                    // follows regardless of the flag.
                    if (asynchronous && m_owner.cancelRequested())
                        return -1;
                    const qint64 want = std::min<qint64>({qint64(capacity), qint64(kUploadChunk), fileSize - fileSent});
                    ssize_t n;
                    do {
                        n = ::read(fd, buffer, std::size_t(want));
                    } while (n < 0 && errno == EINTR);
                    if (n <= 0) {
                        // A read error, or a file that became shorter than the length declared.
                        postLocalFileError("Failed to open file", n < 0 ? errno : EIO);
                        return -1;
                    }
                    fileSent += n;
                    return n;
                }
                // When the trailer is used up this comes to 0, and so do the copy and the return
                // value.
                const qint64 n = std::min<qint64>(qint64(capacity), trailer.size() - trailerSent);
                std::memcpy(buffer, trailer.constData() + trailerSent, std::size_t(n));
                trailerSent += n;
                return n;
            });
            int status = -1;
            std::string raw;
            // The answer is just stored here and judged after SendRequest, so the owner gets the
            // progress text before any error from CheckResponse.
            m_exchange->setHeadersHandler([&](int answerStatus, const std::string &answerHeaders) {
                status = answerStatus;
                raw = answerHeaders;
                return true;
            });

            const net::HttpExchange::Result result = SendRequest();
            const bool reachedPeer = result.outcome != Outcome::Unreachable && result.outcome != Outcome::BadRequest;
            // A transfer that broke after the headers came is judged by the answer instead. A stop
            // without headers posts nothing here: the body callback has either reported its read
            // error or seen the cancel.
            if (!reachedPeer || (!result.headersSeen && result.outcome != Outcome::Stopped))
                postTransportError(result);
            if (reachedPeer && (started || result.headersSeen)) {
                m_owner.postProgress(QStringLiteral("%1 - %2 of %3 bytes uploaded").arg(m_localPath).arg(fileSent).arg(fileSize));
                if (result.headersSeen)
                    CheckResponse(status, raw);
            }
        }
        ::close(fd);
    }
    // Reached on every path, local open failures included, so this error may follow a more
    // specific one.
    if (!m_uploadAccepted)
        m_owner.PostRequestError(QStringLiteral("Upload Failed"), ErrUploadFailed);
    CloseHandles();
    return m_uploadAccepted;
}

} // namespace vykhttpdl
