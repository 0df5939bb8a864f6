/*
 * Carries out one HTTP/1.1 exchange over libcurl and sorts its end into outcomes. perform() builds
 * the URL, sets up a fresh libcurl handle and blocks until the transfer is over; meanwhile libcurl
 * calls the static functions of Callbacks, which pass header, body, upload and stop events to the
 * caller's handlers. A Callbacks object on perform()'s stack keeps flags that perform() reads
 * afterwards to tell a deliberate stop from a real failure. Request settings and handlers must
 * therefore be in place before perform() is called.
 */
#include "platform/net/http.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/net/curlsupport.h"

namespace net {

namespace {

// Bytes that may stand in a request target as they are: RFC 3986 unreserved and sub-delimiters,
// plus the characters of paths and queries. Everything else is percent-encoded.
bool isTargetChar(unsigned char c)
{
    if (std::isalnum(c))
        return true;
    // strchr also finds the NUL that ends its list, hence the separate test. '#' is not listed, so
    // it becomes %23 instead of starting a fragment that would cut the target short.
    return std::strchr("-._~!$&'()*+,;=:@/?%", c) != nullptr && c != '\0';
}

// Adds a leading '/' where it is lacking: an empty target becomes "/", "a b" becomes "/a%20b" and
// "?q=1" becomes "/?q=1". This keeps the target apart from the port that url() writes before it.
std::string encodeTarget(const std::string &target)
{
    const std::string encoded = percentEncode(target, isTargetChar);
    return !encoded.empty() && encoded.front() == '/' ? encoded : '/' + encoded;
}

bool equalsNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(const std::string &s)
{
    const auto first = s.find_first_not_of(" \t\r\n");
    // An empty text or one of blanks alone ends here; substr would throw on a start of npos.
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

} // namespace

std::string percentEncode(const std::string &bytes, bool (*keep)(unsigned char))
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char b : bytes) {
        const auto c = static_cast<unsigned char>(b);
        if (keep(c)) {
            out += b;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// `out` is written only after name and port have both passed, so it keeps its old value on
// failure. "example.org:1:2" fails because the port text "1:2" is not all digits.
bool parseHostAndPort(const std::string &hostText, bool https, HttpEndpoint *out)
{
    const auto colon = hostText.find(':');
    const std::string name = hostText.substr(0, colon);
    const std::string portText = colon == std::string::npos ? std::string() : hostText.substr(colon + 1);
    if (!isPlainHostName(name))
        return false;
    std::uint16_t port = https ? 443 : 80;
    if (!portText.empty()) {
        // Five digits at most keep std::stol within range; 99999 still gets through here and is
        // refused by the range test below.
        if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return false;
        const long value = std::stol(portText);
        if (value < 1 || value > 65535)
            return false;
        port = static_cast<std::uint16_t>(value);
    }
    out->host = name;
    out->port = port;
    out->https = https;
    return true;
}

// A matching line with nothing after the colon still returns true, with an empty value. `value`
// may be null when only the presence matters, and stays untouched when nothing matches.
bool findHeader(const std::string &rawHeaders, const std::string &name, std::string *value)
{
    std::size_t pos = 0;
    bool first = true;
    while (pos < rawHeaders.size()) {
        std::size_t end = rawHeaders.find('\n', pos);
        if (end == std::string::npos)
            end = rawHeaders.size();
        const std::string line = rawHeaders.substr(pos, end - pos);
        pos = end + 1;
        const bool statusLine = first && line.rfind("HTTP/", 0) == 0;
        first = false;
        if (statusLine)
            continue;
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        if (equalsNoCase(trimmed(line.substr(0, colon)), name)) {
            if (value)
                *value = trimmed(line.substr(colon + 1));
            return true;
        }
    }
    return false;
}

struct HttpExchange::Callbacks
{
    HttpExchange *self = nullptr;
    std::string block;
    int status = 0;
    bool statusRead = false;
    bool headersDone = false;
    bool stopped = false;     // one of our handlers asked to stop
    bool bodySkipped = false; // no body handler: the body is not read

    // libcurl calls this for each header line. A status line starts `block` afresh, later lines
    // are added, and the blank line triggers the headers handler. Returning anything but `n` makes
    // libcurl break off the transfer.
    static size_t onHeaderLine(char *data, size_t size, size_t count, void *user)
    {
        auto *cb = static_cast<Callbacks *>(user);
        const size_t n = size * count;
        if (cb->headersDone)
            return n; // trailers of a chunked body
        std::string line(data, n);
        if (line.rfind("HTTP/", 0) == 0) {
            cb->block = line;
            cb->statusRead = false;
            const auto blank = line.find(' ');
            // Three digits must follow the blank: in "HTTP/1.1 200" the blank is at 8 and the size
            // is 12, just enough. The digit tests also keep std::stoi from throwing.
            if (blank != std::string::npos && line.size() >= blank + 4
                && std::isdigit(static_cast<unsigned char>(line[blank + 1]))
                && std::isdigit(static_cast<unsigned char>(line[blank + 2]))
                && std::isdigit(static_cast<unsigned char>(line[blank + 3]))) {
                cb->status = std::stoi(line.substr(blank + 1, 3));
                cb->statusRead = true;
            }
            return n;
        }
        if (line == "\r\n" || line == "\n") {
            // Interim answers (100 Continue) are followed by the real one.
            if (cb->statusRead && cb->status >= 100 && cb->status < 200)
                return n;
            // Set before the handler is asked, so perform() reports the headers as seen even when
            // the handler stops the transfer. A status that could not be read is passed on as -1.
            cb->headersDone = true;
            if (cb->self->m_onHeaders && !cb->self->m_onHeaders(cb->statusRead ? cb->status : -1, cb->block)) {
                cb->stopped = true;
                return 0;
            }
            return n;
        }
        cb->block += line;
        return n;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *user)
    {
        auto *cb = static_cast<Callbacks *>(user);
        const size_t n = size * count;
        if (!cb->self->m_onBody) {
            // Breaking off here avoids reading an unwanted body: libcurl reports a write error,
            // which perform() turns into Completed because `bodySkipped` is set and `stopped` is
            // not.
            cb->bodySkipped = true;
            return 0;
        }
        if (!cb->self->m_onBody(data, n)) {
            cb->stopped = true;
            return 0;
        }
        return n;
    }

    static size_t onUpload(char *buffer, size_t size, size_t count, void *user)
    {
        auto *cb = static_cast<Callbacks *>(user);
        const std::int64_t n = cb->self->m_uploadSource(buffer, size * count);
        if (n < 0) {
            cb->stopped = true;
            return CURL_READFUNC_ABORT;
        }
        return static_cast<size_t>(n);
    }

    // libcurl also calls this while nothing arrives, so a cancel takes effect on a silent
    // connection. A nonzero return aborts the transfer.
    static int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        auto *cb = static_cast<Callbacks *>(user);
        if (cb->self->m_stopCheck && cb->self->m_stopCheck()) {
            cb->stopped = true;
            return 1;
        }
        return 0;
    }
};

HttpExchange::HttpExchange() = default;
HttpExchange::~HttpExchange() = default;

void HttpExchange::setUploadBody(std::int64_t length, UploadSource source)
{
    m_uploadLength = length;
    m_uploadSource = std::move(source);
}

std::string HttpExchange::url() const
{
    if (!isPlainHostName(m_endpoint.host) || m_endpoint.port == 0)
        return {};
    return std::string(m_endpoint.https ? "https://" : "http://") + m_endpoint.host + ':'
        + std::to_string(m_endpoint.port) + encodeTarget(m_target);
}

// For a caller whose headers handler got a status it cannot use. A negative one, such as the -1
// for an unreadable status line, is left out of the message.
HttpExchange::Result HttpExchange::badStatus(int status)
{
    Result result;
    result.outcome = Outcome::BadStatus;
    result.headersSeen = true;
    result.clientError = int(CURLE_WEIRD_SERVER_REPLY);
    result.clientMessage = std::string(curl_easy_strerror(CURLE_WEIRD_SERVER_REPLY));
    if (status >= 0)
        result.clientMessage += " (status " + std::to_string(status) + ")";
    return result;
}

HttpExchange::Result HttpExchange::perform()
{
    Result result;
    const std::string address = url();
    if (address.empty()) {
        result.outcome = Outcome::BadRequest;
        return result;
    }
    ensureCurlInitialised();
    std::unique_ptr<CURL, void (*)(CURL *)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.outcome = Outcome::BadRequest;
        return result;
    }
    CURL *h = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    Callbacks cb;
    cb.self = this;

    applyTransferPolicy(h);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_URL, address.c_str());
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    // The answer of a proxy's tunnel is not the server's answer.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 65536L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    // A peer that stops sending for a minute is given up; the user may cancel sooner.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    if (m_proxy == Proxy::Direct)
        curl_easy_setopt(h, CURLOPT_PROXY, "");
    if (!m_userAgent.empty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, m_userAgent.c_str());

    curl_slist *headers = nullptr;
    if (!m_accept.empty())
        headers = curl_slist_append(headers, ("Accept: " + m_accept).c_str());
    for (const std::string &line : m_headers)
        headers = curl_slist_append(headers, line.c_str());
    // The body follows at once: no wait for a "100 Continue" that some servers never send.
    headers = curl_slist_append(headers, "Expect:");
    // libcurl keeps only the pointer to this list, so its owner must stay alive until
    // curl_easy_perform has returned.
    std::unique_ptr<curl_slist, void (*)(curl_slist *)> headerList(headers, curl_slist_free_all);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);

    if (m_method == "POST") {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(std::max<std::int64_t>(m_uploadLength, 0)));
        if (m_uploadSource) {
            curl_easy_setopt(h, CURLOPT_READFUNCTION, &Callbacks::onUpload);
            curl_easy_setopt(h, CURLOPT_READDATA, &cb);
        } else {
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, "");
        }
    } else if (m_method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
        // This replaces only the method word of the request; an upload source is connected for
        // POST alone.
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, m_method.c_str());
    }

    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Callbacks::onHeaderLine);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &cb);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Callbacks::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &cb);
    // Progress calls are off by default, and without this line the stop check would never be
    // polled.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Callbacks::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &cb);

    const CURLcode code = curl_easy_perform(h);
    result.headersSeen = cb.headersDone;
    // A skipped body makes `code` a write error although the answer's headers arrived as wanted,
    // so it counts as complete and leaves clientError at 0.
    if (code == CURLE_OK || (cb.bodySkipped && !cb.stopped)) {
        result.outcome = Outcome::Completed;
        return result;
    }
    result.clientError = int(code);
    result.clientMessage = errorText[0] ? std::string(errorText) : std::string(curl_easy_strerror(code));
    // A stop is tested first, since libcurl reports it as an ordinary write or abort error. Once
    // the headers are in, other errors are transfer failures; only before that does the code tell
    // an unreachable peer from a bad URL or reply.
    if (cb.stopped) {
        result.outcome = Outcome::Stopped;
    } else if (cb.headersDone) {
        result.outcome = Outcome::Failed;
    } else {
        switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_CONNECT:
            result.outcome = Outcome::Unreachable;
            break;
        case CURLE_URL_MALFORMAT:
            result.outcome = Outcome::BadRequest;
            break;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_UNSUPPORTED_PROTOCOL:
            result.outcome = Outcome::BadStatus;
            break;
        default:
            result.outcome = Outcome::Failed;
        }
    }
    return result;
}

} // namespace net
