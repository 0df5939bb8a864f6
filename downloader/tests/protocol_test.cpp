/*
 * Exercises the text and bytes of the transfer protocol by calling its functions directly, without
 * a connection. The first half covers what is sent: the request target with its suffixes, the
 * header lines and the multipart upload body. The second half covers what comes back: the verdict
 * on status and headers, the names in a list answer, and the reduction of a name to one that may
 * be used in the local folder. Expected values are literal, so a changed byte or a reordered key
 * fails here.
 */
#include <gtest/gtest.h>

#include "downloader/protocol.h"
#include "platform/os/text1252.h"

namespace vykhttpdl::protocol {
namespace {

TEST(Targets, KeysStandInTheirOrderWithValuesEncoded)
{
    struct Case
    {
        const char *name;
        QString client, session;
        const char *expected;
    };
    // Values are percent-encoded from their Windows-1252 bytes: ü becomes the single byte %FC and
    // € becomes %80, where UTF-8 would give two and three bytes. Encoding & and = keeps a client
    // text like x&tidx=forged inside cz. An empty session leaves out the tidx key altogether
    // instead of sending it without a value.
    const Case cases[] = {
        {"client only", "C100", "", "/svc?tx=RetrieveFile&cz=C100"},
        {"with session", "C100", "S9", "/svc?tx=RetrieveFile&cz=C100&tidx=S9"},
        {"unreserved kept", "a-b.c_d~e", "", "/svc?tx=RetrieveFile&cz=a-b.c_d~e"},
        {"value cannot add a key", "x&tidx=forged", "", "/svc?tx=RetrieveFile&cz=x%26tidx%3Dforged"},
        {"value cannot end the query", "a b#c/d?", "", "/svc?tx=RetrieveFile&cz=a%20b%23c%2Fd%3F"},
        {"Windows-1252 bytes", QString::fromUtf8("Müller€"), "", "/svc?tx=RetrieveFile&cz=M%FCller%80"},
        {"session encoded", "C1", "s+/=", "/svc?tx=RetrieveFile&cz=C1&tidx=s%2B%2F%3D"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(baseTarget("/svc", c.client, c.session), QByteArray(c.expected));
    }
}

TEST(Targets, RetrievalAndDeletionFollowTheBase)
{
    // Each suffix starts with & because it is appended to a base target that already has its
    // query. The offset is written even when it is 0.
    EXPECT_EQ(retrieveSuffix("A.ZIP", 1000), QByteArray("&event=RetrieveFile&file=A.ZIP&offset=1000"));
    EXPECT_EQ(retrieveSuffix("dir/A B.ZIP", 0), QByteArray("&event=RetrieveFile&file=dir%2FA%20B.ZIP&offset=0"));
    // Local copies past 2 GiB resume from their true size.
    EXPECT_EQ(retrieveSuffix("big", 5000000000LL), QByteArray("&event=RetrieveFile&file=big&offset=5000000000"));
    EXPECT_EQ(deleteSuffix("A.ZIP"), QByteArray("&event=DeleteFile&file=A.ZIP"));
}

TEST(Headers, RequesterLineThenCredentialsOnlyWhenAUserIsGiven)
{
    const QString requester = "X-File-Requester: VYKHTTPDL (2.0)";
    // The user alone decides whether credentials are sent: with an empty user the password is
    // dropped and one line remains.
    EXPECT_EQ(requestHeaderLines(requester, "", "pw"), std::vector<std::string>{"X-File-Requester: VYKHTTPDL (2.0)"});
    EXPECT_EQ(requestHeaderLines(requester, "agent", "secret"),
              (std::vector<std::string>{"X-File-Requester: VYKHTTPDL (2.0)", "X-Dlua: YWdlbnQ6c2VjcmV0"}));
    EXPECT_EQ(uploadContentTypeLine(), "Content-Type: multipart/form-data; boundary=____________________________VYKHTTPDL_DATA_BOUNDRY");
}

TEST(Headers, CredentialsOfNinetySixBytesFitAndOneMoreDoesNot)
{
    // Starts as true so that the first check proves the call resets the flag when the credentials
    // fit.
    bool tooLong = true;
    // 47 user bytes, the colon and 48 password bytes make 96, and 96 / 3 * 4 gives 128 Base64
    // characters without padding. One more user byte makes 97, which is over the limit.
    const QByteArray fits = credentialsValue(QString(47, 'u'), QString(48, 'p'), &tooLong);
    EXPECT_FALSE(tooLong);
    EXPECT_EQ(fits.size(), 128);
    // A line break inside the value would split the header line it is placed in.
    EXPECT_FALSE(fits.contains('\n'));
    EXPECT_EQ(QByteArray::fromBase64(fits), QByteArray(47, 'u') + ':' + QByteArray(48, 'p'));

    const QByteArray over = credentialsValue(QString(48, 'u'), QString(48, 'p'), &tooLong);
    EXPECT_TRUE(tooLong);
    // Credentials that are too long give an empty value, not a shortened one.
    EXPECT_TRUE(over.isEmpty());
}

TEST(UploadBody, LaidOutByteForByte)
{
    const QByteArray b = "____________________________VYKHTTPDL_DATA_BOUNDRY";
    // The order of the parts is fixed, and every delimiter line is the boundary with two more
    // dashes in front. The file field holds the bare name while filename holds the whole path. The
    // text ends with the blank line after the part headers, so the file's bytes can follow
    // directly.
    const QByteArray expected = "--" + b + "\r\nContent-Disposition: form-data; name=\"cz\"\r\n\r\nC100\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"tidx\"\r\n\r\nS9\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"tx\"\r\n\r\nWFTPServer\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"event\"\r\n\r\nUpload\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"file\"\r\n\r\nREPORT.TXT\r\n"
        "--" + b + "\r\nContent-Disposition: form-data; name=\"upload\"; filename=\"/home/a/out/REPORT.TXT\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n";
    EXPECT_EQ(uploadPreamble("C100", "S9", "REPORT.TXT", "/home/a/out/REPORT.TXT"), expected);
    // The leading line break closes the file's bytes, and the two dashes after the boundary mark
    // the end of the body.
    EXPECT_EQ(uploadTrailer(), "\r\n--" + b + "--\r\n");

    const QByteArray noSession = uploadPreamble("C100", "", "R.TXT", "R.TXT");
    EXPECT_FALSE(noSession.contains("tidx"));
    EXPECT_TRUE(noSession.startsWith("--" + b + "\r\nContent-Disposition: form-data; name=\"cz\"\r\n\r\nC100\r\n--" + b
                                     + "\r\nContent-Disposition: form-data; name=\"tx\""));
}

TEST(AnswerCheck, EachRuleOfStatusAndHeaders)
{
    struct Case
    {
        const char *name;
        int status;
        const char *headers;
        bool passed;
        int code; // 0: no error reported
        const char *text;
        const char *session; // nullptr: none opened
        bool accepted, clearCredentials, clearSession;
    };
    // Headers count only in the rows with status 200; for 404, 500 and 100 the status itself
    // becomes the error code and an X-Tidx or X-Error beside it is ignored. X-Error-Message
    // replaces the standard text whether it stands before or after the number. A session and a
    // time-out in one answer are both reported, so the order in which a caller applies them
    // matters.
    const Case cases[] = {
        {"plain success", 200, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n", true, 0, "", nullptr, false, false, false},
        {"session opened", 200, "HTTP/1.1 200 OK\r\nX-Tidx: S9\r\n", true, 0, "", "S9", false, false, false},
        {"upload accepted", 200, "HTTP/1.1 200 OK\r\nX-Upload-Success: Yes\r\n", true, 0, "", nullptr, true, false, false},
        {"upload value must be exactly Yes", 200, "HTTP/1.1 200 OK\r\nX-Upload-Success: yes\r\n", true, 0, "", nullptr, false, false, false},
        {"unauthorised", 200, "HTTP/1.1 200 OK\r\nX-Error: 401\r\n", false, 401, "Invalid or unauthorized UserID/Password", nullptr, false, true, false},
        {"timed out", 200, "HTTP/1.1 200 OK\r\nX-Error: 408\r\n", false, 408, "Session has timed out", nullptr, false, false, true},
        {"session then time-out", 200, "HTTP/1.1 200 OK\r\nX-Tidx: S9\r\nX-Error: 408\r\n", false, 408, "Session has timed out", "S9", false, false, true},
        {"other number", 200, "HTTP/1.1 200 OK\r\nX-Error: 523\r\n", false, 523, "Error 523 returned from server", nullptr, false, false, false},
        {"message replaces the text", 200, "HTTP/1.1 200 OK\r\nX-Error: 523\r\nX-Error-Message: Folder locked\r\n", false, 523, "Folder locked", nullptr, false, false, false},
        {"message before the number", 200, "HTTP/1.1 200 OK\r\nX-Error-Message: Folder locked\r\nX-Error: 523\r\n", false, 523, "Folder locked", nullptr, false, false, false},
        {"leading digits only", 200, "HTTP/1.1 200 OK\r\nX-Error: 77abc\r\n", false, 77, "Error 77 returned from server", nullptr, false, false, false},
        {"no digits", 200, "HTTP/1.1 200 OK\r\nX-Error: abc\r\n", false, 0, "Error 0 returned from server", nullptr, false, false, false},
        {"names without regard to case", 200, "HTTP/1.1 200 OK\r\nx-error: 401\r\nx-tidx: T1\r\n", false, 401, "Invalid or unauthorized UserID/Password", "T1", false, true, false},
        {"not found status", 404, "HTTP/1.1 404 Not Found\r\n", false, 404, "Error 404 returned from server", nullptr, false, false, false},
        {"headers of other statuses are not read", 500, "HTTP/1.1 500 Oops\r\nX-Tidx: S9\r\nX-Error: 523\r\n", false, 500, "Error 500 returned from server", nullptr, false, false, false},
        {"informational status", 100, "HTTP/1.1 100 Continue\r\n", false, 100, "Error 100 returned from server", nullptr, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AnswerCheck check = checkAnswer(c.status, c.headers);
        EXPECT_EQ(check.passed, c.passed);
        // The "no digits" row expects code 0 together with a text, so the code alone cannot tell
        // whether an error is expected.
        EXPECT_EQ(check.hasError, c.code != 0 || QString(c.text) != "");
        if (check.hasError) {
            EXPECT_EQ(check.errorCode, c.code);
            EXPECT_EQ(check.errorText, QString(c.text));
        }
        EXPECT_EQ(check.newSession.has_value(), c.session != nullptr);
        // The presence of a session is already compared above; this guard keeps a mismatch from
        // dereferencing an empty optional.
        if (c.session && check.newSession) {
            EXPECT_EQ(*check.newSession, QString(c.session));
        }
        EXPECT_EQ(check.uploadAccepted, c.accepted);
        EXPECT_EQ(check.clearCredentials, c.clearCredentials);
        EXPECT_EQ(check.clearSession, c.clearSession);
    }
}

TEST(ListAnswer, NamesOfFileElementsInDocumentOrder)
{
    struct Case
    {
        const char *name;
        const char *body;
        QStringList expected;
    };
    // FileList has to be a child of the root, and element names match by letter case. A document
    // that breaks off gives an empty list even though A was complete before the break. Entities
    // declared in a document type stay as literal text such as &y;, while built-in escapes and
    // character references are resolved.
    const Case cases[] = {
        {"two files and a comment",
         "<?xml version=\"1.0\"?><Svc><FileList><File name=\"A.ZIP\"/><!-- note --><File name=\"B.ZIP\"/></FileList></Svc>",
         {"A.ZIP", "B.ZIP"}},
        {"root of any name", "<Anything><FileList><File name=\"X\"/></FileList></Anything>", {"X"}},
        {"other children, text, empty and missing names skipped",
         "<R><FileList>text<Folder name=\"F\"/><File name=\"\"/><File/><file name=\"lower\"/><File name=\"K\">x</File></FileList></R>",
         {"K"}},
        {"no FileList", "<R><Files><File name=\"A\"/></Files></R>", {}},
        {"FileList as root is not the list", "<FileList><File name=\"A\"/></FileList>", {}},
        {"broken document", "<R><FileList><File name=\"A\"/>", {}},
        {"not XML", "Service unavailable", {}},
        {"empty body", "", {}},
        {"escapes read", "<R><FileList><File name=\"a&amp;b &#65;.zip\"/></FileList></R>", {"a&b A.zip"}},
        {"declared encoding not believed", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><R><FileList><File name=\"A\"/></FileList></R>", {"A"}},
        {"entities of a document type never expanded",
         "<?xml version=\"1.0\"?><!DOCTYPE R [<!ENTITY x SYSTEM \"file:///etc/passwd\"><!ENTITY y \"YY\">]>"
         "<R><FileList><File name=\"&y;\"/><File name=\"&x;\"/><File name=\"plain\"/></FileList></R>",
         {"&y;", "&x;", "plain"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // These bodies are plain ASCII, so reading them as Latin-1 gives the same text as
        // Windows-1252 would.
        EXPECT_EQ(parseListAnswer(QString::fromLatin1(c.body)), c.expected);
    }
}

TEST(ListAnswer, ReadAsWindows1252)
{
    // Byte E9 is é in Latin-1 as well, but 80 is the euro sign only in Windows-1252, so this byte
    // shows which decoding was used. A hex escape runs on through further hex digits, so a letter
    // from a to f placed right after \x80 would change the byte.
    const QByteArray body = "<R><FileList><File name=\"Caf\xE9\x80.zip\"/></FileList></R>";
    EXPECT_EQ(parseListAnswer(os::fromWindows1252(body)), QStringList{QString::fromUtf8("Café€.zip")});
}

TEST(FileNames, BareNamesThatCouldLeaveTheFolderAreRefused)
{
    struct Case
    {
        const char *name;
        QString given;
        QString bare;
        bool safe;
    };
    // Both slash and backslash separate folders, and only what follows the last one is kept. The
    // check therefore has to look at the remainder: a\.. is cut to two dots and refused, as is the
    // empty name left by dir/.
    const Case cases[] = {
        {"plain", "A.ZIP", "A.ZIP", true},
        {"slash folder", "2024/06/A.ZIP", "A.ZIP", true},
        {"backslash folder", "C:\\in\\A.ZIP", "A.ZIP", true},
        {"dot dot", "..", "..", false},
        {"dot", ".", ".", false},
        {"ends in separator", "dir/", "", false},
        {"folder then dot dot", "a\\..", "..", false},
        {"empty", "", "", false},
        {"hidden file is a file", ".profile", ".profile", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bareFileName(c.given), c.bare);
        EXPECT_EQ(isSafeBareName(bareFileName(c.given)), c.safe);
    }
}

} // namespace
} // namespace vykhttpdl::protocol
