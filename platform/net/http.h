#pragma once

// One HTTP/1.1 exchange over libcurl, driven by callbacks: the answer's header block is handed
// over whole before any body byte, so that the caller can judge the status and headers and stop
// before reading the body; the body arrives in pieces as it is received; an upload body is pulled
// from the caller piece by piece with its length declared in advance. Nothing is held in memory
// beyond one receive buffer.
//
// Certificates and host names of HTTPS peers are always verified (see tls.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace net {

enum class Proxy {
    System, // the proxy the user configured for the session (http_proxy, https_proxy, no_proxy)
    Direct, // never a proxy, whatever the environment says
};

struct HttpEndpoint
{
    std::string host; // server name or IPv4 address, no port
    std::uint16_t port = 0;
    bool https = true;
};

// Splits "name[:port]" at the first ':'. An empty or missing port gives 443 for HTTPS and 80
// otherwise. Returns false when the name is not a plain host name or address, or the port is not
// a decimal number from 1 to 65535: such a text could otherwise change where the request goes.
bool parseHostAndPort(const std::string &hostText, bool https, HttpEndpoint *out);

class HttpExchange
{
public:
    enum class Outcome {
        Completed,    // the whole answer was received
        Unreachable,  // no connection: name not resolved, connection refused, proxy unreachable
        BadRequest,   // the request could not be formed (bad endpoint or target)
        Failed,       // the transfer failed on the way (TLS, send, receive, time-out, cut-off body)
        Stopped,      // a handler of ours asked to stop
        BadStatus,    // the answer had no readable status line
    };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        bool headersSeen = false; // the final header block reached the headers handler
        int clientError = 0;      // libcurl's error number, 0 when none
        std::string clientMessage; // its message, with the detail libcurl gave
    };

    // Status code and the raw header block (status line and header lines, CR LF separated).
    using HeadersHandler = std::function<bool(int status, const std::string &rawHeaders)>;
    using BodyHandler = std::function<bool(const char *data, std::size_t size)>;
    // Fills `buffer` with up to `capacity` bytes of the upload body; returns the count, or -1 to
    // stop the upload.
    using UploadSource = std::function<std::int64_t(char *buffer, std::size_t capacity)>;
    using StopCheck = std::function<bool()>;

    HttpExchange();
    ~HttpExchange();
    HttpExchange(const HttpExchange &) = delete;
    HttpExchange &operator=(const HttpExchange &) = delete;

    void setEndpoint(const HttpEndpoint &endpoint) { m_endpoint = endpoint; }
    // Origin-form request target ("/path?query"); bytes that may not stand in a URL are
    // percent-encoded, '%' is taken as already encoded.
    void setTarget(const std::string &target) { m_target = target; }
    void setMethod(const std::string &method) { m_method = method; }
    void setUserAgent(const std::string &agent) { m_userAgent = agent; }
    void setAccept(const std::string &accept) { m_accept = accept; }
    void setProxy(Proxy proxy) { m_proxy = proxy; }
    // A header line "Name: value" sent in the order added, after the client's own lines.
    void addHeader(const std::string &line) { m_headers.push_back(line); }
    void setUploadBody(std::int64_t length, UploadSource source);

    void setHeadersHandler(HeadersHandler handler) { m_onHeaders = std::move(handler); }
    void setBodyHandler(BodyHandler handler) { m_onBody = std::move(handler); }
    // Polled while the transfer waits for the peer; returning true stops the transfer.
    void setStopCheck(StopCheck check) { m_stopCheck = std::move(check); }

    // The URL the exchange would use; empty when the endpoint or target cannot form one.
    std::string url() const;

    Result perform();

    // The failure of an answer whose status line holds no status from 100 to 599: libcurl's
    // "weird server reply", with the status in the message.
    static Result badStatus(int status);

private:
    struct Callbacks;

    HttpEndpoint m_endpoint;
    std::string m_target = "/";
    std::string m_method = "GET";
    std::string m_userAgent;
    std::string m_accept;
    Proxy m_proxy = Proxy::Direct;
    std::vector<std::string> m_headers;
    std::int64_t m_uploadLength = -1;
    UploadSource m_uploadSource;
    HeadersHandler m_onHeaders;
    BodyHandler m_onBody;
    StopCheck m_stopCheck;
};

// Every byte of `bytes` for which `keep` is false becomes "%" and two upper-case hex digits.
std::string percentEncode(const std::string &bytes, bool (*keep)(unsigned char));

// Value of the first header line named `name` (compared without regard to case) in a raw header
// block, with the blanks around it removed. Lines are split at CR LF or LF; the status line is
// never taken for a header.
bool findHeader(const std::string &rawHeaders, const std::string &name, std::string *value);

} // namespace net
