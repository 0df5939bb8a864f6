/*
 * Builds the texts sent to the service and interprets what comes back, without doing any transfer
 * itself. Requests are put together from a base target plus a suffix for the event, header lines,
 * and a multipart body whose preamble and trailer enclose the file's bytes. Outgoing text is
 * converted to Windows-1252 before it is encoded or measured. Answers are judged by checkAnswer
 * from status and headers, while list documents are read by fileElementNames, which also serves
 * the lists given by callers.
 */
#include "downloader/protocol.h"

#include <pugixml.hpp>

#include "platform/os/text1252.h"
#include "platform/net/http.h"

namespace vykhttpdl::protocol {

namespace {

// A QByteArray rather than a plain literal, so that expressions joining it to string literals with
// + compile.
const QByteArray kCrLf("\r\n");

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
        || c == '.' || c == '_' || c == '~';
}

// One complete form part. The blank line separates its header from the value, and the final line
// break lets the next boundary start on its own line.
QByteArray formField(const char *name, const QByteArray &value)
{
    return QByteArray("--") + kBoundary + kCrLf + "Content-Disposition: form-data; name=\"" + name
        + "\"" + kCrLf + kCrLf + value + kCrLf;
}

// Leading decimal digits of `text` (0 when it starts with none), saturating instead of wrapping.
int leadingNumber(const std::string &text)
{
    // The wider type leaves room for one more digit before the limit is tested, so the
    // multiplication cannot overflow. "408 x" gives 408.
    long long n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        if (n > 2147483647LL)
            return 2147483647;
    }
    return int(n);
}

QString serverErrorText(int code)
{
    return QStringLiteral("Error %1 returned from server").arg(code);
}

} // namespace

// Conversion comes before percent-encoding, so "é" is encoded as the single byte E9 and not as its
// two UTF-8 bytes.
QByteArray encodeValue(const QString &value)
{
    return QByteArray::fromStdString(net::percentEncode(os::toWindows1252(value).toStdString(), isUnreserved));
}

// Only the values are percent-encoded; the target goes in as given. The result already contains
// the "?", which is why the event suffixes begin with "&".
QByteArray baseTarget(const QString &target, const QString &client, const QString &session)
{
    QByteArray out = os::toWindows1252(target) + "?tx=RetrieveFile&cz=" + encodeValue(client);
    if (!session.isEmpty())
        out += "&tidx=" + encodeValue(session);
    return out;
}

QByteArray retrieveSuffix(const QString &name, qint64 offset)
{
    return "&event=RetrieveFile&file=" + encodeValue(name) + "&offset=" + QByteArray::number(offset);
}

QByteArray deleteSuffix(const QString &name)
{
    return "&event=DeleteFile&file=" + encodeValue(name);
}

// The limit applies to the converted bytes including the colon, before Base64 makes them longer.
// For "bob" and "pw" the result is "Ym9iOnB3". Because the colon is always present, an empty
// result can only mean that the limit was exceeded.
QByteArray credentialsValue(const QString &userId, const QString &password, bool *tooLong)
{
    const QByteArray plain = os::toWindows1252(userId) + ':' + os::toWindows1252(password);
    const bool over = plain.size() > kMaxCredentialsBytes;
    if (tooLong)
        *tooLong = over;
    return over ? QByteArray() : plain.toBase64();
}

std::vector<std::string> requestHeaderLines(const QString &requesterLine, const QString &userId,
                                            const QString &password)
{
    std::vector<std::string> lines{os::toWindows1252(requesterLine).toStdString()};
    // The user identity alone decides: a password without one adds no line.
    if (!userId.isEmpty())
        lines.push_back("X-Dlua: " + credentialsValue(userId, password).toStdString());
    return lines;
}

std::string uploadContentTypeLine()
{
    return std::string("Content-Type: multipart/form-data; boundary=") + kBoundary;
}

// The form fields come first and the file part is left open after its blank line, so the file's
// bytes must follow directly and uploadTrailer must come after them.
QByteArray uploadPreamble(const QString &client, const QString &session, const QString &bareName,
                          const QString &localPath)
{
    QByteArray out = formField("cz", os::toWindows1252(client));
    if (!session.isEmpty())
        out += formField("tidx", os::toWindows1252(session));
    out += formField("tx", "WFTPServer");
    out += formField("event", "Upload");
    out += formField("file", os::toWindows1252(bareName));
    out += QByteArray("--") + kBoundary + kCrLf;
    out += "Content-Disposition: form-data; name=\"upload\"; filename=\"" + os::toWindows1252(localPath) + "\"" + kCrLf;
    out += "Content-Type: application/octet-stream" + kCrLf;
    out += kCrLf;
    return out;
}

// The first line break belongs to the boundary and not to the file; the closing "--" marks the end
// of the whole body.
QByteArray uploadTrailer()
{
    return kCrLf + "--" + kBoundary + "--" + kCrLf;
}

AnswerCheck checkAnswer(int status, const std::string &rawHeaders)
{
    AnswerCheck check;
    // Only 200 can pass. Another success status such as 204 is reported below as error 204.
    if (status == 200) {
        std::string value;
        // Session and upload result are read before the error header, so an answer that carries an
        // error still delivers them.
        if (net::findHeader(rawHeaders, "X-Tidx", &value))
            check.newSession = os::fromWindows1252(QByteArray::fromStdString(value));
        if (net::findHeader(rawHeaders, "X-Upload-Success", &value))
            check.uploadAccepted = value == "Yes";
        // The header's presence makes the answer an error, whatever its value; text without
        // leading digits gives code 0.
        if (net::findHeader(rawHeaders, "X-Error", &value)) {
            check.hasError = true;
            check.errorCode = leadingNumber(value);
            if (check.errorCode == 401) {
                check.errorText = QStringLiteral("Invalid or unauthorized UserID/Password");
                check.clearCredentials = true;
            } else if (check.errorCode == 408) {
                check.errorText = QStringLiteral("Session has timed out");
                check.clearSession = true;
            } else {
                check.errorText = serverErrorText(check.errorCode);
            }
            // The service's own message replaces the text chosen above, but the code and the
            // clearing flags remain.
            if (net::findHeader(rawHeaders, "X-Error-Message", &value))
                check.errorText = os::fromWindows1252(QByteArray::fromStdString(value));
            return check;
        }
        check.passed = true;
        return check;
    }
    // A status outside this range sets neither an error nor a pass here, so callers have to handle
    // that third outcome.
    if (status >= 100 && status <= 599) {
        check.hasError = true;
        check.errorCode = status;
        check.errorText = serverErrorText(status);
    }
    return check;
}

QStringList parseListAnswer(const QString &body)
{
    return fileElementNames(body, true);
}

QStringList fileElementNames(const QString &document, bool underFileList)
{
    QStringList names;
    const QByteArray utf8 = document.toUtf8();
    pugi::xml_document doc;
    // The text is Unicode already: whatever encoding it declares is not believed. pugixml never
    // loads document types, outside entities or anything over the network.
    if (!doc.load_buffer(utf8.constData(), std::size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8))
        return names;
    pugi::xml_node list = doc.document_element();
    // Without such a child the node is null; pugixml lets a null node be walked as an empty one,
    // so the result is an empty list.
    if (underFileList)
        list = list.child("FileList");
    for (pugi::xml_node file = list.first_child(); file; file = file.next_sibling()) {
        if (file.type() != pugi::node_element || std::string_view(file.name()) != "File")
            continue;
        // A missing attribute reads as empty text and is dropped with the empty names.
        const QString name = QString::fromUtf8(file.attribute("name").value());
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

QString bareFileName(const QString &name)
{
    // Either separator counts, whichever comes last: "dir\sub/a.txt" is cut at index 7 and gives
    // "a.txt". With no separator both searches give -1, so the whole name is returned; a trailing
    // separator gives an empty name.
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    return name.mid(cut + 1);
}

// Rejects names that could not stand for a single file inside a folder: the two directory names,
// either kind of separator, and a null character, which would end the path early in C interfaces.
bool isSafeBareName(const QString &bareName)
{
    return !bareName.isEmpty() && bareName != u"." && bareName != u".." && !bareName.contains(QChar(0))
        && !bareName.contains(u'/') && !bareName.contains(u'\\');
}

} // namespace vykhttpdl::protocol
