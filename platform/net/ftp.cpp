/*
 * Uploads one local file over FTP with TLS. ftpUploadUrl checks the job's parts and builds the
 * address, and upload opens the file, configures a libcurl handle and runs the transfer. While it
 * runs, libcurl calls onDebug and onProgress with a Session on upload's stack, which passes the
 * conversation and byte counts on and remembers the last reply. The result is filled in only after
 * the handle is cleaned up.
 */
#include "platform/net/ftp.h"

#include <cstdio>
#include <memory>

#include "platform/net/curlsupport.h"
#include "platform/net/http.h"

namespace net {

namespace {

// Compares with ASCII ranges, so the locale has no say and the bytes of a UTF-8 letter do not
// pass.
bool unreserved(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_'
           || c == '~';
}

// Refuses names that would climb or split the path, and control characters, since a line break
// would end an FTP command early. Bytes from 0x80 up are accepted, so UTF-8 names pass.
bool plainSegment(const std::string &s)
{
    if (s.empty() || s == "." || s == "..")
        return false;
    for (const unsigned char c : s)
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    return true;
}

// State shared by the callbacks of one upload. It has to live until curl_easy_cleanup returns,
// because saying goodbye to the server still calls onDebug.
struct Session
{
    FtpUploader::Display display;
    FtpUploader::Progress progress;
    std::string lastResponse;
    bool quitting = false;
    std::string pending; // a reply line cut between two callbacks

    void show(const std::string &line) const
    {
        if (display)
            display(line);
    }
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *session = static_cast<Session *>(user);
    const std::string text(data, size);
    switch (type) {
    case CURLINFO_TEXT:
        session->show("* " + trimLineEnd(text));
        break;
    case CURLINFO_HEADER_OUT: {
        std::string line = trimLineEnd(text);
        // The password is the server's business alone; the conversation shown never holds it.
        if (line.rfind("PASS", 0) == 0)
            line = "PASS ****";
        if (line.rfind("QUIT", 0) == 0)
            session->quitting = true;
        session->show("> " + line);
        break;
    }
    case CURLINFO_HEADER_IN: {
        // Replies may arrive in pieces: "226 Trans" stays in pending until "fer complete." and its
        // line end follow, and only then is the line shown and remembered.
        session->pending += text;
        std::size_t end;
        while ((end = session->pending.find('\n')) != std::string::npos) {
            const std::string line = trimLineEnd(session->pending.substr(0, end));
            session->pending.erase(0, end + 1);
            session->show("< " + line);
            // The answer to the work, not the farewell after it.
            if (!session->quitting && line.size() >= 3)
                session->lastResponse = line;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

// A non-zero return makes libcurl abort, and curl_easy_perform then reports
// CURLE_ABORTED_BY_CALLBACK. Without a progress function the transfer simply goes on.
int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *session = static_cast<Session *>(user);
    if (session->progress && !session->progress(std::int64_t(ulnow)))
        return 1;
    return 0;
}

struct FileCloser
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};

} // namespace

std::string ftpUploadUrl(const FtpUpload &job)
{
    if (!isPlainHostName(job.host) || job.port == 0 || !plainSegment(job.remoteName))
        return {};
    std::string url = "ftp://" + job.host + ":" + std::to_string(job.port) + "/";
    std::size_t start = 0;
    // Splits the folder at slashes and drops empty parts, so a leading, doubled or trailing slash
    // adds nothing. "htdocs/remote/" gives "htdocs", "remote" and an empty part at position 14,
    // after which start is 15 and the loop ends. An empty folder leaves just the file name.
    while (start <= job.folder.size()) {
        std::size_t end = job.folder.find('/', start);
        if (end == std::string::npos)
            end = job.folder.size();
        const std::string segment = job.folder.substr(start, end - start);
        if (!segment.empty()) {
            if (!plainSegment(segment))
                return {};
            url += percentEncode(segment, unreserved) + "/";
        }
        start = end + 1;
    }
    return url + percentEncode(job.remoteName, unreserved);
}

// Failures before the transfer borrow libcurl's error numbers, so callers read clientError the
// same way in each case.
FtpResult FtpUploader::upload(const FtpUpload &job)
{
    FtpResult result;
    const std::string url = ftpUploadUrl(job);
    if (url.empty()) {
        result.clientError = CURLE_URL_MALFORMAT;
        result.message = "The server, folder or file name is not valid.";
        return result;
    }
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(job.localFile.c_str(), "rb"));
    if (!file) {
        result.clientError = CURLE_READ_ERROR;
        result.message = "The file " + job.localFile + " cannot be opened.";
        return result;
    }
    // The size is found by seeking to the end; without the seek back, libcurl would start reading
    // there and find no data.
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    std::fseek(file.get(), 0, SEEK_SET);

    ensureCurlInitialised();
    CURL *curl = curl_easy_init();
    if (!curl) {
        result.clientError = CURLE_FAILED_INIT;
        result.message = "The FTP client cannot start.";
        return result;
    }
    Session session{m_display, m_progress};
    char errorText[CURL_ERROR_SIZE] = {};
    applyTransferPolicy(curl);
    // Under TLS 1.3 the server's session tickets on the data connection are never read during an
    // upload, and this libcurl closes that connection with them unread: the kernel then resets it,
    // and the server drops whatever it had not yet read of the file while still answering 226.
    // TLS 1.2 sends no data after the handshake, so the connection closes cleanly.
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2 | CURL_SSLVERSION_MAX_TLSv1_2));
    // Has to follow applyTransferPolicy, which allows only HTTP and HTTPS; the later value
    // replaces that one.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Requires TLS for both control and data connections: a server that refuses it fails the
    // upload instead of getting a plain login.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
    curl_easy_setopt(curl, CURLOPT_USERNAME, job.user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, job.password.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_TRANSFERTEXT, 0L);
    // No read callback is set, so libcurl reads this FILE with fread.
    curl_easy_setopt(curl, CURLOPT_READDATA, file.get());
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(size < 0 ? 0 : size));
    // Passive mode is libcurl's default. Setting a port switches to active mode, and "-" lets
    // libcurl choose the local address.
    if (!job.passive)
        curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, job.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, job.timeoutSeconds);
    // Stops a stalled transfer, one below 1 byte per second for timeoutSeconds. There is no limit
    // on the total time, so a large file may take long as long as it keeps moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, job.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // libcurl calls the debug function only in verbose mode; without it lastResponse and
    // statusCode would stay empty.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &session);
    // The progress callback is not called unless this is turned off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &session);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl); // sends QUIT
    result.ok = code == CURLE_OK;
    result.clientError = int(code);
    if (code != CURLE_OK)
        result.message = std::string(curl_easy_strerror(code)) + (errorText[0] ? std::string(": ") + errorText : std::string());
    // Still the answer to the upload, such as "226 Transfer complete.", because onDebug stops
    // recording once QUIT has gone out.
    result.lastResponse = session.lastResponse;
    // The first three characters are the reply code, here 226. It is for information only; ok
    // comes from libcurl's own result.
    if (result.lastResponse.size() >= 3)
        result.statusCode = std::strtol(result.lastResponse.substr(0, 3).c_str(), nullptr, 10);
    return result;
}

} // namespace net
