#pragma once

// E-mail over SMTP with libcurl, and the message itself built in memory.
//
// Protection: an SMTPS account (port 465) speaks TLS from the first byte; any other uses STARTTLS
// whenever the server offers it. The server's certificate and name are
// verified as for HTTPS (see curlsupport.h). A login is never sent over a connection that is not
// protected, unless the account explicitly allows it; an account without a user name sends no
// AUTH at all, whatever password it holds. A message that must stay protected (it carries tax
// ids) is refused by a server that offers no protection, before anything of it is sent.

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace net {

struct SmtpAccount
{
    std::string host;          // name or address, no port
    std::uint16_t port = 25;
    bool implicitTls = false;  // SMTPS: TLS from the first byte (see smtpsPort)
    std::string user;          // empty: no login
    std::string password;
    bool allowPlainLogin = false; // a login may cross an unprotected connection
    bool requireTls = false;   // the message itself never crosses an unprotected connection
    long connectTimeoutMs = 1000;
    long timeoutSeconds = 30;  // a server that stops answering
};

// The port on which servers speak TLS from the first byte.
constexpr std::uint16_t smtpsPort = 465;

struct MailAttachment
{
    std::string fileName;      // the name the receiver sees (no folder)
    std::string contentType;   // empty: application/octet-stream
    std::string data;
};

struct MailMessage
{
    std::string fromAddress;
    std::string fromName;
    std::string replyTo;
    std::vector<std::string> to, cc, bcc;
    std::string subject;
    std::string html;          // UTF-8; unused when plainTextOnly
    std::string text;          // UTF-8
    bool plainTextOnly = false;
    std::vector<MailAttachment> attachments;
};

// The whole message as it goes over the wire (CR LF lines, no Bcc header, 7-bit: texts in
// quoted-printable, attachments in base64, non-ASCII header words encoded). `now` gives the Date
// header; `unique` makes the part boundaries and the Message-ID.
std::string buildMimeMessage(const MailMessage &message, std::time_t now, const std::string &unique);

// Checks one address as it may go into a header and an envelope command: one "local@domain",
// no blanks, no control characters, no angle brackets or commas.
bool isPlainMailAddress(const std::string &address);

struct SmtpResult
{
    bool ok = false;
    int clientError = 0;        // libcurl's error number, 0 when none
    std::string message;        // why it failed, for the user
    long lastStatus = 0;        // the last reply code the server gave
    bool protectedConnection = false; // TLS was in use when the message went
};

class SmtpSender
{
public:
    // A line of the conversation: commands sent ("> "), replies ("< ") and the client's notes
    // ("* "). Logins and passwords never appear.
    using Status = std::function<void(const std::string &line)>;
    void setStatus(Status status) { m_status = std::move(status); }
    // Bytes of the message sent so far and its size; called often while the client waits, so
    // that a window can keep answering.
    using Progress = std::function<void(std::int64_t sent, std::int64_t total)>;
    void setProgress(Progress progress) { m_progress = std::move(progress); }

    SmtpResult send(const SmtpAccount &account, const MailMessage &message);

private:
    Status m_status;
    Progress m_progress;
};

} // namespace net
