#pragma once

// CDownload: one request of the fund-data service, carried out on the thread that made it and
// then thrown away. The control makes one per list, retrieval, deletion or upload.
//
// A retrieval appends to the local copy from its current size, so that an interrupted transfer
// resumes where it stopped; the local copy is always a prefix of the remote file (a write that
// fails ends the retrieval as a failure). A retrieval that fails removes a file it made itself, so
// that no empty or partial file passes for one already held; a file it resumed keeps what it had
// and what arrived. A file retrieved is on disk, and so is its name in the folder, before the
// retrieval counts as done. Errors go to the owner with their code and text.

#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "platform/net/http.h"

namespace vykhttpdl {

class RequestOwner;

class CDownload
{
public:
    explicit CDownload(RequestOwner &owner);
    virtual ~CDownload();
    CDownload(const CDownload &) = delete;
    CDownload &operator=(const CDownload &) = delete;

    // The list of waiting files; `text` receives the answer's body.
    bool RetrieveList(QString *text);
    // Opens LocalDirectory + the bare name of `name` for appending (once per object) and adds the
    // retrieval keys, with the local copy's size as offset, to the request target.
    bool OpenLocalFile(const QString &name);
    // Retrieves the rest of the file opened by OpenLocalFile. Stopped by the cancel flag, it keeps
    // what was received and counts as done.
    bool DownloadFile();
    bool DeleteRemoteFile(const QString &name);
    bool UploadFile(const QString &path);

    const QString &localPath() const { return m_localPath; }
    const QString &bareName() const { return m_bareName; }
    const QByteArray &requestTarget() const { return m_requestTarget; }
    bool uploadAccepted() const { return m_uploadAccepted; }

    // The retrieval buffer: what arrives is written to the local file each time the buffer is
    // full, and the rest at the end, so that a large file goes to disk in few large writes.
    static constexpr int kBufferSize = 1024 * 1024;
    // The pieces of an upload.
    static constexpr int kUploadChunk = 8192;

private:
    bool OpenInternet();
    bool Connect();
    bool OpenRequest();
    std::vector<std::string> BuildHeaders() const;
    net::HttpExchange::Result SendRequest();
    bool CheckResponse(int status, const std::string &rawHeaders);
    void CloseHandles();

    void postTransportError(const net::HttpExchange::Result &result);
    void postLocalFileError(const char *what, int error);
    bool writeHeld();
    bool finishRetrieval();
    void discardCreatedFile();

    RequestOwner &m_owner;
    QString m_localPath;
    QString m_bareName;
    QByteArray m_requestTarget;
    QByteArray m_verb = "GET";
    int m_localFile = -1;
    bool m_fileOpen = false;
    bool m_created = false;   // the retrieval made the local file (it did not resume one)
    bool m_retrieved = false;
    bool m_uploadAccepted = false;
    // The transfer stands in for the session, connection and request handles.
    std::unique_ptr<net::HttpExchange> m_exchange;
    net::HttpEndpoint m_endpoint;

    // Retrieval state.
    std::vector<char> m_buffer;
    int m_held = 0;
    qint64 m_startSize = 0; // of the local file when it was opened
    qint64 m_written = 0;   // by this retrieval
    qint64 m_unflushed = 0;
    static constexpr qint64 kWriteBackStretch = 8 * 1024 * 1024;
    bool m_writeFailed = false;
};

} // namespace vykhttpdl
