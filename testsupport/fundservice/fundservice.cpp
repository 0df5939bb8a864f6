/*
 * Runs a local HTTP or HTTPS file service for tests that checks each request, answers from files
 * held in memory, and can be told to misbehave. A request is recorded, checked for faults,
 * possibly given a queued answer, then authorised, and only then listed, sent, deleted or stored.
 * Test code steers this through setters that change one State under its mutex, while the server's
 * threads read it. Plain HTTP can pass through a recording relay, so that the exact bytes sent are
 * examined. start() must succeed before the port or host is of use.
 */
#include "testsupport/fundservice/fundservice.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <deque>
#include <set>
#include <thread>

#include <dirent.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <sys/socket.h>

#include <httplib.h>

#include "testsupport/fundservice/recordingrelay.h"
#include "testsupport/fundservice/testcertificates.h"

namespace testsupport {

namespace {

// Used both for the expected Content-Type and for cutting up the body, and compared byte for byte,
// so the spelling must stay exactly as it is.
constexpr char kBoundary[] = "____________________________VYKHTTPDL_DATA_BOUNDRY";
constexpr char kRequester[] = "VYKHTTPDL (2.0)";

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

bool isHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Accepts only unreserved characters and a percent sign followed by two hex digits in either case.
// A bare space, a plus sign or a cut-off "%4" fails; an empty value passes.
bool isProperlyEncoded(const std::string &value)
{
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (isUnreserved(value[i]))
            continue;
        // The bound makes sure both digits exist: for "%41" the size is 3 and i is 0, so 2 < 3
        // holds, while "%4" fails because 2 < 2 does not.
        if (value[i] == '%' && i + 2 < value.size() + 0 && isHex(value[i + 1]) && isHex(value[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

// Malformed escapes are copied through unchanged, which keeps std::stoi from ever seeing a non-hex
// digit. A plus sign stays a plus sign and is not turned into a space.
std::string percentDecode(const std::string &value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && isHex(value[i + 1]) && isHex(value[i + 2])) {
            out += char(std::stoi(value.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// Keeps the pairs in request order, duplicates included, and leaves the values encoded so that
// checkQuery can judge their encoding. "/x?a=1&b" gives (a, 1) and (b, empty).
std::vector<std::pair<std::string, std::string>> splitQuery(const std::string &target)
{
    std::vector<std::pair<std::string, std::string>> out;
    const auto q = target.find('?');
    if (q == std::string::npos)
        return out;
    std::size_t pos = q + 1;
    // The comparison includes the end of the string, so a trailing "&" yields one last pair with
    // an empty key, which then shows up as a fault in the key order.
    while (pos <= target.size()) {
        std::size_t amp = target.find('&', pos);
        if (amp == std::string::npos)
            amp = target.size();
        const std::string pair = target.substr(pos, amp - pos);
        const auto eq = pair.find('=');
        out.emplace_back(pair.substr(0, eq), eq == std::string::npos ? std::string() : pair.substr(eq + 1));
        pos = amp + 1;
    }
    return out;
}

// Works byte by byte, so Latin-1 bytes above 127 pass through unchanged and fit the encoding named
// in the list's XML header.
std::string xmlEscape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Cuts at whichever separator comes last, slash or backslash, so a Windows path works as well:
// "C:\\a\\b.txt" gives "b.txt". A path ending in a separator gives an empty name.
std::string bareName(const std::string &path)
{
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The upload body, read exactly as the protocol lays it out.
struct UploadBody
{
    std::string cz, tidx, tx, event, file, filename, content;
    bool hasTidx = false;
};

// Walks the body with one cursor, pos, that moves forward only when a piece matches, so fields in
// another order or with extra headers are refused. On failure *why says what was wrong and *out
// may be partly filled.
bool parseUploadBody(const std::string &body, UploadBody *out, std::string *why)
{
    const std::string dash = std::string("--") + kBoundary;
    std::size_t pos = 0;
    auto expect = [&](const std::string &text) {
        if (body.compare(pos, text.size(), text) != 0) {
            *why = "expected \"" + text + "\" at byte " + std::to_string(pos);
            return false;
        }
        pos += text.size();
        return true;
    };
    auto line = [&](std::string *value) {
        const auto end = body.find("\r\n", pos);
        if (end == std::string::npos) {
            *why = "unterminated line at byte " + std::to_string(pos);
            return false;
        }
        *value = body.substr(pos, end - pos);
        pos = end + 2;
        return true;
    };
    // A value ends at the first line break, so the simple fields cannot contain one themselves.
    auto field = [&](const char *name, std::string *value) {
        return expect(dash + "\r\n") && expect(std::string("Content-Disposition: form-data; name=\"") + name + "\"\r\n\r\n")
            && line(value);
    };
    if (!field("cz", &out->cz))
        return false;
    const std::string tidxStart = dash + "\r\nContent-Disposition: form-data; name=\"tidx\"";
    // The session field is optional, so this looks ahead without moving pos; field() then reads
    // the same bytes again and takes them.
    if (body.compare(pos, tidxStart.size(), tidxStart) == 0) {
        out->hasTidx = true;
        if (!field("tidx", &out->tidx))
            return false;
    }
    if (!field("tx", &out->tx) || !field("event", &out->event) || !field("file", &out->file))
        return false;
    if (!expect(dash + "\r\n") || !expect("Content-Disposition: form-data; name=\"upload\"; filename=\""))
        return false;
    // The name ends at a quote directly followed by a line break, so a quote inside the name does
    // not end it.
    const auto quote = body.find("\"\r\n", pos);
    if (quote == std::string::npos) {
        *why = "unterminated filename";
        return false;
    }
    out->filename = body.substr(pos, quote - pos);
    pos = quote + 3;
    if (!expect("Content-Type: application/octet-stream\r\n\r\n"))
        return false;
    const std::string trailer = "\r\n" + dash + "--\r\n";
    // The size test comes first because the subtraction below is unsigned and would wrap if the
    // trailer overlapped the headers. An empty upload still needs the full trailer after the blank
    // line.
    if (body.size() < pos + trailer.size() || body.compare(body.size() - trailer.size(), trailer.size(), trailer) != 0) {
        *why = "the body does not end with the closing boundary";
        return false;
    }
    // The content is everything between the headers and the trailer at the very end, so it may
    // hold line breaks, zero bytes or even the boundary text.
    out->content = body.substr(pos, body.size() - trailer.size() - pos);
    if (out->tx != "WFTPServer" || out->event != "Upload") {
        *why = "tx or event has the wrong value";
        return false;
    }
    if (out->file != bareName(out->filename)) {
        *why = "field file is not the bare name of filename";
        return false;
    }
    return true;
}

} // namespace

// Gives the first match, ignoring case. A missing header and an empty one both return an empty
// string; hasHeader() tells them apart.
std::string RecordedRequest::header(const std::string &name) const
{
    for (const auto &[key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

bool RecordedRequest::hasHeader(const std::string &name) const
{
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto &h) { return strcasecmp(h.first.c_str(), name.c_str()) == 0; });
}

// Returns the first value for the key, decoded, whereas the query member holds it encoded. An
// absent key also gives an empty string.
std::string RecordedRequest::queryValue(const std::string &key) const
{
    for (const auto &[k, v] : query)
        if (k == key)
            return percentDecode(v);
    return {};
}

std::vector<std::string> RecordedRequest::queryKeys() const
{
    std::vector<std::string> keys;
    for (const auto &kv : query)
        keys.push_back(kv.first);
    return keys;
}

// Splits the recorded head at line breaks, request line first, as it was sent. Without a blank
// line in raw the whole of it is split, and an empty raw gives a single empty line.
std::vector<std::string> RecordedRequest::rawHeadLines() const
{
    std::vector<std::string> lines;
    const auto end = raw.find("\r\n\r\n");
    const std::string head = raw.substr(0, end);
    std::size_t pos = 0;
    while (pos <= head.size()) {
        auto next = head.find("\r\n", pos);
        if (next == std::string::npos)
            next = head.size();
        lines.push_back(head.substr(pos, next - pos));
        pos = next + 2;
    }
    return lines;
}

// Empty unless a relay recorded the request, since raw is filled only then.
std::string RecordedRequest::rawBody() const
{
    const auto end = raw.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : raw.substr(end + 4);
}

// Everything the server's threads and the test share. The mutex is not recursive: the handlers
// hold it throughout and the helpers they call, such as recordRequest() and authorise(), rely on
// that and must not lock it again.
struct FundService::State
{
    Transport transport;
    const TestCertificates *certificates;
    Certificate certificate;
    bool record;

    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int backendPort = 0;
    std::unique_ptr<RecordingRelay> relay;

    struct Account
    {
        // A list rather than a map, so file lists come out in the order of adding. The shared
        // pointer lets a body being sent outlive the deletion or replacement of its file.
        std::vector<std::pair<QString, std::shared_ptr<const QByteArray>>> files;
        // While unset, requests for this client need no login.
        std::optional<std::pair<QString, QString>> credentials;
    };

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::map<QString, Account> accounts;
    // Handed out once, at the next successful login with credentials, and then reset.
    std::optional<QString> sessionToOpen;
    std::map<QString, QString> sessions; // open session -> client
    std::set<QString> expiredSessions;
    std::optional<QByteArray> listBody;
    std::deque<Answer> injected;
    // This and holdAfter work for one body: the next non-empty file answer takes them and clears
    // them. Both count from the start of that body, not of the file.
    std::optional<std::int64_t> cutAfter;
    std::optional<std::int64_t> holdAfter;
    bool held = false;
    bool released = false;
    bool stopping = false;
    int slowBytes = 0;
    int slowDelayMs = 0;
    bool refuseUploads = false;
    std::vector<RecordedRequest> requests;
    std::vector<std::string> violations;
    std::map<int, std::size_t> consumed; // relay bytes already given to earlier requests, per connection

    // Creates the account when the client is unknown, so a mere request can add an empty one. The
    // const readers below use find() instead.
    Account &account(const QString &client) { return accounts[client]; }

    // Turns the library's request into a record. With a relay it also cuts this request's bytes
    // out of everything sent on the connection, found by the peer port the server sees.
    RecordedRequest recordRequest(const httplib::Request &req)
    {
        RecordedRequest r;
        r.method = req.method;
        r.version = req.version;
        r.target = req.target;
        r.path = req.path;
        r.query = splitQuery(req.target);
        for (const auto &[k, v] : req.headers)
            r.headers.emplace_back(k, v);
        r.tls = transport == Transport::Https;
        if (relay) {
            const std::string all = relay->sent(req.remote_port);
            std::size_t &start = consumed[req.remote_port];
            const auto headEnd = all.find("\r\n\r\n", start);
            if (headEnd != std::string::npos) {
                // Head length plus declared body length, a missing or negative Content-Length
                // counting as 0. With start at 0, the blank line at 196 and a body of 50, length
                // is 196 + 4 + 50 = 250, and the next request on that connection is cut from byte
                // 250.
                const std::size_t length = headEnd + 4 - start + std::size_t(std::max<long long>(
                    0, std::atoll(req.get_header_value("Content-Length").c_str())));
                r.raw = all.substr(start, length);
                start += length;
            }
        }
        return r;
    }

    // Keeps the request; answers 400 when it lacks something, or the next injected answer when
    // there is one. True when the service is to do the work asked for.
    bool admit(const RecordedRequest &r, const std::vector<std::string> &faults, httplib::Response &res)
    {
        // Recorded before any verdict, so refused requests appear in requests() too.
        requests.push_back(r);
        if (!faults.empty()) {
            // A faulty request leaves the queue of injected answers untouched; the next faultless
            // one gets the answer.
            violations.insert(violations.end(), faults.begin(), faults.end());
            res.status = 400;
            return false;
        }
        if (injected.empty())
            return true;
        // An injected answer comes before authorisation and any work, so a queued failure never
        // changes files or sessions.
        const Answer a = injected.front();
        injected.pop_front();
        res.status = a.status;
        for (const auto &[k, v] : a.headers)
            res.set_header(k, v);
        return false;
    }

    // What every request must carry. Returns the faults found.
    std::vector<std::string> checkCommon(const RecordedRequest &r) const
    {
        std::vector<std::string> faults;
        if (r.version != "HTTP/1.1")
            faults.push_back("not HTTP/1.1: " + r.version);
        if (r.header("X-File-Requester") != kRequester)
            faults.push_back("X-File-Requester is \"" + r.header("X-File-Requester") + "\"");
        if (r.header("User-Agent") != "VYKHTTPDL")
            faults.push_back("User-Agent is \"" + r.header("User-Agent") + "\"");
        if (r.header("Accept") != "*/*")
            faults.push_back("Accept is \"" + r.header("Accept") + "\"");
        // The credentials are merely base64, readable by anyone on the path, hence this header is
        // accepted only under TLS.
        if (r.hasHeader("X-Dlua") && !r.tls)
            faults.push_back("credentials sent over plain HTTP");
        return faults;
    }

    // Builds the one key order allowed for this kind of request and compares the whole list. A
    // list request has tx, cz; a download has tx, cz, event, file, offset; a deletion lacks the
    // offset. When tidx is present it must stand right after cz, and a second tidx is a mismatch.
    std::vector<std::string> checkQuery(const RecordedRequest &r) const
    {
        std::vector<std::string> faults;
        const std::vector<std::string> keys = r.queryKeys();
        std::vector<std::string> expected{"tx", "cz"};
        if (std::count(keys.begin(), keys.end(), "tidx"))
            expected.push_back("tidx");
        const std::string event = r.queryValue("event");
        if (!event.empty() || keys.size() > expected.size()) {
            expected.push_back("event");
            expected.push_back("file");
            if (event == "RetrieveFile")
                expected.push_back("offset");
        }
        if (keys != expected) {
            std::string list;
            for (const auto &k : keys)
                list += k + ",";
            faults.push_back("query keys out of order: " + list);
        }
        if (r.queryValue("tx") != "RetrieveFile")
            faults.push_back("tx is not RetrieveFile");
        if (!event.empty() && event != "RetrieveFile" && event != "DeleteFile")
            faults.push_back("unknown event " + event);
        for (const auto &[k, v] : r.query)
            if (!isProperlyEncoded(v))
                faults.push_back("value of " + k + " not properly encoded: " + v);
        if (r.hasHeader("X-Dlua") && std::count(keys.begin(), keys.end(), "tidx"))
            faults.push_back("both credentials and session sent");
        const std::string offset = r.queryValue("offset");
        // Digits only, so "-1" or a missing offset is reported here and the request is turned away
        // before answerFile() is called.
        if (event == "RetrieveFile" && (offset.empty() || !std::all_of(offset.begin(), offset.end(), ::isdigit)))
            faults.push_back("offset is not a decimal number: " + offset);
        return faults;
    }

    // Authorisation of a request for `client`; fills the answer when refused. Returns whether to go on.
    bool authorise(const QString &client, const std::string &tidx, bool hasTidx, const std::string &dlua,
                   httplib::Response &res)
    {
        const QString session = QString::fromStdString(tidx);
        // Tested before the account is looked at, so an expired session is refused even for a
        // client that needs no login.
        if (hasTidx && expiredSessions.count(session)) {
            res.set_header("X-Error", "408");
            return false;
        }
        Account &acc = account(client);
        if (!acc.credentials)
            return true;
        // A session decides alone; there is no falling back to credentials. It must have been
        // opened for this same client, otherwise the answer is 408, as for an unknown one.
        if (hasTidx) {
            const auto it = sessions.find(session);
            if (it != sessions.end() && it->second == client)
                return true;
            res.set_header("X-Error", "408");
            return false;
        }
        if (!dlua.empty()) {
            const QByteArray plain = QByteArray::fromBase64(QByteArray::fromStdString(dlua));
            // The header carries user and password joined by a colon, in Latin-1 and base64: user
            // "a" with password "b" arrives as "YTpi".
            const QByteArray expectedText = acc.credentials->first.toLatin1() + ':' + acc.credentials->second.toLatin1();
            if (plain == expectedText) {
                if (sessionToOpen) {
                    res.set_header("X-Tidx", sessionToOpen->toStdString());
                    // The session is registered before sessionToOpen is reset, since the reset
                    // destroys the name. Later logins succeed without an X-Tidx header until
                    // another name is set.
                    sessions[*sessionToOpen] = client;
                    sessionToOpen.reset();
                }
                return true;
            }
        }
        // Refusals are told through X-Error; res.status is not touched here.
        res.set_header("X-Error", "401");
        return false;
    }

    // Only prepares the answer: the body is produced by the content provider after the handler has
    // returned and given up the mutex. The provider therefore works on captured copies, and
    // changing the speed or the file does not affect a body under way.
    void answerFile(const QString &client, const std::string &name, std::int64_t offset, httplib::Response &res)
    {
        Account &acc = account(client);
        const auto it = std::find_if(acc.files.begin(), acc.files.end(),
                                     [&](const auto &f) { return f.first == QString::fromLatin1(name.c_str()); });
        if (it == acc.files.end()) {
            res.set_header("X-Error", "404");
            res.set_header("X-Error-Message", "File not found");
            return;
        }
        const std::shared_ptr<const QByteArray> content = it->second;
        if (offset > content->size()) {
            res.set_header("X-Error", "416");
            res.set_header("X-Error-Message", "Offset beyond the end of the file");
            return;
        }
        // A copy that is already whole: an empty body, sent as one (the server library never
        // ends an answer whose content provider has nothing to give).
        if (offset == content->size()) {
            // Returns before cutAfter and holdAfter are taken, so they stay set for the next body
            // that has bytes.
            res.set_content(std::string(), "application/octet-stream");
            return;
        }
        const std::optional<std::int64_t> cut = std::exchange(cutAfter, std::nullopt);
        const std::optional<std::int64_t> hold = std::exchange(holdAfter, std::nullopt);
        const int chunk = slowBytes > 0 ? slowBytes : 256 * 1024;
        const int delay = slowDelayMs;
        // Shared because the provider is called repeatedly through a const call operator and has
        // to remember that the hold is over.
        auto heldDone = std::make_shared<bool>(false);
        res.set_content_provider(
            std::size_t(content->size() - offset), "application/octet-stream",
            [this, content, offset, cut, hold, chunk, delay, heldDone](std::size_t pos, std::size_t length, httplib::DataSink &sink) {
                const auto at = std::int64_t(pos);
                // The announced length covers the whole remainder, so stopping here leaves the
                // client with a body that is too short. For offset 100 and a cut at 50, file bytes
                // 100 to 149 go out. When cut and hold are equal, the cut wins.
                if (cut && at >= *cut)
                    return false;
                // The position must match exactly, which the shortening of n below guarantees. A
                // hold at or beyond the body's length is never reached, because the provider is
                // not asked for more once everything is sent.
                if (hold && at == *hold && !*heldDone) {
                    std::unique_lock lock(mutex);
                    held = true;
                    changed.notify_all();
                    // Waiting gives up the mutex, so other requests and release() can go on. The
                    // stopping flag lets the destructor finish even when nobody released the body.
                    changed.wait(lock, [this] { return released || stopping; });
                    *heldDone = true;
                    if (stopping)
                        return false;
                }
                std::int64_t n = std::min<std::int64_t>(std::int64_t(length), chunk);
                if (cut)
                    n = std::min(n, *cut - at);
                // Shortens the piece so that it ends on the hold. With a hold at 300000 and pieces
                // of 262144, the second piece is 37856 bytes and the third call arrives at exactly
                // 300000.
                if (hold && !*heldDone && at < *hold)
                    n = std::min(n, *hold - at);
                if (!sink.write(content->constData() + offset + at, std::size_t(n)))
                    return false;
                if (delay > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
                return true;
            });
    }

    // Handles listing, download and deletion, all sent as GET. The mutex is held to the end of the
    // handler, so such requests are decided one at a time, though file bodies are sent afterwards
    // without it.
    void handleGet(const httplib::Request &req, httplib::Response &res)
    {
        std::lock_guard lock(mutex);
        RecordedRequest r = recordRequest(req);
        std::vector<std::string> faults = checkCommon(r);
        const std::vector<std::string> queryFaults = checkQuery(r);
        faults.insert(faults.end(), queryFaults.begin(), queryFaults.end());
        if (!admit(r, faults, res))
            return;
        const QString client = QString::fromLatin1(r.queryValue("cz").c_str());
        const std::vector<std::string> keys = r.queryKeys();
        const bool hasTidx = std::count(keys.begin(), keys.end(), "tidx") > 0;
        if (!authorise(client, r.queryValue("tidx"), hasTidx, r.header("X-Dlua"), res))
            return;
        const std::string event = r.queryValue("event");
        const std::string name = r.queryValue("file");
        // No event means a request for the file list. A body set through setListBody() replaces
        // the generated one as it stands, whatever the client.
        if (event.empty()) {
            std::string body;
            if (listBody) {
                body = listBody->toStdString();
            } else {
                body = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<VykFileService>\r\n  <FileList>\r\n";
                for (const auto &f : account(client).files)
                    body += "    <File name=\"" + xmlEscape(f.first.toLatin1().toStdString()) + "\"/>\r\n";
                body += "  </FileList>\r\n</VykFileService>\r\n";
            }
            res.set_content(body, "text/xml");
        } else if (event == "RetrieveFile") {
            answerFile(client, name, std::atoll(r.queryValue("offset").c_str()), res);
        } else {
            // Only DeleteFile gets here, as checkQuery() reports other events and admit() then
            // stops the request. Success is shown by the absence of X-Error.
            auto &files = account(client).files;
            const auto it = std::find_if(files.begin(), files.end(),
                                         [&](const auto &f) { return f.first == QString::fromLatin1(name.c_str()); });
            if (it == files.end()) {
                res.set_header("X-Error", "404");
                res.set_header("X-Error-Message", "File not found");
            } else {
                files.erase(it);
            }
        }
    }

    // Takes an upload. Checks of headers and body come before admit(), so one bad request records
    // all its faults together, and nothing is stored until it is also authorised.
    void handlePost(const httplib::Request &req, httplib::Response &res)
    {
        std::lock_guard lock(mutex);
        RecordedRequest r = recordRequest(req);
        std::vector<std::string> faults = checkCommon(r);
        if (!r.query.empty())
            faults.push_back("upload target carries a query");
        if (r.header("Content-Type") != std::string("multipart/form-data; boundary=") + kBoundary)
            faults.push_back("Content-Type is \"" + r.header("Content-Type") + "\"");
        UploadBody body;
        std::string why;
        if (relay) {
            // Plain HTTP: the body as it went over the wire, byte for byte.
            if (!parseUploadBody(r.rawBody(), &body, &why))
                faults.push_back("upload body: " + why);
        } else {
            // Without a relay there are no raw bytes, so the fields come from the library's own
            // parser. This checks their values but not their order or exact layout, which only
            // parseUploadBody() does.
            auto value = [&](const char *name) { return req.has_file(name) ? req.get_file_value(name).content : std::string(); };
            body.cz = value("cz");
            body.hasTidx = req.has_file("tidx");
            body.tidx = value("tidx");
            body.tx = value("tx");
            body.event = value("event");
            body.file = value("file");
            body.filename = req.has_file("upload") ? req.get_file_value("upload").filename : std::string();
            body.content = value("upload");
            if (body.tx != "WFTPServer" || body.event != "Upload" || body.file != bareName(body.filename))
                faults.push_back("upload fields wrong");
        }
        if (body.hasTidx && r.hasHeader("X-Dlua"))
            faults.push_back("both credentials and session sent");
        if (!admit(r, faults, res))
            return;
        const QString client = QString::fromLatin1(body.cz.c_str());
        if (!authorise(client, body.tidx, body.hasTidx, r.header("X-Dlua"), res))
            return;
        // Comes after authorisation, so a client with a bad login still sees the login error and
        // not a refused upload.
        if (refuseUploads) {
            res.set_header("X-Upload-Success", "No");
            return;
        }
        auto &files = account(client).files;
        const QString name = QString::fromLatin1(body.file.c_str());
        // Removing the old entry before appending keeps names unique within an account; a replaced
        // file moves to the end of the list.
        std::erase_if(files, [&](const auto &f) { return f.first == name; });
        files.emplace_back(name, std::make_shared<const QByteArray>(QByteArray::fromStdString(body.content)));
        res.set_header("X-Upload-Success", "Yes");
    }
};

// Recording is dropped for HTTPS, where a relay would see only encrypted bytes. The certificates
// are kept as a plain pointer and read in start(), so they must still exist then.
FundService::FundService(Transport transport, const TestCertificates *certificates, Certificate certificate, bool record)
    : d(std::make_unique<State>())
{
    d->transport = transport;
    d->certificates = certificates;
    d->certificate = certificate;
    d->record = record && transport == Transport::Http;
}

// The order matters: stopping is set first to wake a held body, then relay and server are stopped
// so that the listening call returns, and only then can the thread be joined. State has to outlive
// that thread, which uses it through a plain pointer.
FundService::~FundService()
{
    {
        std::lock_guard lock(d->mutex);
        d->stopping = true;
        d->changed.notify_all();
    }
    if (d->relay)
        d->relay->stop();
    if (d->server)
        d->server->stop();
    if (d->thread.joinable())
        d->thread.join();
}

// Sets up the server, its thread and, if wanted, the relay. False may come after the thread has
// begun; the destructor cleans up in that case too.
bool FundService::start()
{
    if (d->transport == Transport::Https) {
        if (!d->certificates || !d->certificates->isValid())
            return false;
        const TestCertificates::Pair pair = d->certificate == Certificate::Local ? d->certificates->localServer()
            : d->certificate == Certificate::OtherHost                           ? d->certificates->otherHostServer()
                                                                                 : d->certificates->untrustedServer();
        d->server = std::make_unique<httplib::SSLServer>(pair.certificate.toLocal8Bit().constData(),
                                                         pair.key.toLocal8Bit().constData());
    } else {
        d->server = std::make_unique<httplib::Server>();
    }
    if (!d->server->is_valid())
        return false;
    d->server->set_read_timeout(10, 0);
    d->server->set_write_timeout(10, 0);
    State *s = d.get();
    d->server->Get(kTarget, [s](const httplib::Request &req, httplib::Response &res) { s->handleGet(req, res); });
    d->server->Post(kTarget, [s](const httplib::Request &req, httplib::Response &res) { s->handlePost(req, res); });
    auto unexpected = [s](const httplib::Request &req, httplib::Response &res) {
        std::lock_guard lock(s->mutex);
        s->requests.push_back(s->recordRequest(req));
        s->violations.push_back("request for an unknown path: " + req.method + " " + req.target);
        res.status = 404;
    };
    // Must be registered after the two handlers above: the library takes the first pattern that
    // matches, and this one matches every path.
    d->server->Get(".*", unexpected);
    d->server->Post(".*", unexpected);

    // Binding before the thread starts makes the port known here and lets failure be reported
    // directly.
    d->backendPort = d->server->bind_to_any_port("127.0.0.1");
    if (d->backendPort <= 0)
        return false;
    d->thread = std::thread([s] { s->server->listen_after_bind(); });
    // Gives the thread up to 500 times 2 ms, about one second, to begin listening.
    for (int i = 0; i < 500 && !d->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (d->record) {
        // Needs the bound port to forward to, so it is created after the server is up.
        d->relay = std::make_unique<RecordingRelay>(d->backendPort);
        if (!d->relay->start())
            return false;
    }
    return d->server->is_running();
}

// With a relay, clients must be sent to the relay's port or nothing would be recorded. Before
// start() this is 0.
int FundService::port() const
{
    return d->relay ? d->relay->port() : d->backendPort;
}

QString FundService::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void FundService::addFile(const QString &client, const QString &name, const QByteArray &content)
{
    std::lock_guard lock(d->mutex);
    auto &files = d->account(client).files;
    std::erase_if(files, [&](const auto &f) { return f.first == name; });
    files.emplace_back(name, std::make_shared<const QByteArray>(content));
}

// An unknown client, a missing file and an empty file all give an empty array; hasFile() tells the
// last from the others.
QByteArray FundService::file(const QString &client, const QString &name) const
{
    std::lock_guard lock(d->mutex);
    const auto it = d->accounts.find(client);
    if (it == d->accounts.end())
        return {};
    for (const auto &f : it->second.files)
        if (f.first == name)
            return *f.second;
    return {};
}

// Takes no lock itself, because fileNames() does and locking twice would deadlock.
bool FundService::hasFile(const QString &client, const QString &name) const
{
    return fileNames(client).contains(name);
}

QStringList FundService::fileNames(const QString &client) const
{
    std::lock_guard lock(d->mutex);
    QStringList names;
    const auto it = d->accounts.find(client);
    if (it != d->accounts.end())
        for (const auto &f : it->second.files)
            names << f.first;
    return names;
}

// Replaces earlier credentials for the client; sessions already open for it stay valid.
void FundService::requireCredentials(const QString &client, const QString &user, const QString &password)
{
    std::lock_guard lock(d->mutex);
    d->account(client).credentials = std::make_pair(user, password);
}

void FundService::openSessionOnLogin(const QString &session)
{
    std::lock_guard lock(d->mutex);
    d->sessionToOpen = session;
}

// Moves the open sessions to the expired ones, so their next use gets 408. Expired names are never
// forgotten, so a later login needs a new name to obtain a usable session.
void FundService::expireSessions()
{
    std::lock_guard lock(d->mutex);
    for (const auto &[session, client] : d->sessions)
        d->expiredSessions.insert(session);
    d->sessions.clear();
}

void FundService::setListBody(const std::optional<QByteArray> &body)
{
    std::lock_guard lock(d->mutex);
    d->listBody = body;
}

// Answers are used in the order of adding, one for each request that passes the checks. Requests
// for unknown paths do not use any.
void FundService::injectAnswer(const Answer &answer)
{
    std::lock_guard lock(d->mutex);
    d->injected.push_back(answer);
}

// With 0 no body byte is sent. A count at or above the body's length has no visible effect but is
// still used up.
void FundService::cutOffNextBodyAfter(std::int64_t bytes)
{
    std::lock_guard lock(d->mutex);
    d->cutAfter = bytes;
}

void FundService::holdNextBodyAfter(std::int64_t bytes)
{
    std::lock_guard lock(d->mutex);
    d->holdAfter = bytes;
    // Both flags keep their values after an earlier hold; left set, waitUntilHeld() would return
    // at once and the new hold would let the body straight through.
    d->held = false;
    d->released = false;
}

bool FundService::waitUntilHeld(int timeoutMs)
{
    std::unique_lock lock(d->mutex);
    return d->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return d->held; });
}

namespace {

// Bytes on their way in the sockets of this process: `peerPort` > 0 counts what the sockets
// connected to that port have received and not read; `localPort` > 0 counts what the sockets
// accepted on that port have not sent yet. -1 when no such socket is open.
qint64 bytesOnTheirWay(int peerPort, int localPort)
{
    DIR *dir = ::opendir("/proc/self/fd");
    if (!dir)
        return -1;
    // Stays -1 until a matching socket is found, which separates "no such socket" from "a socket
    // with nothing waiting".
    qint64 total = -1;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // Fails for descriptors that are not sockets, such as plain files and the directory being
        // read, and these are skipped.
        const int found = peerPort > 0 ? ::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length)
                                       : ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
        if (found != 0)
            continue;
        int port = -1;
        if (address.ss_family == AF_INET)
            port = ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
        else if (address.ss_family == AF_INET6)
            port = ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
        if (port != (peerPort > 0 ? peerPort : localPort))
            continue;
        sockaddr_storage peer{};
        socklen_t peerLength = sizeof peer;
        if (peerPort <= 0 && ::getpeername(fd, reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue; // the listening socket
        int bytes = 0;
        if (::ioctl(fd, peerPort > 0 ? FIONREAD : TIOCOUTQ, &bytes) != 0)
            continue;
        // The first match lifts -1 to 0 before adding, so two sockets with 0 and 5 bytes give 5,
        // not 4.
        total = std::max<qint64>(total, 0) + bytes;
    }
    ::closedir(dir);
    return total;
}

} // namespace

// Waits until the body is held and every byte sent before the hold has reached the client and been
// read from its socket. The deadline is set before the first wait, so both stages share one
// timeout.
bool FundService::waitUntilTakenIn(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!waitUntilHeld(timeoutMs))
        return false;
    // Bytes only move on from the service towards the client, so each place is looked at after
    // the one before it: the service's sending side, the relay (when it stands in front), the
    // client's receiving side.
    while (std::chrono::steady_clock::now() < deadline) {
        // Here -1 also counts as done, while the checks below demand 0 and thus an open
        // connection.
        const bool sent = bytesOnTheirWay(0, d->backendPort) <= 0;
        // The socket is looked at before the relay's own store, because bytes leave the one for
        // the other; the reverse order could miss bytes moving between the two looks.
        const bool relayed = !d->relay || (bytesOnTheirWay(d->backendPort, 0) == 0 && !d->relay->holdsBytes());
        // Only sockets of this process are visible, so the client must run in it; otherwise the
        // result is -1 and the wait times out.
        if (sent && relayed && bytesOnTheirWay(port(), 0) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The release is remembered until the next holdNextBodyAfter(), so calling it before the body
// reaches the hold makes it pass without stopping.
void FundService::release()
{
    std::lock_guard lock(d->mutex);
    d->released = true;
    d->changed.notify_all();
}

// Applies to bodies begun afterwards, until changed. With 1000 bytes and 10 ms, a body of 5000
// goes out in at least five pieces and takes at least 50 ms. A count of 0 or less restores the
// usual piece size.
void FundService::setSlowBodies(int bytes, int delayMs)
{
    std::lock_guard lock(d->mutex);
    d->slowBytes = bytes;
    d->slowDelayMs = delayMs;
}

void FundService::refuseUploads(bool refuse)
{
    std::lock_guard lock(d->mutex);
    d->refuseUploads = refuse;
}

std::vector<RecordedRequest> FundService::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->requests;
}

std::vector<std::string> FundService::violations() const
{
    std::lock_guard lock(d->mutex);
    return d->violations;
}

// Leaves the per-connection consumed counts alone: a connection may stay open, and its next
// request has to be cut out after the earlier ones.
void FundService::clearRecords()
{
    std::lock_guard lock(d->mutex);
    d->requests.clear();
    d->violations.clear();
}

} // namespace testsupport
