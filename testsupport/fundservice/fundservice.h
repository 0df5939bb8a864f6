#pragma once

// A local fund-data service on 127.0.0.1 for the tests of the download component and of its
// hosts. It answers as the service does (file lists, retrievals from an offset, deletions,
// uploads, sessions and credentials, errors in "X-Error") and checks every request for what a
// request must carry: the requester and agent headers, the query keys in their order with
// properly encoded values, credentials only over HTTPS, the multipart upload body byte for byte.
// What a request lacks is kept in violations() and answered with status 400.
//
// Over plain HTTP a recording relay stands in front of the server, so each request is also kept
// exactly as it went over the wire.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

class TestCertificates;

struct RecordedRequest
{
    std::string method;
    std::string version;
    std::string target; // as sent, still encoded
    std::string path;
    std::vector<std::pair<std::string, std::string>> query; // keys and raw values, in order
    std::vector<std::pair<std::string, std::string>> headers;
    std::string raw; // the request as sent, head and body (plain HTTP only)
    bool tls = false;

    // First header of that name (without regard to case); empty when none.
    std::string header(const std::string &name) const;
    bool hasHeader(const std::string &name) const;
    // Decoded value of the first query key of that name.
    std::string queryValue(const std::string &key) const;
    std::vector<std::string> queryKeys() const;
    // The head of `raw` split into lines (request line first).
    std::vector<std::string> rawHeadLines() const;
    std::string rawBody() const;
};

class FundService
{
public:
    enum class Transport { Http, Https };
    enum class Certificate { Local, OtherHost, Untrusted };

    static constexpr char kTarget[] = "/fdx/vykhttp.dll";

    // HTTPS needs the test's certificates; `record` puts the relay in front (plain HTTP only).
    explicit FundService(Transport transport = Transport::Http, const TestCertificates *certificates = nullptr,
                         Certificate certificate = Certificate::Local, bool record = true);
    ~FundService();
    FundService(const FundService &) = delete;
    FundService &operator=(const FundService &) = delete;

    bool start();
    int port() const;
    // "127.0.0.1:<port>", the component's Host.
    QString host() const;

    // Files waiting for client `client`, in the order added.
    void addFile(const QString &client, const QString &name, const QByteArray &content);
    QByteArray file(const QString &client, const QString &name) const;
    bool hasFile(const QString &client, const QString &name) const;
    QStringList fileNames(const QString &client) const;

    // Requests of `client` must carry these credentials or a session opened with them.
    void requireCredentials(const QString &client, const QString &user, const QString &password);
    // The next successful request made with credentials opens this session ("X-Tidx").
    void openSessionOnLogin(const QString &session);
    // Known sessions end: requests with them are answered "X-Error: 408".
    void expireSessions();

    // Replaces the list body of every list request (comments, broken documents, ...).
    void setListBody(const std::optional<QByteArray> &body);

    // The next answer, whatever the request: status and extra header lines instead of the work.
    struct Answer
    {
        int status = 200;
        std::vector<std::pair<std::string, std::string>> headers;
    };
    void injectAnswer(const Answer &answer);

    // The next retrieval's body stops after `bytes` and the connection is closed.
    void cutOffNextBodyAfter(std::int64_t bytes);
    // The next retrieval's body pauses after `bytes` until release(); waitUntilHeld() returns
    // once it pauses.
    void holdNextBodyAfter(std::int64_t bytes);
    bool waitUntilHeld(int timeoutMs = 10000);
    // Once the body has paused, waits until the client (in this process) has read every byte
    // sent before the pause: its connection to the service holds nothing it has not taken in.
    // What the client does with those bytes it does before its next cancel check.
    bool waitUntilTakenIn(int timeoutMs = 10000);
    void release();
    // Bodies are sent in pieces of `bytes` with `delayMs` between them.
    void setSlowBodies(int bytes, int delayMs);
    // Uploads are answered "X-Upload-Success: No" even when the body is right.
    void refuseUploads(bool refuse);

    std::vector<RecordedRequest> requests() const;
    std::vector<std::string> violations() const;
    void clearRecords();

private:
    struct State;
    std::unique_ptr<State> d;
};

} // namespace testsupport
