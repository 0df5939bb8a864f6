/*
 * Turns a mail message into MIME text and sends it over SMTP with libcurl. send() checks the
 * server name and the addresses, builds the whole text in memory through buildMimeMessage(), then
 * runs one blocking transfer. The string helpers return pieces that nest: a part carries its own
 * content headers, so it can stand inside a multipart or directly under the message head. During
 * the transfer a Conversation object on send()'s stack gathers what the callbacks see, and the
 * result is filled from it once libcurl is done.
 */
#include "platform/net/smtp.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <cstring>

#include "platform/net/curlsupport.h"

namespace net {

namespace {

constexpr std::size_t LineLimit = 76;

bool isAscii(const std::string &s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A header value on one line: a line break typed into a subject or a name could otherwise start
// a header of its own.
std::string oneLine(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (const char c : s)
        out += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
    return out;
}

// A `lineLength` of 0 writes everything on one line, as encoded header words need.
std::string base64(const std::string &bytes, std::size_t lineLength)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve(bytes.size() * 4 / 3 + bytes.size() / 38 + 8);
    std::size_t column = 0;
    // The break goes in only when another character follows, so the output never ends in one: 57
    // bytes give one line of 76 characters, 58 bytes give that line, CR LF and 4 more.
    auto put = [&](char c) {
        if (lineLength && column == lineLength) {
            out += "\r\n";
            column = 0;
        }
        out += c;
        ++column;
    };
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        put(digits[v >> 18 & 63]);
        put(digits[v >> 12 & 63]);
        put(digits[v >> 6 & 63]);
        put(digits[v & 63]);
    }
    // One or two bytes are left over and are padded to four characters: "M" becomes "TQ==" and
    // "Ma" becomes "TWE=".
    if (i < bytes.size()) {
        unsigned v = (unsigned char)bytes[i] << 16;
        if (i + 1 < bytes.size())
            v |= (unsigned char)bytes[i + 1] << 8;
        put(digits[v >> 18 & 63]);
        put(digits[v >> 12 & 63]);
        put(i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=');
        put('=');
    }
    return out;
}

// An RFC 2047 word for a header text that is not plain ASCII.
std::string headerText(const std::string &s)
{
    const std::string line = oneLine(s);
    if (isAscii(line))
        return line;
    // Words of at most 45 bytes, cut between UTF-8 characters, keep each encoded word under the
    // line limit.
    std::string out;
    std::size_t start = 0;
    while (start < line.size()) {
        // 45 bytes make 60 base64 digits and, with the 12 characters around them, a word of 72.
        std::size_t end = std::min(line.size(), start + 45);
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to that
        // character's first byte. With a two-byte character at offsets 44 and 45, the first word
        // ends before 44 and the next takes the character whole.
        while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
            --end;
        if (!out.empty())
            out += "\r\n ";
        out += "=?UTF-8?B?" + base64(line.substr(start, end - start), 0) + "?=";
        start = end;
    }
    return out;
}

// Encoded words are not recognised inside quotes, so a non-ASCII name goes out without them. An
// ASCII name is quoted so that commas and the like may stand in it.
std::string displayName(const std::string &name)
{
    const std::string line = oneLine(name);
    if (!isAscii(line))
        return headerText(line);
    std::string quoted = "\"";
    for (const char c : line) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Each address after the first goes on a folded line of its own. Addresses are copied as they
// stand, which relies on send() having checked them with isPlainMailAddress().
std::string addressList(const std::vector<std::string> &addresses)
{
    std::string out;
    for (const std::string &a : addresses) {
        if (!out.empty())
            out += ",\r\n ";
        out += a;
    }
    return out;
}

// Quoted-printable with CR LF line ends; bare LF and CR become CR LF as the standard asks.
std::string quotedPrintable(const std::string &text)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    std::size_t column = 0;
    auto softBreak = [&](std::size_t needed) {
        // One column is kept for the '=' of the soft break. At column 72 a three-character escape
        // still fits and fills 75; at column 73 the break comes first, so an escape is never
        // split.
        if (column + needed > LineLimit - 1) {
            out += "=\r\n";
            column = 0;
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
            column = 0;
            continue;
        }
        const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
        // A blank at a line's end would be lost on the way; a dot alone at a line start is left
        // to the transport, which doubles it.
        const bool literal = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnd);
        if (literal) {
            softBreak(1);
            out += char(c);
            ++column;
        } else {
            softBreak(3);
            out += '=';
            out += hex[c >> 4];
            out += hex[c & 15];
            column += 3;
        }
    }
    return out;
}

// The result begins with the part's own headers and brings the blank line before the text;
// buildMimeMessage() relies on this when it puts the part straight after the message head.
std::string textPart(const char *type, const std::string &text)
{
    return std::string("Content-Type: ") + type + "; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
           + quotedPrintable(text);
}

// A file name as a MIME parameter: quoted when plain ASCII, else RFC 2231 with UTF-8.
std::string fileNameParameter(const char *name, const std::string &fileName)
{
    const std::string line = oneLine(fileName);
    if (isAscii(line)) {
        std::string quoted;
        for (const char c : line) {
            if (c == '"' || c == '\\')
                quoted += '\\';
            quoted += c;
        }
        return std::string(name) + "=\"" + quoted + "\"";
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (const unsigned char c : line) {
        // The single quote, '*' and '%' are left out of this list because they have a meaning in
        // the RFC 2231 form. A UTF-8 "ä.txt" ends up as UTF-8''%C3%A4.txt.
        if (std::isalnum(c) || std::strchr("!#$&+-.^_`|~", c))
            encoded += char(c);
        else {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 15];
        }
    }
    return std::string(name) + "*=UTF-8''" + encoded;
}

std::string attachmentPart(const MailAttachment &a)
{
    const std::string type = a.contentType.empty() ? "application/octet-stream" : oneLine(a.contentType);
    return "Content-Type: " + type + "; " + fileNameParameter("name", a.fileName) + "\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment; " + fileNameParameter("filename", a.fileName) + "\r\n\r\n"
           + base64(a.data, LineLimit);
}

// No line break follows the closing delimiter; when this multipart is nested, the outer call adds
// the one that belongs to its own next delimiter.
std::string multipart(const char *subtype, const std::string &boundary, const std::vector<std::string> &parts)
{
    std::string out = std::string("Content-Type: multipart/") + subtype + "; boundary=\"" + boundary + "\"\r\n\r\n";
    // The line break before a delimiter belongs to the delimiter, not to the part.
    for (const std::string &p : parts)
        out += "--" + boundary + "\r\n" + p + "\r\n";
    return out + "--" + boundary + "--";
}

std::string rfc5322Date(std::time_t now)
{
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buffer;
}

std::string domainOf(const std::string &address)
{
    const std::size_t at = address.rfind('@');
    return at == std::string::npos ? std::string("localhost") : address.substr(at + 1);
}

struct Upload
{
    const std::string *data;
    std::size_t offset = 0;
};

std::size_t onRead(char *buffer, std::size_t size, std::size_t count, void *user)
{
    auto *upload = static_cast<Upload *>(user);
    // Once everything has been handed out this is 0, which tells libcurl that the message has
    // ended.
    const std::size_t n = std::min(size * count, upload->data->size() - upload->offset);
    std::memcpy(buffer, upload->data->data() + upload->offset, n);
    upload->offset += n;
    return n;
}

// What onDebug() and onProgress() keep during one send. `authenticating` hides login lines, the
// two STARTTLS flags record whether protection was agreed, and `pending` holds an unfinished
// server line.
struct Conversation
{
    SmtpSender::Status status;
    SmtpSender::Progress progress;
    std::int64_t total = 0;
    bool authenticating = false;
    bool startTlsSent = false;
    bool startTlsAccepted = false;
    long lastStatus = 0;
    std::string pending;

    void show(const std::string &line) const
    {
        if (status)
            status(line);
    }
};

int onDebug(CURL *, curl_infotype type, char *data, size_t size, void *user)
{
    auto *c = static_cast<Conversation *>(user);
    switch (type) {
    case CURLINFO_TEXT:
        c->show("* " + trimLineEnd(std::string(data, size)));
        break;
    case CURLINFO_HEADER_OUT: {
        std::string line = trimLineEnd(std::string(data, size));
        // The login and the password go to the server alone: the lines of the AUTH exchange are
        // shown by their mechanism only.
        if (line.rfind("AUTH", 0) == 0) {
            c->authenticating = true;
            // Position 5 is just past "AUTH ", so the search finds the blank after the mechanism:
            // "AUTH PLAIN abc" is shown as "AUTH PLAIN ****", while "AUTH LOGIN" has no such blank
            // and stays whole.
            const std::size_t mechanismEnd = line.find(' ', 5);
            line = line.substr(0, mechanismEnd) + (mechanismEnd == std::string::npos ? "" : " ****");
        } else if (c->authenticating) {
            line = "****";
        }
        if (line == "STARTTLS")
            c->startTlsSent = true;
        c->show("> " + line);
        break;
    }
    case CURLINFO_HEADER_IN: {
        // A chunk may end in the middle of a line or hold several lines, so only text up to a line
        // break is taken and the rest waits for the next call.
        c->pending.append(data, size);
        std::size_t end;
        while ((end = c->pending.find('\n')) != std::string::npos) {
            const std::string line = trimLineEnd(c->pending.substr(0, end));
            c->pending.erase(0, end + 1);
            const long code = line.size() >= 3 ? std::strtol(line.substr(0, 3).c_str(), nullptr, 10) : 0;
            if (c->authenticating && code != 334)
                c->authenticating = false;
            // The server's challenges carry the words it asks for, nothing secret; the same lines
            // are still shown by their code only, in case a server echoes what it was sent.
            c->show("< " + (code == 334 ? std::string("334 ****") : line));
            // The server's greeting is a 220 as well, so this code counts only after STARTTLS was
            // sent.
            if (code == 220 && c->startTlsSent)
                c->startTlsAccepted = true;
            if (code)
                c->lastStatus = code;
        }
        break;
    }
    default:
        break;
    }
    return 0;
}

int onProgress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow)
{
    auto *c = static_cast<Conversation *>(user);
    if (c->progress)
        c->progress(std::int64_t(ulnow), c->total);
    return 0;
}

struct SlistFree
{
    void operator()(curl_slist *l) const { curl_slist_free_all(l); }
};

} // namespace

// Wants exactly one '@' with something on both sides, in at most 254 bytes; bytes from 0x80 pass.
// The address later stands between '<' and '>' in SMTP commands, so brackets, blanks and control
// characters are refused.
bool isPlainMailAddress(const std::string &address)
{
    const std::size_t at = address.find('@');
    if (address.empty() || address.size() > 254 || at == std::string::npos || at == 0 || at + 1 == address.size()
        || address.find('@', at + 1) != std::string::npos)
        return false;
    for (const unsigned char c : address)
        if (c <= 0x20 || c == 0x7f || std::strchr("<>,;:\"()[]\\", c))
            return false;
    return true;
}

// Time and unique text are passed in, so equal arguments give equal output. Bcc recipients do not
// appear in the text; send() names them to the server alone.
std::string buildMimeMessage(const MailMessage &m, std::time_t now, const std::string &unique)
{
    std::string head;
    head += "Date: " + rfc5322Date(now) + "\r\n";
    head += "From: " + (m.fromName.empty() ? std::string() : displayName(m.fromName) + " ") + "<" + oneLine(m.fromAddress)
            + ">\r\n";
    if (!m.replyTo.empty())
        head += "Reply-To: " + oneLine(m.replyTo) + "\r\n";
    if (!m.to.empty())
        head += "To: " + addressList(m.to) + "\r\n";
    if (!m.cc.empty())
        head += "Cc: " + addressList(m.cc) + "\r\n";
    head += "Subject: " + headerText(m.subject) + "\r\n";
    head += "Message-ID: <" + unique + "@" + domainOf(m.fromAddress) + ">\r\n";
    head += "MIME-Version: 1.0\r\n";

    // Readers show the last alternative they understand, so the formatted HTML goes last.
    std::string body = m.plainTextOnly
                           ? textPart("text/plain", m.text)
                           : multipart("alternative", "=_alt_" + unique,
                                       {textPart("text/plain", m.text), textPart("text/html", m.html)});
    // "=_" cannot occur in quoted-printable or base64 text, so no encoded line can look like a
    // boundary, and the "alt" and "mix" marks keep inner and outer boundaries apart. With
    // attachments, the text becomes the first part of the mixed body.
    if (!m.attachments.empty()) {
        std::vector<std::string> parts{body};
        for (const MailAttachment &a : m.attachments)
            parts.push_back(attachmentPart(a));
        body = multipart("mixed", "=_mix_" + unique, parts);
    }
    // No blank line is added between the two: `body` opens with its Content-Type header and brings
    // the blank line itself.
    return head + body;
}

SmtpResult SmtpSender::send(const SmtpAccount &account, const MailMessage &message)
{
    SmtpResult result;
    auto fail = [&](CURLcode code, const std::string &why) {
        result.clientError = int(code);
        result.message = why;
        return result;
    };
    if (!isPlainHostName(account.host) || account.port == 0)
        return fail(CURLE_URL_MALFORMAT, "The SMTP server name \"" + account.host + "\" or its port is not valid.");
    if (!isPlainMailAddress(message.fromAddress))
        return fail(CURLE_SEND_ERROR, "The sender address \"" + message.fromAddress + "\" is not valid.");
    // To, Cc and Bcc are merged into one envelope list. A single bad address refuses the whole
    // message before any connection is made.
    std::vector<std::string> recipients;
    for (const auto *list : {&message.to, &message.cc, &message.bcc})
        for (const std::string &a : *list) {
            if (!isPlainMailAddress(a))
                return fail(CURLE_SEND_ERROR, "The address \"" + a + "\" is not valid.");
            recipients.push_back(a);
        }
    if (recipients.empty())
        return fail(CURLE_SEND_ERROR, "The message has no recipient.");

    static unsigned serial = 0;
    const std::time_t now = std::time(nullptr);
    const std::string unique = std::to_string(now) + "." + std::to_string(reinterpret_cast<std::uintptr_t>(&result) & 0xffff)
                               + "." + std::to_string(++serial) + ".pelk";
    const std::string wire = buildMimeMessage(message, now, unique);

    ensureCurlInitialised();
    CURL *curl = curl_easy_init();
    if (!curl)
        return fail(CURLE_FAILED_INIT, "The mail client cannot start.");
    const bool implicitTls = account.implicitTls;
    const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + account.host + ":"
                            + std::to_string(account.port);
    std::unique_ptr<curl_slist, SlistFree> rcpt;
    // release() must come before the append: for a list that already has entries libcurl returns
    // the same head, and reset() would free it if the pointer still owned it.
    for (const std::string &a : recipients)
        rcpt.reset(curl_slist_append(rcpt.release(), ("<" + a + ">").c_str()));
    const std::string from = "<" + message.fromAddress + ">";
    Upload upload{&wire};
    Conversation conversation;
    conversation.status = m_status;
    conversation.progress = m_progress;
    conversation.total = std::int64_t(wire.size());
    char errorText[CURL_ERROR_SIZE] = {};

    applyTransferPolicy(curl);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXY, "");
    const bool login = !account.user.empty();
    // Without a login STARTTLS is still taken whenever offered; with one, a server that offers no
    // protection is refused unless the account allows a plain login.
    const bool mustProtect = account.requireTls || (login && !account.allowPlainLogin);
    // CURLUSESSL_ALL fails the transfer before the login when TLS cannot be had, while
    // CURLUSESSL_TRY goes on without it. A login with allowPlainLogin set and requireTls unset
    // gives TRY.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(mustProtect ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    if (login) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, account.user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, account.password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    // libcurl does not copy this list: `rcpt` must live until the transfer is over, as must
    // `wire`, which `upload` points to.
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt.get());
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, onRead);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(wire.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, account.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, account.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, account.timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Needed even when nobody listens to the status lines: libcurl calls onDebug() only in verbose
    // mode, and lastStatus and startTlsAccepted come from there.
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &conversation);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &conversation);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_cleanup(curl); // sends QUIT
    result.ok = code == CURLE_OK;
    result.clientError = int(code);
    result.lastStatus = conversation.lastStatus;
    // smtps uses TLS from the start; with smtp, the server's accepting reply to STARTTLS is the
    // only sign.
    result.protectedConnection = implicitTls || conversation.startTlsAccepted;
    // The same code has two texts, chosen by what forced TLS: the account's own demand is tested
    // first, otherwise it was the login.
    if (code == CURLE_USE_SSL_FAILED && account.requireTls)
        result.message = "The server offers no protected connection, so the message was not sent.";
    else if (code == CURLE_USE_SSL_FAILED)
        result.message = "The server offers no protected connection, so the login was not sent.";
    else if (code != CURLE_OK)
        result.message = std::string(curl_easy_strerror(code)) + (errorText[0] ? std::string(": ") + errorText : std::string());
    return result;
}

} // namespace net
