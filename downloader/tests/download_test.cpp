/*
 * Runs single download requests against a local fund service and compares three things: what the
 * service recorded, what lies in the local folder, and what the owner was told. A retrieval takes
 * two calls in order, OpenLocalFile and then DownloadFile, while listing, deleting and uploading
 * take one. The owner outlives the requests and carries session and credentials from one to the
 * next. Tests that look into a running transfer put it on a second thread, let the service hold
 * the body back, and watch the owner's count of cancel checks to learn that the client has dealt
 * with what arrived.
 */
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

#include <sys/resource.h>

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include "downloader/download.h"
#include "downloader/errors.h"
#include "downloader/protocol.h"
#include "downloader/tests/testowner.h"
#include "testsupport/fundservice/recordingrelay.h"

namespace vykhttpdl {
namespace {

using testing::TestOwner;
using testing::patternBytes;
using testsupport::FundService;

// Plain HTTP fixture: one service, one owner and one temporary folder per test. The owner's folder
// ends in "/" here, while the HTTPS fixture leaves the separator out.
class DownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        owner.hostText = service.host();
        owner.folder = folder.path() + "/";
    }
    void TearDown() override
    {
        // Reported without stopping, so that one run lists every violation. A test can therefore
        // fail here although all its own checks held.
        for (const std::string &v : service.violations())
            ADD_FAILURE() << "the service saw: " << v;
    }

    QByteArray local(const QString &name) const { return folder.read(name); }
    // Gives 0 for a file that does not exist as well as for an empty one. A new QFileInfo is made
    // on each call because one that is kept may answer from its cache.
    qint64 localSize(const QString &name) const { return QFileInfo(folder.file(name)).size(); }

    testsupport::TempDir folder;
    FundService service;
    TestOwner owner;
};

// Requests that carry credentials go over HTTPS, so these tests run against the HTTPS service.
class DownloadOverHttpsTest : public ::testing::Test
{
protected:
    // The service gets its certificate from the shared test authority, so SetUp first checks that
    // the authority itself could be made.
    DownloadOverHttpsTest() : service(FundService::Transport::Https, &testing::testAuthority()) {}
    void SetUp() override
    {
        ASSERT_TRUE(testing::testAuthority().isValid());
        ASSERT_TRUE(service.start());
        owner.hostText = service.host();
        owner.https = true;
        owner.folder = folder.path();
        service.requireCredentials("C100", "agent", "secret");
    }
    void TearDown() override
    {
        for (const std::string &v : service.violations())
            ADD_FAILURE() << "the service saw: " << v;
    }

    testsupport::TempDir folder;
    FundService service;
    TestOwner owner;
};

TEST_F(DownloadTest, ListRequestGoesOutAsTheServiceExpectsIt)
{
    service.addFile("C100", "A.ZIP", "a");
    service.addFile("C100", "B.ZIP", "b");
    owner.sessionText = "S9";
    CDownload request(owner);
    QString text;
    ASSERT_TRUE(request.RetrieveList(&text));
    EXPECT_EQ(protocol::parseListAnswer(text), (QStringList{"A.ZIP", "B.ZIP"}));

    ASSERT_EQ(service.requests().size(), 1u);
    const testsupport::RecordedRequest r = service.requests()[0];
    // The session part is there because the owner has a session; the whole target is compared, so
    // an extra or reordered key would fail.
    EXPECT_EQ(r.target, std::string(FundService::kTarget) + "?tx=RetrieveFile&cz=C100&tidx=S9");
    const std::vector<std::string> lines = r.rawHeadLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "GET " + r.target + " HTTP/1.1");
    // The requester line comes last because no user is given; with one, "X-Dlua" would follow it.
    EXPECT_EQ(lines.back(), "X-File-Requester: VYKHTTPDL (2.0)");
    EXPECT_FALSE(r.hasHeader("X-Dlua"));
    EXPECT_EQ(r.header("User-Agent"), "VYKHTTPDL");
    EXPECT_EQ(r.header("Accept"), "*/*");
}

TEST_F(DownloadTest, ListLongerThanOneBufferIsReadWhole)
{
    QStringList expected;
    for (int i = 0; i < 2000; ++i) {
        // Each name has 51 characters, so 2,000 of them come to 102,000, well over the 65,536
        // checked below. The number is padded to five digits, so sorting by name and order of
        // adding give the same list.
        const QString name = QStringLiteral("ACCOUNT-%1-WITH-A-LONG-NAME-TO-FILL-THE-LIST.ZIP").arg(i, 5, 10, QChar('0'));
        service.addFile("C100", name, "x");
        expected << name;
    }
    CDownload request(owner);
    QString text;
    ASSERT_TRUE(request.RetrieveList(&text));
    EXPECT_GT(text.size(), 65536);
    EXPECT_EQ(protocol::parseListAnswer(text), expected);
}

TEST_F(DownloadTest, ClientIdentifierGoesOutInWindows1252PercentEncoded)
{
    owner.clientText = QString::fromUtf8("Müller&tidx=x");
    CDownload request(owner);
    // A null text pointer is allowed and means that the caller wants only the result, not the
    // answer's body.
    ASSERT_TRUE(request.RetrieveList(nullptr));
    const auto r = service.requests().at(0);
    // "ü" is the single byte FC in Windows-1252, "&" becomes %26 and "=" becomes %3D, so the text
    // that looks like a second key stays inside the value of "cz".
    EXPECT_EQ(r.target, std::string(FundService::kTarget) + "?tx=RetrieveFile&cz=M%FCller%26tidx%3Dx");
    EXPECT_EQ(r.queryValue("cz"), "M\xFCller&tidx=x");
}

TEST_F(DownloadTest, NewFileIsCreatedAndAskedFromOffsetZero)
{
    const QByteArray content = patternBytes(70000);
    service.addFile("C100", "A.ZIP", content);
    CDownload request(owner);
    ASSERT_TRUE(request.OpenLocalFile("A.ZIP"));
    ASSERT_TRUE(request.DownloadFile());
    EXPECT_EQ(service.requests().at(0).queryValue("offset"), "0");
    EXPECT_EQ(local("A.ZIP"), content);
}

TEST_F(DownloadTest, PartialLocalCopyIsResumedFromItsSize)
{
    const QByteArray content = patternBytes(12000);
    service.addFile("C100", "A.ZIP", content);
    // The first 5,000 of 12,000 bytes are already here, so the request must ask from offset 5000
    // and append the other 7,000 for the copy to match.
    folder.write("A.ZIP", content.left(5000));
    CDownload request(owner);
    ASSERT_TRUE(request.OpenLocalFile("A.ZIP"));
    // The target is complete once the local file is open, since the offset comes from that file's
    // size; it can be read before anything is sent.
    EXPECT_TRUE(request.requestTarget().endsWith("&event=RetrieveFile&file=A.ZIP&offset=5000"));
    ASSERT_TRUE(request.DownloadFile());
    EXPECT_EQ(service.requests().at(0).queryValue("offset"), "5000");
    EXPECT_EQ(local("A.ZIP"), content);
}

TEST_F(DownloadTest, NameWithFolderIsStoredUnderItsBareNameButAskedForWhole)
{
    // The name mixes both separators. Locally everything up to the last one is dropped, but the
    // service knows the file only by its full name, so the query has to keep it.
    service.addFile("C100", "2024\\06/A.ZIP", "content");
    CDownload request(owner);
    ASSERT_TRUE(request.OpenLocalFile("2024\\06/A.ZIP"));
    EXPECT_EQ(request.bareName(), "A.ZIP");
    EXPECT_EQ(request.localPath(), folder.file("A.ZIP"));
    ASSERT_TRUE(request.DownloadFile());
    EXPECT_EQ(service.requests().at(0).queryValue("file"), "2024\\06/A.ZIP");
    EXPECT_EQ(local("A.ZIP"), "content");
}

TEST_F(DownloadTest, NameThatWouldLeaveTheFolderIsRefusedWithoutARequest)
{
    // Reduced to bare names these are "..", "..", empty, empty and ".": each either names no file
    // or steps out of the folder.
    for (const char *name : {"..", "x/..", "dir/", "", "."}) {
        SCOPED_TRACE(name);
        TestOwner fresh;
        fresh.hostText = owner.hostText;
        fresh.folder = folder.path() + "/inner";
        CDownload request(fresh);
        EXPECT_FALSE(request.OpenLocalFile(name));
        // Calling this after a failed open returns false and adds no second error, which is why
        // exactly one code is expected below.
        EXPECT_FALSE(request.DownloadFile());
        ASSERT_EQ(fresh.errorCodes(), std::vector<int>{ErrLocalFile});
        EXPECT_TRUE(fresh.errors[0].text.startsWith("Failed to open file "));
    }
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DownloadTest, LocalFolderWithoutSeparatorOrWithBackslashStillJoinsAsAFolder)
{
    service.addFile("C100", "A.ZIP", "1");
    // The fixture's own folder ends in "/", so these two add the remaining forms: no separator at
    // all and a backslash.
    for (const QString &dir : QStringList{folder.path(), folder.path() + "\\"}) {
        SCOPED_TRACE(dir.toStdString());
        // Without this the second round would find a complete copy and resume it instead of
        // creating the file.
        QFile::remove(folder.file("A.ZIP"));
        owner.folder = dir;
        CDownload request(owner);
        ASSERT_TRUE(request.OpenLocalFile("A.ZIP"));
        ASSERT_TRUE(request.DownloadFile());
        EXPECT_EQ(local("A.ZIP"), "1");
    }
}

TEST_F(DownloadTest, UnopenableLocalFileSendsNoRequest)
{
    owner.folder = folder.path() + "/missing-folder/";
    CDownload request(owner);
    EXPECT_FALSE(request.OpenLocalFile("A.ZIP"));
    EXPECT_FALSE(request.DownloadFile());
    ASSERT_EQ(owner.errorCodes(), std::vector<int>{ErrLocalFile});
    // The message is the full local path, then a line break and the system's own reason.
    EXPECT_EQ(owner.errors[0].text,
              "Failed to open file " + folder.path() + "/missing-folder/A.ZIP\r\n  - No such file or directory");
    EXPECT_TRUE(service.requests().empty());
}

// A retrieval that fails removes the file it made, so that nothing passes for a file already
// held; a file it resumed keeps what it had and what arrived, ready to be resumed again.
TEST_F(DownloadTest, FailedWriteFailsTheRetrieval)
{
    // A file size limit makes the disk refuse writes past 30,000 bytes, as a full disk would.
    const QByteArray content = patternBytes(100000);
    // 0 stands for a file the request creates itself, 5000 for one it resumes; the two are treated
    // differently after a failure.
    for (const int before : {0, 5000}) {
        SCOPED_TRACE(before);
        QFile::remove(folder.file("A.ZIP"));
        if (before > 0)
            folder.write("A.ZIP", content.left(before));
        owner.errors.clear();
        service.addFile("C100", "A.ZIP", content);
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default this signal ends the process when a write passes the limit. Ignored, it lets
        // the write fail with an error code that the request can report.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        // Only the soft limit is lowered. The hard one stays, so the old value can be put back
        // without special rights.
        limited.rlim_cur = 30000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
        bool ok = true;
        {
            // The request ends inside this scope, while the limit still holds, so its closing of
            // the file is part of what is tested.
            CDownload request(owner);
            ASSERT_TRUE(request.OpenLocalFile("A.ZIP"));
            ok = request.DownloadFile();
        }
        // The limit and the signal handler belong to the whole process, so both are put back
        // before the outcome is checked.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        ASSERT_EQ(owner.errorCodes(), std::vector<int>{ErrLocalFile});
        EXPECT_EQ(owner.errors[0].text, "Failed to write file " + folder.file("A.ZIP") + "\r\n  - File too large");
        if (before == 0) {
            EXPECT_FALSE(QFileInfo::exists(folder.file("A.ZIP")));
        } else {
            // What reached the disk is still the start of the file, ready to be resumed.
            const QByteArray kept = local("A.ZIP");
            // How much of the new data got to disk depends on where the writes were split, so only
            // the lower bound is fixed; the next check makes sure that whatever is there is a true
            // prefix.
            EXPECT_GE(kept.size(), before);
            EXPECT_EQ(kept, content.left(kept.size()));
        }
    }
}

TEST_F(DownloadTest, BodyCutOffFailsAndTheNextRetrievalCompletesTheFile)
{
    const QByteArray content = patternBytes(300000);
    for (const int before : {0, 50000}) {
        SCOPED_TRACE(before);
        QFile::remove(folder.file("A.ZIP"));
        if (before > 0)
            folder.write("A.ZIP", content.left(before));
        owner.errors.clear();
        service.addFile("C100", "A.ZIP", content);
        // The count is of body bytes, not of file positions. Resumed at 50,000, the body is
        // 250,000 bytes long and stops after 100,000, which leaves 150,000 on disk.
        service.cutOffNextBodyAfter(100000);
        {
            CDownload request(owner);
            ASSERT_TRUE(request.OpenLocalFile("A.ZIP"));
            EXPECT_FALSE(request.DownloadFile());
        }
        ASSERT_EQ(owner.errorCodes(), std::vector<int>{ErrHttpRequest});
        EXPECT_TRUE(owner.errors[0].text.startsWith("HTTP request failed with error 18 - ")) << owner.errors[0].text.toStdString();
        // A new file is gone; a resumed one keeps the prefix that arrived.
        const int kept = before == 0 ? 0 : before + 100000;
        EXPECT_EQ(QFileInfo::exists(folder.file("A.ZIP")), before > 0);
        if (before > 0) {
            EXPECT_EQ(local("A.ZIP"), content.left(kept));
        }

        CDownload again(owner);
        ASSERT_TRUE(again.OpenLocalFile("A.ZIP"));
        ASSERT_TRUE(again.DownloadFile());
        // The second request starts where the first left off: at 0 when the new file was removed,
        // at 150000 when the resumed one was kept.
        EXPECT_EQ(service.requests().back().queryValue("offset"), std::to_string(kept));
        EXPECT_EQ(local("A.ZIP"), content);
    }
}

// What arrives is held until the buffer is full, then written in one piece; the rest goes at the
// end of the body.
TEST_F(DownloadTest, ArrivingBytesAreWrittenEachTimeTheBufferIsFull)
{
    struct Case
    {
        qint64 sentBeforePause;
        qint64 onDiskDuringPause;
    };
    constexpr qint64 full = CDownload::kBufferSize;
    // One byte short of full writes nothing; exactly full writes at once; 5,000 more leaves that
    // remainder in memory with one buffer on disk; 5,000 alone stays in memory.
    const Case cases[] = {{full - 1, 0}, {full, full}, {full + 5000, full}, {5000, 0}};
    // Three buffers long, so the body still has more to come after the pause in each case.
    const QByteArray content = patternBytes(3 * full);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sentBeforePause);
        QFile::remove(folder.file("A.ZIP"));
        service.addFile("C100", "A.ZIP", content);
        service.holdNextBodyAfter(c.sentBeforePause);
        bool ok = false;
        std::thread transfer([&] {
            CDownload request(owner);
            ok = request.OpenLocalFile("A.ZIP") && request.DownloadFile();
        });
        // Everything sent before the pause has been read by the client, and the client has
        // looked at its cancel flag since, which it does once it has dealt with a read.
        ASSERT_TRUE(service.waitUntilTakenIn());
        // Taken only after the service reports the bytes as read, so a later rise in the count
        // comes from a check made after that moment.
        const int checks = owner.cancelChecks;
        // Waits up to about ten seconds for both signs. Where nothing should be on disk the size
        // condition is met from the start, and the cancel check alone shows that the read has been
        // handled.
        for (int i = 0; i < 10000 && (owner.cancelChecks == checks || localSize("A.ZIP") < c.onDiskDuringPause); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(owner.cancelChecks, checks);
        EXPECT_EQ(localSize("A.ZIP"), c.onDiskDuringPause);
        // The body has to be let go before the join, or the join would wait for a transfer that
        // cannot end.
        service.release();
        transfer.join();
        EXPECT_TRUE(ok);
        EXPECT_EQ(local("A.ZIP"), content);
    }
}

// A large file goes to disk in a few large writes rather than thousands of small ones.
TEST_F(DownloadTest, ALargeFileIsWrittenInFewPieces)
{
    const QByteArray content = patternBytes(5 * CDownload::kBufferSize + 123);
    service.addFile("C100", "A.ZIP", content);
    // The kernel counts the write calls of each thread; the transfer runs on a thread of its own.
    auto writeCalls = [] {
        // This file describes the thread that reads it, so the function must be called on the
        // transfer's thread to count the right calls.
        QFile io(QStringLiteral("/proc/thread-self/io"));
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray &line : io.readAll().split('\n'))
            if (line.startsWith("syscw:"))
                return line.mid(6).trimmed().toLongLong();
        return qint64(-1);
    };
    qint64 before = -1, after = -1;
    bool ok = false;
    std::thread transfer([&] {
        CDownload request(owner);
        ok = request.OpenLocalFile("A.ZIP");
        // Counted after the file is open, so that only the calls made during the transfer fall
        // between the two readings.
        before = writeCalls();
        ok = ok && request.DownloadFile();
        after = writeCalls();
    });
    transfer.join();
    ASSERT_TRUE(ok);
    EXPECT_EQ(local("A.ZIP"), content);
    // The content has been compared by now, so a kernel without the counter skips only the check
    // on the number of writes.
    if (before < 0 || after < 0)
        GTEST_SKIP() << "this kernel does not count write calls per thread";
    EXPECT_LE(after - before, 6 + 2); // six pieces, and room for the client library's own
}

TEST_F(DownloadTest, CancelAfterTheFirstReadKeepsWhatArrivedAndCountsAsDone)
{
    const QByteArray content = patternBytes(100000);
    service.addFile("C100", "A.ZIP", content);
    service.holdNextBodyAfter(20000);
    bool ok = false;
    std::thread transfer([&] {
        CDownload request(owner);
        ok = request.OpenLocalFile("A.ZIP") && request.DownloadFile();
    });
    // The bytes sent have left the socket, and the client has looked at its cancel flag since,
    // which it does once it has dealt with a read: only then is the cancel one "after the first
    // read" (cancelling between the socket and the response's headers is a cancel before the body).
    ASSERT_TRUE(service.waitUntilTakenIn());
    const int checks = owner.cancelChecks;
    for (int i = 0; i < 10000 && owner.cancelChecks == checks; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(owner.cancelChecks, checks);
    // The service still holds the other 80,000 bytes at this point, so exactly 20,000 can have
    // arrived when the flag is seen.
    owner.cancel = true;
    // Joined before the service releases the body, unlike in the buffer test: the cancel alone
    // must end a transfer that is waiting for data.
    transfer.join();
    service.release();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(owner.errors.empty());
    EXPECT_EQ(local("A.ZIP"), content.left(20000));
}

TEST_F(DownloadTest, CancelBeforeTheBodyReadsNothing)
{
    service.addFile("C100", "A.ZIP", "content");
    // Set before the request starts. Such a cancel gives false, while one during the body gives
    // true; neither reports an error, so a false result without an error can mean a cancel.
    owner.cancel = true;
    {
        CDownload request(owner);
        ASSERT_TRUE(request.OpenLocalFile("A.ZIP"));
        EXPECT_FALSE(request.DownloadFile());
    }
    EXPECT_TRUE(owner.errors.empty());
    EXPECT_FALSE(QFileInfo::exists(folder.file("A.ZIP"))); // the file it made is gone again
    // A file resumed keeps what it had.
    folder.write("A.ZIP", "cont");
    {
        CDownload request(owner);
        ASSERT_TRUE(request.OpenLocalFile("A.ZIP"));
        EXPECT_FALSE(request.DownloadFile());
    }
    EXPECT_EQ(local("A.ZIP"), "cont");
}

TEST_F(DownloadTest, DeleteRemovesTheFileAndAMissingOneReportsTheServiceError)
{
    service.addFile("C100", "A.ZIP", "a");
    {
        CDownload request(owner);
        // Deleting needs no OpenLocalFile first, as no local copy is involved.
        EXPECT_TRUE(request.DeleteRemoteFile("A.ZIP"));
    }
    EXPECT_FALSE(service.hasFile("C100", "A.ZIP"));
    EXPECT_EQ(service.requests().at(0).target,
              std::string(FundService::kTarget) + "?tx=RetrieveFile&cz=C100&event=DeleteFile&file=A.ZIP");
    CDownload again(owner);
    EXPECT_FALSE(again.DeleteRemoteFile("A.ZIP"));
    ASSERT_EQ(owner.errorCodes(), std::vector<int>{404});
    // The code is the same as for a bare 404 status, but that one reads "Error 404 returned from
    // server", as the table of answers below shows.
    EXPECT_EQ(owner.errors[0].text, "File not found");
}

TEST_F(DownloadTest, UploadBodyIsExactForEverySizeAroundTheChunk)
{
    owner.sessionText = "S9";
    // Covers an empty file, a single byte, one chunk of 8,192 less one, exact and plus one, two
    // whole chunks, and 100,000, which is twelve chunks and 1,696 bytes.
    for (const int size : {0, 1, 8191, 8192, 8193, 16384, 100000}) {
        SCOPED_TRACE(size);
        const QByteArray content = patternBytes(size, size);
        const QString path = folder.write("out/REPORT.TXT", content);
        owner.progress.clear();
        CDownload request(owner);
        ASSERT_TRUE(request.UploadFile(path));
        EXPECT_TRUE(owner.errors.empty());
        EXPECT_EQ(service.file("C100", "REPORT.TXT"), content);
        // One report per upload, whatever the size, and it gives the full size twice because it
        // speaks of the finished file.
        EXPECT_EQ(owner.progress,
                  std::vector<QString>{QStringLiteral("%1 - %2 of %2 bytes uploaded").arg(path).arg(size)});
        const testsupport::RecordedRequest r = service.requests().back();
        // Client and session travel in the body of an upload, so the target has no query.
        EXPECT_EQ(r.target, FundService::kTarget);
        // Comparing the raw body whole proves that nothing is lost, repeated or added where two
        // chunks meet or where the file joins the parts around it.
        EXPECT_EQ(r.rawBody(), (protocol::uploadPreamble("C100", "S9", "REPORT.TXT", path) + content
                                + protocol::uploadTrailer())
                                   .toStdString());
        const std::vector<std::string> lines = r.rawHeadLines();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), std::string("POST ") + FundService::kTarget + " HTTP/1.1");
        const auto contentType = std::find(lines.begin(), lines.end(), protocol::uploadContentTypeLine());
        const auto requester = std::find(lines.begin(), lines.end(), "X-File-Requester: VYKHTTPDL (2.0)");
        ASSERT_NE(contentType, lines.end());
        ASSERT_NE(requester, lines.end());
        // Positions are compared rather than fixed indexes, because the client library may put
        // header lines of its own among these.
        EXPECT_LT(contentType, requester);
    }
}

TEST_F(DownloadTest, UploadOfAMissingFileReportsFileThenUploadFailureAndSendsNothing)
{
    CDownload request(owner);
    EXPECT_FALSE(request.UploadFile(folder.file("nothing.txt")));
    // The order matters to a host: first the cause, then the general upload failure. A refusal by
    // the service gives only the second.
    EXPECT_EQ(owner.errorCodes(), (std::vector<int>{ErrLocalFile, ErrUploadFailed}));
    EXPECT_EQ(owner.errors[1].text, "Upload Failed");
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DownloadTest, UploadNotAcceptedReportsOnlyUploadFailure)
{
    service.refuseUploads(true);
    CDownload request(owner);
    EXPECT_FALSE(request.UploadFile(folder.write("R.TXT", "abc")));
    EXPECT_EQ(owner.errorCodes(), std::vector<int>{ErrUploadFailed});
    // The bytes had all gone out before the service answered, so progress is reported even though
    // the upload then fails.
    EXPECT_EQ(owner.progress.size(), 1u);
}

TEST_F(DownloadTest, ServiceErrorsAndStatusesReachTheOwnerWithTheirTexts)
{
    struct Case
    {
        const char *name;
        FundService::Answer answer;
        int code;
        const char *text;
    };
    // An "X-Error" fails the request even under status 200. Without a message the text is built
    // from the code, and a failing status wins over the header: 503 with "X-Error: 1" reports 503.
    const Case cases[] = {
        {"service error with message", {200, {{"X-Error", "523"}, {"X-Error-Message", "Folder locked"}}}, 523, "Folder locked"},
        {"service error without message", {200, {{"X-Error", "523"}}}, 523, "Error 523 returned from server"},
        {"status", {404, {}}, 404, "Error 404 returned from server"},
        {"server failure", {503, {{"X-Error", "1"}}}, 503, "Error 503 returned from server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        owner.errors.clear();
        service.injectAnswer(c.answer);
        CDownload request(owner);
        EXPECT_FALSE(request.RetrieveList(nullptr));
        ASSERT_EQ(owner.errorCodes(), std::vector<int>{c.code});
        EXPECT_EQ(owner.errors[0].text, c.text);
    }
}

TEST_F(DownloadTest, ExpiredSessionIsClearedWithItsError)
{
    owner.sessionText = "S9";
    // The status is 200 and no message comes along, so the expiry is known from the error number
    // alone and the text is the client's own.
    service.injectAnswer({200, {{"X-Error", "408"}}});
    CDownload request(owner);
    EXPECT_FALSE(request.RetrieveList(nullptr));
    ASSERT_EQ(owner.errorCodes(), std::vector<int>{408});
    EXPECT_EQ(owner.errors[0].text, "Session has timed out");
    EXPECT_TRUE(owner.session().isEmpty());
}

TEST_F(DownloadTest, CredentialsAreNeverSentOverPlainHttp)
{
    owner.userText = "agent";
    owner.passwordText = "secret";
    CDownload request(owner);
    EXPECT_FALSE(request.RetrieveList(nullptr));
    ASSERT_EQ(owner.errorCodes(), std::vector<int>{ErrCredentialsNeedHttps});
    // The refusal comes before anything is sent, so the service has not seen the request at all.
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DownloadTest, NothingListeningIsNoConnection)
{
    int port = 0;
    {
        // The peer is started only to obtain a port number; it is gone at the end of this scope,
        // so nothing of the test listens there.
        testsupport::RawHttpPeer closed;
        ASSERT_TRUE(closed.start());
        port = closed.port();
    }
    owner.hostText = QStringLiteral("127.0.0.1:%1").arg(port);
    CDownload request(owner);
    EXPECT_FALSE(request.RetrieveList(nullptr));
    ASSERT_EQ(owner.errorCodes(), std::vector<int>{ErrNoConnection});
    EXPECT_EQ(owner.errors[0].text, "Unable to open connection to the internet");
}

TEST_F(DownloadTest, HostTextThatIsNotAServerIsNoConnection)
{
    // Joined into an address unchecked, this would move the real target into a query value. It is
    // refused with the same code as an unreachable server.
    owner.hostText = "127.0.0.1/evil?x=";
    CDownload request(owner);
    EXPECT_FALSE(request.RetrieveList(nullptr));
    EXPECT_EQ(owner.errorCodes(), std::vector<int>{ErrNoConnection});
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DownloadTest, AnswerWithoutAKnownStatusIsAFailureNotASilence)
{
    // The first answer has a well-formed status line with an unknown status, the second has none.
    // Only the start of the error text is compared, as the two need not end alike.
    for (const char *answer : {"HTTP/1.1 999 Odd\r\nContent-Length: 0\r\n\r\n", "garbage\r\n\r\n"}) {
        SCOPED_TRACE(answer);
        testsupport::RawHttpPeer peer;
        ASSERT_TRUE(peer.start());
        peer.setAnswer(answer);
        TestOwner o;
        o.hostText = QStringLiteral("127.0.0.1:%1").arg(peer.port());
        CDownload request(o);
        EXPECT_FALSE(request.RetrieveList(nullptr));
        ASSERT_EQ(o.errorCodes(), std::vector<int>{ErrHttpRequest});
        EXPECT_TRUE(o.errors[0].text.startsWith("HTTP request failed with error ")) << o.errors[0].text.toStdString();
    }
}

TEST_F(DownloadTest, SystemProxyIsUsedOnlyWhenAskedFor)
{
    FundService proxyService;
    ASSERT_TRUE(proxyService.start());
    struct Saved
    {
        const char *name;
        std::string value;
        bool set;
    };
    // Keeps whether each variable was set as well as its value, because an empty variable and an
    // absent one are different things to restore.
    std::vector<Saved> saved;
    for (const char *name : {"http_proxy", "HTTP_PROXY", "no_proxy", "NO_PROXY", "all_proxy", "ALL_PROXY"}) {
        const char *v = std::getenv(name);
        saved.push_back({name, v ? v : "", v != nullptr});
        // All of them are cleared, since an exception list or a general proxy from the surrounding
        // environment could change which way the request goes.
        unsetenv(name);
    }
    setenv("http_proxy", ("http://" + proxyService.host().toStdString()).c_str(), 1);

    owner.proxy = true;
    {
        CDownload request(owner);
        request.RetrieveList(nullptr);
    }
    owner.proxy = false;
    {
        CDownload request(owner);
        EXPECT_TRUE(request.RetrieveList(nullptr));
    }
    // Put back before the assertions, since a failed one returns from the test and would leave the
    // changed environment to those after it.
    for (const Saved &s : saved) {
        if (s.set)
            setenv(s.name, s.value.c_str(), 1);
        else
            unsetenv(s.name);
    }
    ASSERT_EQ(proxyService.requests().size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this means "begins
    // with". A proxy is given the full address, not just the path.
    EXPECT_EQ(proxyService.requests()[0].target.rfind("http://" + service.host().toStdString() + FundService::kTarget, 0), 0u)
        << proxyService.requests()[0].target;
    EXPECT_EQ(service.requests().size(), 1u);
    proxyService.clearRecords(); // the proxy saw an absolute target, which no service would get
}

TEST_F(DownloadOverHttpsTest, CredentialsOpenASessionThatCarriesTheNextRequests)
{
    service.addFile("C100", "A.ZIP", "a");
    service.openSessionOnLogin("S77");
    owner.userText = "agent";
    owner.passwordText = "secret";
    {
        CDownload request(owner);
        ASSERT_TRUE(request.RetrieveList(nullptr));
    }
    // This is the Base64 form of "agent:secret".
    EXPECT_EQ(service.requests().at(0).header("X-Dlua"), "YWdlbnQ6c2VjcmV0");
    EXPECT_EQ(owner.session(), "S77");
    EXPECT_TRUE(owner.userId().isEmpty());
    EXPECT_TRUE(owner.password().isEmpty());

    CDownload next(owner);
    ASSERT_TRUE(next.OpenLocalFile("A.ZIP"));
    ASSERT_TRUE(next.DownloadFile());
    // The second request carries the session in its query and no credentials, because opening the
    // session emptied both in the owner.
    const auto r = service.requests().at(1);
    EXPECT_FALSE(r.hasHeader("X-Dlua"));
    EXPECT_EQ(r.queryValue("tidx"), "S77");
}

TEST_F(DownloadOverHttpsTest, WrongCredentialsAreClearedWithTheirError)
{
    owner.userText = "agent";
    owner.passwordText = "wrong";
    CDownload request(owner);
    EXPECT_FALSE(request.RetrieveList(nullptr));
    ASSERT_EQ(owner.errorCodes(), std::vector<int>{401});
    EXPECT_EQ(owner.errors[0].text, "Invalid or unauthorized UserID/Password");
    EXPECT_TRUE(owner.userId().isEmpty());
    EXPECT_TRUE(owner.password().isEmpty());
}

TEST_F(DownloadOverHttpsTest, SessionOpenedAndEndedInOneAnswerLeavesNeither)
{
    owner.userText = "agent";
    owner.passwordText = "secret";
    // Both headers must take effect in this order: opening the session clears the credentials,
    // then 408 clears the session. The other way round S9 would remain.
    service.injectAnswer({200, {{"X-Tidx", "S9"}, {"X-Error", "408"}}});
    CDownload request(owner);
    EXPECT_FALSE(request.RetrieveList(nullptr));
    EXPECT_EQ(owner.errorCodes(), std::vector<int>{408});
    EXPECT_TRUE(owner.session().isEmpty());
    EXPECT_TRUE(owner.userId().isEmpty());
    EXPECT_TRUE(owner.password().isEmpty());
}

TEST_F(DownloadOverHttpsTest, SessionExpiredAtTheServiceIsReportedAsTimedOut)
{
    service.openSessionOnLogin("S1");
    owner.userText = "agent";
    owner.passwordText = "secret";
    {
        CDownload request(owner);
        ASSERT_TRUE(request.RetrieveList(nullptr));
    }
    // Only the service forgets the session; the owner still holds S1 and sends it. Its credentials
    // went when the session opened, so the request cannot log in again by itself.
    service.expireSessions();
    CDownload request(owner);
    EXPECT_FALSE(request.RetrieveList(nullptr));
    EXPECT_EQ(owner.errorCodes(), std::vector<int>{408});
    EXPECT_TRUE(owner.session().isEmpty());
}

TEST_F(DownloadOverHttpsTest, CredentialsTooLongFailHereInsteadOfGoingOutEmpty)
{
    // 48 + 1 for the colon + 48 = 97 bytes, one more than the 96 the header has room for.
    owner.userText = QString(48, 'u');
    owner.passwordText = QString(48, 'p');
    CDownload request(owner);
    EXPECT_FALSE(request.RetrieveList(nullptr));
    EXPECT_EQ(owner.errorCodes(), std::vector<int>{ErrCredentialsTooLong});
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DownloadOverHttpsTest, UploadWithCredentialsIsAccepted)
{
    owner.userText = "agent";
    owner.passwordText = "secret";
    const QByteArray content = patternBytes(30000);
    const QString path = folder.write("sub/UP.DAT", content);
    CDownload request(owner);
    // The credentials go with the upload itself; no earlier request is needed to open a session.
    ASSERT_TRUE(request.UploadFile(path));
    EXPECT_TRUE(owner.errors.empty());
    EXPECT_EQ(service.file("C100", "UP.DAT"), content);
}

// Uses no fixture because each case needs a service with a different certificate, which is chosen
// when the service is constructed.
TEST(DownloadTls, CertificatesAndHostNamesAreVerified)
{
    const auto &authority = testing::testAuthority();
    ASSERT_TRUE(authority.isValid());
    struct Case
    {
        const char *name;
        FundService::Certificate certificate;
        bool ok;
    };
    const Case cases[] = {
        {"trusted", FundService::Certificate::Local, true},
        {"issued for another host", FundService::Certificate::OtherHost, false},
        {"unknown authority", FundService::Certificate::Untrusted, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FundService service(FundService::Transport::Https, &authority, c.certificate);
        ASSERT_TRUE(service.start());
        TestOwner owner;
        owner.hostText = service.host();
        owner.https = true;
        CDownload request(owner);
        EXPECT_EQ(request.RetrieveList(nullptr), c.ok);
        if (!c.ok) {
            ASSERT_EQ(owner.errorCodes(), std::vector<int>{ErrHttpRequest});
            EXPECT_TRUE(owner.errors[0].text.startsWith("HTTP request failed with error 60 - ")) << owner.errors[0].text.toStdString();
            // The certificate is checked while the connection is being set up, so a rejected
            // server never gets to see the request.
            EXPECT_TRUE(service.requests().empty());
        }
    }
}

} // namespace
} // namespace vykhttpdl
