#pragma once

// The fund-data service's wire format: request targets, header lines, the multipart upload body,
// the answer check and the file list answer. Plain functions over plain values; the request
// object puts them on the wire.

#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace vykhttpdl::protocol {

inline constexpr char kBoundary[] = "____________________________VYKHTTPDL_DATA_BOUNDRY";
inline constexpr char kUserAgent[] = "VYKHTTPDL";
inline constexpr char kAccept[] = "*/*";
// The credentials header holds at most 128 Base64 characters: 96 bytes of "UserID:Password".
inline constexpr int kMaxCredentialsBytes = 96;

// A query value: letters, digits and "-._~" as they are, every other byte of its Windows-1252
// form percent-encoded, so that a value can never add a key or end the query.
QByteArray encodeValue(const QString &value);

// Target + "?tx=RetrieveFile&cz=" + client [+ "&tidx=" + session].
QByteArray baseTarget(const QString &target, const QString &client, const QString &session);
QByteArray retrieveSuffix(const QString &name, qint64 offset);
QByteArray deleteSuffix(const QString &name);

// The value of "X-Dlua": Base64 of "UserID:Password" in Windows-1252. Empty when it would be
// longer than the header allows (`tooLong` then tells so).
QByteArray credentialsValue(const QString &userId, const QString &password, bool *tooLong = nullptr);

// Header lines of a request (without line ends), in the order they are sent: the requester line,
// then "X-Dlua" when a user is given. The upload's content type line comes first of all.
std::vector<std::string> requestHeaderLines(const QString &requesterLine, const QString &userId,
                                            const QString &password);
std::string uploadContentTypeLine();

// The upload body around the file's bytes. `bareName` is the file name with extension;
// `localPath` the path exactly as the caller gave it.
QByteArray uploadPreamble(const QString &client, const QString &session, const QString &bareName,
                          const QString &localPath);
QByteArray uploadTrailer();

// What an answer's status and headers say.
struct AnswerCheck
{
    bool passed = false;                // the request succeeded
    bool hasError = false;              // an error is to be reported with code and text
    int errorCode = 0;
    QString errorText;
    std::optional<QString> newSession;  // "X-Tidx": the session to work with from now on
    bool uploadAccepted = false;        // "X-Upload-Success: Yes"
    bool clearCredentials = false;      // after 401
    bool clearSession = false;          // after 408
};
// `status` is -1 when the answer's status line could not be read.
AnswerCheck checkAnswer(int status, const std::string &rawHeaders);

// The names of a list answer: each "File" element child of the root's "FileList" child with a
// non-empty "name", in document order. A body that does not parse, or has no "FileList", gives
// none. Entities, document types and outside references are never resolved.
QStringList parseListAnswer(const QString &body);

// The non-empty "name" attributes of the "File" element children of a list element, in document
// order: of the root's "FileList" child when `underFileList`, else of the root itself. None when
// the document does not parse.
QStringList fileElementNames(const QString &document, bool underFileList);

// The file name and extension of `name`, without any folder part ("/" or "\" separated).
QString bareFileName(const QString &name);
// False for a bare name that could leave the local folder or name no file: empty, "." or "..".
bool isSafeBareName(const QString &bareName);

} // namespace vykhttpdl::protocol
