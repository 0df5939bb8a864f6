#pragma once

// One file stored on an FTP server over libcurl: connect, log in, change to the folder, image
// transfer, store, quit. The control and data connections are always protected with explicit
// TLS ("AUTH TLS") and the server's certificate and name are verified as for HTTPS (see
// curlsupport.h): a password never crosses the network in the clear.

#include <cstdint>
#include <functional>
#include <string>

namespace net {

struct FtpUpload
{
    std::string host;         // name or address, no port
    std::uint16_t port = 21;
    std::string user;
    std::string password;
    std::string folder;       // on the server, taken from the login folder ("htdocs/remote/")
    std::string remoteName;   // the file's name there
    std::string localFile;
    bool passive = true;
    long timeoutSeconds = 15;
};

struct FtpResult
{
    bool ok = false;          // the server confirmed the stored file
    int clientError = 0;      // libcurl's error number, 0 when none
    std::string message;      // its text with libcurl's detail
    long statusCode = 0;      // the last reply's code before the session ended
    std::string lastResponse; // that reply's line ("226 Transfer complete.")
};

class FtpUploader
{
public:
    // A line of the conversation: commands sent ("> "), replies ("< ") and the client's own
    // notes ("* "). The argument of PASS never appears.
    using Display = std::function<void(const std::string &line)>;
    // Bytes sent so far; returning false stops the transfer.
    using Progress = std::function<bool(std::int64_t sent)>;

    void setDisplay(Display display) { m_display = std::move(display); }
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    FtpResult upload(const FtpUpload &job);

private:
    Display m_display;
    Progress m_progress;
};

// The URL libcurl is given for the job; empty when the host, folder or name could change where
// the file goes (a host with a path or port in it, a name with a folder part, "..").
std::string ftpUploadUrl(const FtpUpload &job);

} // namespace net
