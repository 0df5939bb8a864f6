/*
 * Drives the download control through its COM interfaces against a test fund service and checks
 * what a host can observe: return values, the last error, raised events, the requests the service
 * recorded and the files left in a temporary folder. The ControlTest fixture owns all four
 * parties; configure() points the control at the service and picks synchronous or asynchronous
 * work, after which a test adds files, calls the control and reads the outcome back. Tests that
 * check events connect the log's sink before they start a transfer, then let the event loop run
 * through waitFor. DispatchTest repeats the calls late-bound through IDispatch, and the last test
 * creates the control inside an outer object without the fixture.
 */
#include <QFileInfo>

#include <gtest/gtest.h>

#include "downloader/downloadmanager.h"
#include "downloader/errors.h"
#include "downloader/tests/controltesting.h"
#include "downloader/tests/testowner.h"
#include "testsupport/fundservice/recordingrelay.h"

namespace vykhttpdl {
namespace {

using com::Bstr;
using com::ComPtr;
using testing::error;
using testing::EventLog;
using testing::notice;
using testing::patternBytes;
using testing::waitFor;
using testsupport::FundService;

using TextSetter = com::HRESULT (IDownloadManager::*)(com::BSTR);
using TextGetter = com::HRESULT (IDownloadManager::*)(com::BSTR *);
using ListMethod = com::HRESULT (IDownloadManager::*)(com::BSTR, com::VARIANT_BOOL *);

// Every test gets a fresh service, folder and control, so properties and queued files do not carry
// over from one test to the next. Within one test they do, and some case tables depend on that.
class ControlTest : public ::testing::Test
{
protected:
    // A failed assertion here makes GoogleTest skip the test body but still run TearDown, so dm
    // can be null there; busy() checks for that.
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        ASSERT_EQ(CDownloadManager::create(nullptr, IID_IDownloadManager, dm.putVoid()), com::S_OK);
    }
    void TearDown() override
    {
        // A test that left a transfer running waits for it here, with the event loop going.
        waitFor([&] { return !busy(); });
        // Violations are read after the wait, so that requests sent late in a transfer are covered
        // as well. Each one fails the test even if its own expectations held.
        for (const std::string &v : service.violations())
            ADD_FAILURE() << "the service saw: " << v;
    }

    // Sets everything DownloadFiles requires, with a session in place of a user and password. The
    // assertion on the host leaves only this function when it fails, not the calling test. Call it
    // while the control is idle, since puts are refused during a transfer.
    void configure(bool asynchronous)
    {
        ASSERT_EQ(put(&IDownloadManager::put_Host, service.host()), com::S_OK);
        put(&IDownloadManager::put_Target, FundService::kTarget);
        put(&IDownloadManager::put_Client, "C100");
        put(&IDownloadManager::put_Session, "S1");
        put(&IDownloadManager::put_LocalDirectory, folder.path());
        // A new control starts with HTTPS and proxy switched on, so both have to be turned off to
        // reach the local service directly.
        dm->put_UseHTTPS(com::VARIANT_FALSE);
        dm->put_UseProxy(com::VARIANT_FALSE);
        dm->put_Asynchronous(asynchronous ? com::VARIANT_TRUE : com::VARIANT_FALSE);
    }

    // Returns the HRESULT instead of checking it, because some tests expect the put to be refused.
    // The Bstr keeps the string alive until the setter has returned.
    com::HRESULT put(TextSetter setter, const QString &value)
    {
        Bstr b(value);
        return (dm.get()->*setter)(b.get());
    }
    QString get(TextGetter getter)
    {
        Bstr b;
        EXPECT_EQ((dm.get()->*getter)(b.put()), com::S_OK);
        return b.text();
    }
    // Failure of the work itself shows in the boolean, not in the HRESULT: even a refused or
    // failed operation must return S_OK here.
    bool call(ListMethod method, const QString &value)
    {
        Bstr b(value);
        // 1 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so a method that returns S_OK
        // without writing its result is caught by the check below.
        com::VARIANT_BOOL result = 1;
        EXPECT_EQ((dm.get()->*method)(b.get(), &result), com::S_OK);
        EXPECT_TRUE(result == com::VARIANT_TRUE || result == com::VARIANT_FALSE);
        return result == com::VARIANT_TRUE;
    }
    QString fileListXml() { return get(&IDownloadManager::GetFileListAsXML); }
    // Starts from -1 so that a call that writes nothing cannot pass for code 0, which goes with
    // "No Error".
    int lastCode()
    {
        std::int32_t code = -1;
        dm->GetLastErrorCode(&code);
        return code;
    }
    QString lastMessage() { return get(&IDownloadManager::GetLastErrorMessage); }
    // isBusy() is called on the class, not the interface. The cast holds because dm is filled by
    // CDownloadManager::create in SetUp.
    bool busy() const { return dm && static_cast<CDownloadManager *>(dm.get())->isBusy(); }
    // Gives the files asked for in the order the service recorded the requests. List requests and
    // uploads are left out, and a file that was asked for but does not exist is included.
    std::vector<std::string> retrievedNames() const
    {
        std::vector<std::string> names;
        for (const auto &r : service.requests())
            if (r.queryValue("event") == "RetrieveFile")
                names.push_back(r.queryValue("file"));
        return names;
    }

    // Members are destroyed in reverse order, so the control goes first, while the log, the
    // service and the folder it may still use exist. Keep dm last.
    testsupport::TempDir folder;
    FundService service;
    EventLog log;
    ComPtr<IDownloadManager> dm;
};

TEST_F(ControlTest, NewControlStartsAsDocumented)
{
    com::VARIANT_BOOL b = 0;
    for (auto getter : {&IDownloadManager::get_UseHTTPS, &IDownloadManager::get_UseProxy, &IDownloadManager::get_Asynchronous}) {
        ASSERT_EQ((dm.get()->*getter)(&b), com::S_OK);
        EXPECT_EQ(b, com::VARIANT_TRUE);
    }
    EXPECT_EQ(lastCode(), 0);
    EXPECT_EQ(lastMessage(), "No Error");
    EXPECT_EQ(get(&IDownloadManager::get_Host), "");
    ComPtr<com::IOleObject> ole = dm.query<com::IOleObject>(com::IID_IOleObject);
    com::SIZEL extent{};
    ASSERT_EQ(ole->GetExtent(com::DVASPECT_CONTENT, &extent), com::S_OK);
    // OLE extents are in hundredths of a millimetre: 5080 is 50.8 mm, or two inches each way.
    EXPECT_EQ(extent.cx, 5080);
    EXPECT_EQ(extent.cy, 5080);
}

// Setting a session wipes the stored user. While it stays set, put_UserID still returns S_OK but
// the value is dropped, so a host gets no sign of it; clearing the session makes the property work
// again.
TEST_F(ControlTest, CredentialsAreIgnoredWhileASessionIsSetAndSessionClearsThem)
{
    put(&IDownloadManager::put_UserID, "agent");
    put(&IDownloadManager::put_Password, "secret");
    EXPECT_EQ(get(&IDownloadManager::get_UserID), "agent");
    EXPECT_EQ(put(&IDownloadManager::put_Session, "S9"), com::S_OK);
    EXPECT_EQ(get(&IDownloadManager::get_UserID), "");
    EXPECT_EQ(put(&IDownloadManager::put_UserID, "other"), com::S_OK);
    EXPECT_EQ(get(&IDownloadManager::get_UserID), "");
    put(&IDownloadManager::put_Session, "");
    put(&IDownloadManager::put_UserID, "other");
    EXPECT_EQ(get(&IDownloadManager::get_UserID), "other");
}

// A trailing slash or backslash both count as a separator; otherwise a slash is added. The empty
// string stays empty, which matters because the parameter check reports an empty folder as
// missing, and a lone "/" would hide that.
TEST_F(ControlTest, LocalDirectoryGetsASeparatorOnlyWhenItLacksOne)
{
    struct Case
    {
        QString given, stored;
    };
    const Case cases[] = {{"/data/in", "/data/in/"}, {"/data/in/", "/data/in/"}, {"C:\\in\\", "C:\\in\\"}, {"", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given.toStdString());
        put(&IDownloadManager::put_LocalDirectory, c.given);
        EXPECT_EQ(get(&IDownloadManager::get_LocalDirectory), c.stored);
    }
}

TEST_F(ControlTest, BooleansAreTrueOnlyForMinusOne)
{
    com::VARIANT_BOOL b = 0;
    for (const com::VARIANT_BOOL given : {com::VARIANT_BOOL(1), com::VARIANT_BOOL(2), com::VARIANT_FALSE}) {
        // Set to true before each case, so that the false read back must come from the put under
        // test and not from the case before it.
        dm->put_UseHTTPS(com::VARIANT_TRUE);
        dm->put_UseHTTPS(given);
        dm->get_UseHTTPS(&b);
        EXPECT_EQ(b, com::VARIANT_FALSE) << given;
    }
    dm->put_UseHTTPS(com::VARIANT_TRUE);
    dm->get_UseHTTPS(&b);
    EXPECT_EQ(b, com::VARIANT_TRUE);
}

// The cases run in order on one control and build on each other. The third leaves host, client and
// folder empty; the fourth only clears session, user and target, yet expects all of them to be
// named. Reordering or removing a case changes what the later ones should report.
TEST_F(ControlTest, MissingParametersAreNamedInOrder)
{
    struct Case
    {
        const char *name;
        std::function<void()> setUp;
        bool passes;
        const char *text;
    };
    const Case cases[] = {
        {"session alone is enough", [&] { put(&IDownloadManager::put_Session, "S1"); }, true, ""},
        {"user without password", [&] {
             put(&IDownloadManager::put_Session, "");
             // The user is accepted because the session was cleared one line earlier. A user with
             // an empty password does not count as credentials, so the pair is reported as a
             // whole.
             put(&IDownloadManager::put_UserID, "agent");
             put(&IDownloadManager::put_Password, "");
         },
         false, "Missing parameter(s): | [UserID & Password] or [Session ID] |"},
        {"host, client and folder", [&] {
             put(&IDownloadManager::put_Session, "S1");
             put(&IDownloadManager::put_Host, "");
             put(&IDownloadManager::put_Client, "");
             put(&IDownloadManager::put_LocalDirectory, "");
         },
         false, "Missing parameter(s): | Host | Client | LocalDirectory |"},
        {"everything", [&] {
             put(&IDownloadManager::put_Session, "");
             put(&IDownloadManager::put_UserID, "");
             put(&IDownloadManager::put_Target, "");
         },
         false, "Missing parameter(s): | [UserID & Password] or [Session ID] | Host | Target | Client | LocalDirectory |"},
    };
    // The first case really downloads this file; without it that case would fail for a reason
    // other than parameters.
    service.addFile("C100", "A.ZIP", "a");
    configure(false);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.setUp();
        EXPECT_EQ(call(&IDownloadManager::DownloadFiles, "A.ZIP"), c.passes);
        if (!c.passes) {
            EXPECT_EQ(lastCode(), ErrMissingParameters);
            EXPECT_EQ(lastMessage(), c.text);
        }
    }
}

// The document returned by GetFileListAsXML can be handed straight back to DownloadFiles. The full
// name is what the service is asked for and the short name is what the file is called locally:
// "2024/A.ZIP" is requested and saved as "A.ZIP".
TEST_F(ControlTest, ListIsGivenAsXmlAndItsDocumentDownloadsTheListedNames)
{
    service.addFile("C100", "2024/A.ZIP", "aaa");
    service.addFile("C100", "B.ZIP", "bbb");
    configure(false);
    const QString xml = fileListXml();
    EXPECT_EQ(xml, "<FileList><File name=\"2024/A.ZIP\" short-name=\"A.ZIP\"/><File name=\"B.ZIP\" short-name=\"B.ZIP\"/></FileList>");
    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, xml));
    EXPECT_EQ(retrievedNames(), (std::vector<std::string>{"2024/A.ZIP", "B.ZIP"}));
    EXPECT_EQ(folder.read("A.ZIP"), "aaa");
    EXPECT_EQ(folder.read("B.ZIP"), "bbb");
    EXPECT_TRUE(log.events.empty());
}

// Empty entries between or after semicolons are skipped: "a.zip;;b.zip;" splits into four parts,
// two of them empty, and gives exactly two requests.
TEST_F(ControlTest, SemicolonListQueuesExactlyItsNames)
{
    service.addFile("C100", "a.zip", "1");
    service.addFile("C100", "b.zip", "2");
    configure(false);
    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, "a.zip;;b.zip;"));
    EXPECT_EQ(retrievedNames(), (std::vector<std::string>{"a.zip", "b.zip"}));
}

// An empty argument does not fail at once: the control first sends one request to the service. As
// no file was added there, the list is still empty and the call fails.
TEST_F(ControlTest, EmptyListAsksTheServiceFirstThenReportsNothingToDownload)
{
    configure(false);
    EXPECT_FALSE(call(&IDownloadManager::DownloadFiles, ""));
    EXPECT_EQ(lastCode(), ErrDownloadListEmpty);
    EXPECT_EQ(lastMessage(), "The list of files to download is empty.");
    ASSERT_EQ(service.requests().size(), 1u);
    EXPECT_EQ(service.requests()[0].queryValue("event"), "");
}

// The missing file is requested and its HTTP status, 404, becomes the last error code as it is.
// B.ZIP exists but is not asked for, because the first failure ends a synchronous run.
TEST_F(ControlTest, SynchronousDownloadStopsAtTheFirstFailure)
{
    service.addFile("C100", "B.ZIP", "bbb");
    configure(false);
    EXPECT_FALSE(call(&IDownloadManager::DownloadFiles, "MISSING.ZIP;B.ZIP"));
    EXPECT_EQ(lastCode(), 404);
    EXPECT_EQ(retrievedNames(), std::vector<std::string>{"MISSING.ZIP"});
    EXPECT_TRUE(log.events.empty());
}

// In asynchronous mode true only means the transfer was started. A missing file raises an error
// event and then a progress notice naming it, after which the queue goes on; DownloadComplete
// comes at the end even though one file failed.
TEST_F(ControlTest, AsynchronousDownloadReportsAFailureAndGoesOnWithEventsOnTheHostThread)
{
    service.addFile("C100", "B.ZIP", "bbb");
    configure(true);
    // Connected before the call so that the first event cannot be missed.
    com::EventConnection events(dm.get(), DIID__IDownloadManagerEvents, log.sink());
    ASSERT_TRUE(events.isConnected());
    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, "MISSING.ZIP;B.ZIP"));
    ASSERT_TRUE(waitFor([&] { return log.has(DISPID_DownloadComplete); }));
    EXPECT_EQ(log.events, (std::vector<testing::RecordedEvent>{
                              error(DISPID_DownloadError, 404, "File not found"),
                              notice(DISPID_DownloadProgress, "MISSING.ZIP failed to download"),
                              notice(DISPID_DownloadProgress, "B.ZIP downloaded"),
                              notice(DISPID_DownloadComplete),
                          }));
    for (const auto &e : log.events)
        EXPECT_TRUE(e.onHostThread);
    EXPECT_EQ(folder.read("B.ZIP"), "bbb");
    // The completion event is not taken as proof that the control is idle, so that state is
    // awaited on its own.
    ASSERT_TRUE(waitFor([&] { return !busy(); }));
}

TEST_F(ControlTest, FailedListIsAnErrorDocumentWhenSynchronousAndAnEventWhenNot)
{
    // Borrows a port number from a peer that is gone when the block ends, which leaves a local
    // address where nothing should be listening and the connection fails.
    int closedPort = 0;
    {
        testsupport::RawHttpPeer closed;
        ASSERT_TRUE(closed.start());
        closedPort = closed.port();
    }
    configure(false);
    put(&IDownloadManager::put_Host, QStringLiteral("127.0.0.1:%1").arg(closedPort));
    EXPECT_EQ(fileListXml(), "<Error>Unable to open connection to the internet</Error>");

    com::EventConnection events(dm.get(), DIID__IDownloadManagerEvents, log.sink());
    dm->put_Asynchronous(com::VARIANT_TRUE);
    // Asynchronous mode returns an empty list instead of an error document and reports the reason
    // as an event. The log is checked without waiting, so the event has to be raised before the
    // call returns.
    EXPECT_EQ(fileListXml(), "<FileList/>");
    EXPECT_EQ(log.events, std::vector<testing::RecordedEvent>{
                              error(DISPID_DownloadError, ErrNoConnection, "Unable to open connection to the internet")});
}

// Names are compared with regard to case: "a.zip" does not match "A.ZIP". An unknown name gives
// false but leaves the last error at 0, so false alone does not mean that the service failed.
TEST_F(ControlTest, DeleteOnlyNamesInTheServiceListExactly)
{
    service.addFile("C100", "A.ZIP", "a");
    configure(false);
    EXPECT_FALSE(call(&IDownloadManager::DeleteSingleFile, "a.zip"));
    EXPECT_EQ(lastCode(), 0);
    EXPECT_TRUE(service.hasFile("C100", "A.ZIP"));
    EXPECT_TRUE(call(&IDownloadManager::DeleteSingleFile, "A.ZIP"));
    EXPECT_FALSE(service.hasFile("C100", "A.ZIP"));
    // The name left the control's list with the file: a second deletion asks nothing.
    const std::size_t before = service.requests().size();
    EXPECT_FALSE(call(&IDownloadManager::DeleteSingleFile, "A.ZIP"));
    EXPECT_EQ(service.requests().size(), before + 1); // the list, fetched again as it became empty
}

TEST_F(ControlTest, WhileADownloadRunsEveryPutFailsAndUploadIsRefused)
{
    service.addFile("C100", "A.ZIP", patternBytes(50000));
    // The service stops after 1,000 of the 50,000 bytes, which keeps the transfer open for as long
    // as the checks below need it and does not leave them to timing.
    service.holdNextBodyAfter(1000);
    configure(true);
    com::EventConnection events(dm.get(), DIID__IDownloadManagerEvents, log.sink());
    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, "A.ZIP"));
    ASSERT_TRUE(service.waitUntilHeld());
    EXPECT_TRUE(busy());

    // Puts are refused with E_FAIL, while the list, delete and upload calls below return S_OK with
    // an empty document or false. A refused put also leaves the old value, as the host read back
    // afterwards shows.
    for (TextSetter setter : {&IDownloadManager::put_UserID, &IDownloadManager::put_Password, &IDownloadManager::put_Session,
                              &IDownloadManager::put_Host, &IDownloadManager::put_Target, &IDownloadManager::put_Client,
                              &IDownloadManager::put_LocalDirectory})
        EXPECT_EQ(put(setter, "x"), com::E_FAIL);
    EXPECT_EQ(dm->put_UseHTTPS(com::VARIANT_TRUE), com::E_FAIL);
    EXPECT_EQ(dm->put_UseProxy(com::VARIANT_TRUE), com::E_FAIL);
    EXPECT_EQ(dm->put_Asynchronous(com::VARIANT_FALSE), com::E_FAIL);
    EXPECT_EQ(get(&IDownloadManager::get_Host), service.host());
    EXPECT_EQ(fileListXml(), "<FileList/>");
    EXPECT_FALSE(call(&IDownloadManager::DeleteSingleFile, "A.ZIP"));
    EXPECT_FALSE(call(&IDownloadManager::UploadFiles, folder.write("up.txt", "u")));

    service.release();
    ASSERT_TRUE(waitFor([&] { return !busy(); }));
    // The refused calls raised no events of their own, and the download they interrupted still
    // finished normally.
    EXPECT_EQ(log.events, (std::vector<testing::RecordedEvent>{notice(DISPID_DownloadProgress, "A.ZIP downloaded"),
                                                                notice(DISPID_DownloadComplete)}));
    EXPECT_EQ(put(&IDownloadManager::put_Host, service.host()), com::S_OK);
}

// Terminate stops the transfer without any event, although the sink stays connected, but the last
// error still records the cancel. The silence covers that one transfer: the next download raises
// its events again without a new connection.
TEST_F(ControlTest, TerminateSilencesTheRunningTransferAndTheNextOneIsHeardAgain)
{
    const QByteArray content = patternBytes(60000);
    service.addFile("C100", "A.ZIP", content);
    service.holdNextBodyAfter(20000);
    configure(true);
    com::EventConnection events(dm.get(), DIID__IDownloadManagerEvents, log.sink());
    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, "A.ZIP"));
    ASSERT_TRUE(service.waitUntilTakenIn()); // the 20,000 bytes before the pause have arrived
    EXPECT_EQ(dm->Terminate(), com::S_OK);
    // The control has to become idle while the service still holds the body back; the service is
    // released only afterwards, so the end of the transfer cannot come from the remaining bytes
    // arriving.
    ASSERT_TRUE(waitFor([&] { return !busy(); }));
    service.release();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(lastCode(), ErrCanceled);
    EXPECT_EQ(lastMessage(), "Download Request Canceled");
    // What the transfer dealt with before the cancel is kept (all, part or none of what it had
    // read: a cancel seen before the body began leaves no file), and the next one goes on from it.
    const QByteArray kept = folder.read("A.ZIP");
    // Whatever was written must be an unbroken start of the content, since the next download
    // appends to it.
    EXPECT_EQ(kept, content.left(kept.size()));

    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, "A.ZIP"));
    ASSERT_TRUE(waitFor([&] { return log.has(DISPID_DownloadComplete); }));
    EXPECT_EQ(log.events, (std::vector<testing::RecordedEvent>{notice(DISPID_DownloadProgress, "A.ZIP downloaded"),
                                                                notice(DISPID_DownloadComplete)}));
    // The resumed request gives the size of the local file as its offset. If all 20,000 bytes were
    // kept, it asks from 20000 and the other 40,000 bytes complete the file.
    EXPECT_EQ(service.requests().back().queryValue("offset"), std::to_string(kept.size()));
    EXPECT_EQ(folder.read("A.ZIP"), content);
}

// Unlike Terminate, CancelRequest is heard: one error event and nothing more, with no progress
// notice and no DownloadComplete. It also drops the rest of the queue, so B.ZIP is not requested,
// whereas a missing file would let the queue go on.
TEST_F(ControlTest, CancelledDownloadReportsTheCancelAsAnError)
{
    service.addFile("C100", "A.ZIP", patternBytes(60000));
    service.holdNextBodyAfter(20000);
    configure(true);
    com::EventConnection events(dm.get(), DIID__IDownloadManagerEvents, log.sink());
    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, "A.ZIP;B.ZIP"));
    ASSERT_TRUE(service.waitUntilTakenIn()); // the 20,000 bytes before the pause have arrived
    dm->CancelRequest();
    ASSERT_TRUE(waitFor([&] { return !busy(); }));
    service.release();
    EXPECT_EQ(log.events, std::vector<testing::RecordedEvent>{error(DISPID_DownloadError, ErrCanceled, "Download Request Canceled")});
    EXPECT_EQ(retrievedNames(), std::vector<std::string>{"A.ZIP"});
}

// A file that cannot be read raises two errors, first the local cause and then the general "Upload
// Failed", and UploadComplete still follows. Files are stored under their short name:
// "out/ONE.TXT" arrives as "ONE.TXT".
TEST_F(ControlTest, UploadsRaiseUploadEvents)
{
    configure(true);
    com::EventConnection events(dm.get(), DIID__IDownloadManagerEvents, log.sink());
    const QString one = folder.write("out/ONE.TXT", "one");
    const QString missing = folder.file("out/MISSING.TXT");
    EXPECT_TRUE(call(&IDownloadManager::UploadFiles, one + ";" + missing));
    ASSERT_TRUE(waitFor([&] { return log.has(DISPID_UploadComplete); }));
    ASSERT_EQ(log.events.size(), 4u);
    EXPECT_EQ(log.events[0], notice(DISPID_UploadProgress, one + " - 3 of 3 bytes uploaded"));
    // Only the id and code are compared here; the text of a local file error is left open.
    EXPECT_EQ(log.events[1].id, DISPID_UploadError);
    EXPECT_EQ(log.events[1].code, ErrLocalFile);
    EXPECT_EQ(log.events[2], error(DISPID_UploadError, ErrUploadFailed, "Upload Failed"));
    EXPECT_EQ(log.events[3].id, DISPID_UploadComplete);
    EXPECT_EQ(service.file("C100", "ONE.TXT"), "one");
    // The control must be idle before the download below, as a new operation is refused while one
    // runs.
    ASSERT_TRUE(waitFor([&] { return !busy(); }));

    // The upload flag ends with the upload: the next download's notices are download events.
    log.events.clear();
    service.addFile("C100", "D.ZIP", "d");
    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, "D.ZIP"));
    ASSERT_TRUE(waitFor([&] { return log.has(DISPID_DownloadComplete); }));
    EXPECT_EQ(log.events.front(), notice(DISPID_DownloadProgress, "D.ZIP downloaded"));
}

// The unreadable first file ends the run, so b.txt is written to disk but not sent. The last error
// is the general upload code, which replaces the local file error. A list of separators alone
// counts as empty.
TEST_F(ControlTest, SynchronousUploadStopsAtTheFirstFailureAndEmptyListIsAnError)
{
    configure(false);
    EXPECT_FALSE(call(&IDownloadManager::UploadFiles, folder.file("none.txt") + ";" + folder.write("b.txt", "b")));
    EXPECT_EQ(lastCode(), ErrUploadFailed);
    EXPECT_FALSE(service.hasFile("C100", "b.txt"));
    EXPECT_FALSE(call(&IDownloadManager::UploadFiles, ";;"));
    EXPECT_EQ(lastCode(), ErrUploadListEmpty);
    EXPECT_EQ(lastMessage(), "The list of files to upload is empty.");
    // The file was written by the first upload call above, so it now goes through on its own.
    EXPECT_TRUE(call(&IDownloadManager::UploadFiles, folder.file("b.txt")));
    EXPECT_EQ(service.file("C100", "b.txt"), "b");
}

// An X-Tidx header in an answer replaces the session. An X-Error header marks a failure even when
// the HTTP status is 200; 408 there is reported as a timeout and clears the session.
TEST_F(ControlTest, AnswersChangeTheSessionPropertyAsTheServiceSays)
{
    configure(false);
    service.injectAnswer({200, {{"X-Tidx", "S2"}}});
    fileListXml();
    EXPECT_EQ(get(&IDownloadManager::get_Session), "S2");
    service.injectAnswer({200, {{"X-Error", "408"}}});
    EXPECT_EQ(fileListXml(), "<Error>Session has timed out</Error>");
    EXPECT_EQ(get(&IDownloadManager::get_Session), "");
    // Nothing authorises the next request until the host sets credentials or a session again.
    EXPECT_EQ(fileListXml(), "<Error>Missing parameter(s): | [UserID &amp; Password] or [Session ID] |</Error>");
}

class DispatchTest : public ControlTest
{
protected:
    // Calls the control the way a scripting host does. Arguments are given in reading order;
    // namedPut marks the value as a property put, which Automation requires for
    // DISPATCH_PROPERTYPUT.
    com::HRESULT invoke(com::DISPID id, std::uint16_t flags, std::vector<com::Variant> args, com::Variant *result = nullptr,
                        bool namedPut = false, com::UINT *argError = nullptr, com::EXCEPINFO *exception = nullptr)
    {
        // DISPPARAMS holds arguments last first, so {a, b, c} is passed as {c, b, a}. The copy
        // also has to outlive the Invoke call, because params only points to it.
        std::vector<com::Variant> reversed(args.rbegin(), args.rend());
        com::DISPID named = com::DISPID_PROPERTYPUT;
        com::DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), namedPut ? &named : nullptr,
                               com::UINT(reversed.size()), namedPut ? 1u : 0u};
        return dm->Invoke(id, com::IID_NULL, com::LOCALE_USER_DEFAULT, flags, &params, result, exception, argError);
    }
};

// A property answers to its plain name and to its accessor names, all with one id: "Password" and
// "PUT_PASSWORD" both give 2. "get_Password" is unknown because the password cannot be read, and
// "Download" shows that the start of a longer name is not enough.
TEST_F(DispatchTest, NamesAreFoundWithoutRegardToCase)
{
    com::DispatchDriver driver(dm.get());
    struct Case
    {
        const char *name;
        com::DISPID id;
    };
    const Case cases[] = {{"usehttps", 8}, {"PUT_PASSWORD", 2}, {"get_LocalDirectory", 7}, {"Password", 2},
                          {"uploadfiles", 18}, {"GetLastErrorMessage", 17}, {"Terminate", 15}};
    for (const Case &c : cases) {
        // Cleared for each case, so an id left by the previous lookup cannot pass.
        com::DISPID id = 0;
        EXPECT_EQ(driver.id(c.name, &id), com::S_OK) << c.name;
        EXPECT_EQ(id, c.id) << c.name;
    }
    com::DISPID id = 0;
    EXPECT_EQ(driver.id("get_Password", &id), com::DISP_E_UNKNOWNNAME);
    EXPECT_EQ(driver.id("Download", &id), com::DISP_E_UNKNOWNNAME);
}

// The table pairs each wrong combination of member, flag and argument count with its error code.
// Two looser uses are accepted: a method called with the get flag, and a number given to a text
// property.
TEST_F(DispatchTest, InvokeRules)
{
    using com::Variant;
    struct Case
    {
        const char *name;
        com::DISPID id;
        std::uint16_t flags;
        std::vector<Variant> args;
        bool namedPut;
        com::HRESULT expected;
    };
    const std::uint16_t getFlag = com::DISPATCH_PROPERTYGET, putFlag = com::DISPATCH_PROPERTYPUT, method = com::DISPATCH_METHOD;
    const Case cases[] = {
        {"put as a plain method", DISPID_UserID, method, {Variant::text("x")}, false, com::DISP_E_MEMBERNOTFOUND},
        {"password has no getter", DISPID_Password, getFlag, {}, false, com::DISP_E_MEMBERNOTFOUND},
        {"getter with an argument", DISPID_Host, getFlag, {Variant::text("x")}, false, com::DISP_E_BADPARAMCOUNT},
        {"put without argument", DISPID_Host, putFlag, {}, true, com::DISP_E_BADPARAMCOUNT},
        {"three arguments", DISPID_DownloadFiles, method, {Variant::text("a"), Variant::text("b"), Variant::text("c")}, false, com::DISP_E_BADPARAMCOUNT},
        {"method with a missing argument", DISPID_DownloadFiles, method, {}, false, com::DISP_E_BADPARAMCOUNT},
        {"method with an extra argument", DISPID_Terminate, method, {Variant::text("a")}, false, com::DISP_E_BADPARAMCOUNT},
        {"boolean that is no boolean", DISPID_UseHTTPS, putFlag, {Variant::text("maybe")}, true, com::DISP_E_TYPEMISMATCH},
        {"unknown member", 99, method, {}, false, com::DISP_E_MEMBERNOTFOUND},
        {"method called with the get flag", DISPID_GetLastErrorCode, getFlag, {}, false, com::S_OK},
        {"number put into a text", DISPID_Client, putFlag, {Variant::integer(42)}, true, com::S_OK},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Variant result;
        EXPECT_EQ(invoke(c.id, c.flags, c.args, &result, c.namedPut), c.expected);
    }
    // Depends on the last table case, which put the number 42 into Client and had it converted to
    // text.
    EXPECT_EQ(get(&IDownloadManager::get_Client), "42");

    EXPECT_EQ(dm->Invoke(DISPID_Host, com::IID_NULL, 0, getFlag, nullptr, nullptr, nullptr, nullptr), com::DISP_E_BADVARTYPE);
    com::DISPID wrongName = 5;
    // The only named argument accepted is DISPID_PROPERTYPUT; any other id, here 5, is refused
    // before the value is looked at.
    Variant arg = Variant::text("x");
    com::DISPPARAMS named{&arg, &wrongName, 1, 1};
    EXPECT_EQ(dm->Invoke(DISPID_Host, com::IID_NULL, 0, putFlag, &named, nullptr, nullptr, nullptr), com::DISP_E_NONAMEDARGS);

    // Starts at 99 so that a written 0 can be told from an untouched variable. 0 is the position
    // of the offending argument, the only one in the array.
    com::UINT argError = 99;
    EXPECT_EQ(invoke(DISPID_Asynchronous, putFlag, {Variant::text("nope")}, nullptr, true, &argError), com::DISP_E_TYPEMISMATCH);
    EXPECT_EQ(argError, 0u);
}

TEST_F(DispatchTest, PropertiesAndMethodsThroughTheDriver)
{
    com::DispatchDriver driver(dm.get());
    service.addFile("C100", "A.ZIP", "a");
    ASSERT_EQ(driver.put("Host", com::Variant::text(service.host())), com::S_OK);
    driver.put("Target", com::Variant::text(FundService::kTarget));
    driver.put("Client", com::Variant::text("C100"));
    driver.put("Session", com::Variant::text("S1"));
    driver.put("LocalDirectory", com::Variant::text(folder.path()));
    driver.put("UseHTTPS", com::Variant::boolean(false));
    driver.put("UseProxy", com::Variant::integer(0));
    // A number other than zero converts to true, unlike a raw boolean of 1.
    driver.put("Asynchronous", com::Variant::integer(1));
    com::Variant value;
    ASSERT_EQ(driver.get("Asynchronous", &value), com::S_OK);
    EXPECT_EQ(value.vt, com::VT_BOOL);
    EXPECT_EQ(value.boolVal, com::VARIANT_TRUE);
    // Back to synchronous, so that DownloadFiles returns true only after the file is complete and
    // the checks below need no wait.
    driver.put("Asynchronous", com::Variant::boolean(false));
    ASSERT_EQ(driver.get("LocalDirectory", &value), com::S_OK);
    EXPECT_EQ(value.toText(), folder.path() + "/");

    ASSERT_EQ(driver.call("DownloadFiles", {com::Variant::text("A.ZIP")}, &value), com::S_OK);
    EXPECT_EQ(value.vt, com::VT_BOOL);
    EXPECT_EQ(value.boolVal, com::VARIANT_TRUE);
    ASSERT_EQ(driver.call("GetLastErrorCode", {}, &value), com::S_OK);
    EXPECT_EQ(value.vt, com::VT_I4);
    EXPECT_EQ(value.lVal, 0);
    ASSERT_EQ(driver.call("GetLastErrorMessage", {}, &value), com::S_OK);
    EXPECT_EQ(value.toText(), "No Error");
    EXPECT_EQ(folder.read("A.ZIP"), "a");
}

// A put during a running transfer is an easy way to make a member fail. Invoke returns that
// member's own E_FAIL and repeats it in scode, without turning it into DISP_E_EXCEPTION.
TEST_F(DispatchTest, FailedMemberFillsTheExceptionRecord)
{
    service.addFile("C100", "A.ZIP", patternBytes(40000));
    service.holdNextBodyAfter(100);
    configure(true);
    EXPECT_TRUE(call(&IDownloadManager::DownloadFiles, "A.ZIP"));
    ASSERT_TRUE(service.waitUntilHeld());
    com::EXCEPINFO exception{};
    EXPECT_EQ(invoke(DISPID_Host, com::DISPATCH_PROPERTYPUT, {com::Variant::text("x")}, nullptr, true, nullptr, &exception),
              com::E_FAIL);
    EXPECT_EQ(exception.scode, com::E_FAIL);
    // TearDown waits for the control to become idle, which needs the held body to be let go first.
    service.release();
}

TEST_F(ControlTest, PersistedRecordLoadsAndSaves)
{
    ComPtr<com::IPersistStreamInit> persist = dm.query<com::IPersistStreamInit>(com::IID_IPersistStreamInit);
    ComPtr<com::IOleObject> ole = dm.query<com::IOleObject>(com::IID_IOleObject);
    ASSERT_TRUE(persist && ole);

    // The record the main program's window holds.
    const QByteArray stored("\x10\x07\x00\x00\x3B\x0D\x00\x00\xDC\x01\x00\x00", 12);
    // The length of 12 is given explicitly for these records because they contain zero bytes, at
    // which a plain C string would end.
    ASSERT_EQ(persist->Load(com::MemoryStream::create(stored).get()), com::S_OK);
    com::SIZEL extent{};
    ole->GetExtent(com::DVASPECT_CONTENT, &extent);
    EXPECT_EQ(extent.cx, 3387);
    EXPECT_EQ(extent.cy, 476);

    auto saved = com::MemoryStream::create();
    ASSERT_EQ(persist->Save(saved.get(), true), com::S_OK);
    // Saving writes the control's own first four bytes, not the ones it loaded; the eight that
    // follow come back unchanged.
    EXPECT_EQ(saved->bytes(), QByteArray("\x00\x09\x00\x00\x3B\x0D\x00\x00\xDC\x01\x00\x00", 12));

    // Differs from what the control saves by one more in the first byte, and that is enough to be
    // refused. Its size fields differ from the loaded ones, so a partly applied record would show
    // in the extent checked below.
    const QByteArray later("\x01\x09\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00", 12);
    EXPECT_EQ(persist->Load(com::MemoryStream::create(later).get()), com::E_FAIL);
    // Cut off after 5 of 12 bytes. The exact failure code is left open; it just must not be S_OK.
    EXPECT_NE(persist->Load(com::MemoryStream::create(QByteArray("\x00\x09\x00\x00\x01", 5)).get()), com::S_OK);
    ole->GetExtent(com::DVASPECT_CONTENT, &extent);
    EXPECT_EQ(extent.cx, 3387); // a refused record changes nothing

    std::uint64_t size = 0;
    persist->GetSizeMax(&size);
    EXPECT_EQ(size, 12u);
    com::CLSID clsid{};
    persist->GetClassID(&clsid);
    EXPECT_EQ(clsid, CLSID_DownloadManager);
}

// The second argument of the setter selects the bits to change and the third gives their values,
// so (3, 1) turns bit 1 on and bit 2 off. Bit 4 lies outside the supported mask of 3 and is
// refused. Options set through IDownloadManager are read back through IDispatch, so both share one
// setting.
TEST_F(ControlTest, SafetyOptions)
{
    ComPtr<com::IObjectSafety> safety = dm.query<com::IObjectSafety>(com::IID_IObjectSafety);
    com::DWORD supported = 0, enabled = 9;
    ASSERT_EQ(safety->GetInterfaceSafetyOptions(IID_IDownloadManager, &supported, &enabled), com::S_OK);
    EXPECT_EQ(supported, 3u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDownloadManager, 4, 4), com::E_FAIL);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(IID_IDownloadManager, 3, 1), com::S_OK);
    safety->GetInterfaceSafetyOptions(com::IID_IDispatch, &supported, &enabled);
    EXPECT_EQ(enabled, 1u);
    EXPECT_EQ(safety->SetInterfaceSafetyOptions(com::IID_IClassFactory, 1, 1), com::E_NOINTERFACE);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(com::IID_IClassFactory, &supported, &enabled), com::E_NOINTERFACE);
}

TEST_F(ControlTest, OtherServicesOfTheControl)
{
    ComPtr<com::ISupportErrorInfo> info = dm.query<com::ISupportErrorInfo>(com::IID_ISupportErrorInfo);
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(IID_IDownloadManager), com::S_OK);
    // S_FALSE is a success code, so this answer has to be compared by value; a test for failure
    // would take it for a yes.
    EXPECT_EQ(info->InterfaceSupportsErrorInfo(com::IID_IDispatch), com::S_FALSE);
    ComPtr<com::IProvideClassInfo2> classInfo = dm.query<com::IProvideClassInfo2>(com::IID_IProvideClassInfo2);
    com::GUID events{};
    EXPECT_EQ(classInfo->GetGUID(com::GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events), com::S_OK);
    EXPECT_EQ(events, DIID__IDownloadManagerEvents);
    ComPtr<com::IConnectionPointContainer> container = dm.query<com::IConnectionPointContainer>(com::IID_IConnectionPointContainer);
    ComPtr<com::IConnectionPoint> point;
    EXPECT_EQ(container->FindConnectionPoint(com::IID_IDispatch, point.put()), com::CONNECT_E_NOCONNECTION);
    ASSERT_EQ(container->FindConnectionPoint(DIID__IDownloadManagerEvents, point.put()), com::S_OK);
    com::DWORD cookie = 0;
    // A sink must answer the event interface itself, not only IDispatch.
    ComPtr<com::IUnknown> notEvents(com::MemoryStream::create().get());
    EXPECT_EQ(point->Advise(notEvents.get(), &cookie), com::CONNECT_E_CANNOTCONNECT);
    // No connection was made with this cookie, so there is nothing to remove.
    EXPECT_EQ(point->Unadvise(12345), com::CONNECT_E_NOCONNECTION);
    // The identity of the object is one IUnknown, whichever interface it is asked through.
    ComPtr<com::IUnknown> a = dm.query<com::IUnknown>(com::IID_IUnknown);
    ComPtr<com::IUnknown> b = info.query<com::IUnknown>(com::IID_IUnknown);
    EXPECT_EQ(a.get(), b.get());
}

// An outer object that counts the references its parts take on it.
struct CountingOuter : com::IUnknown
{
    // Begins at 1 for the creator's own reference, so the test can read each change as a
    // difference from 1.
    int refs = 1;
    com::HRESULT QueryInterface(com::REFIID, void **) override { return com::E_NOINTERFACE; }
    com::ULONG AddRef() override { return ++refs; }
    // Does not delete at zero, because the test keeps this object on the stack.
    com::ULONG Release() override { return --refs; }
};

// Under COM aggregation a part has two sets of counts: its inner IUnknown counts for itself, and
// its other interfaces count on the outer object.
TEST(ControlAggregation, InnerUnknownOnlyAndInterfacesCountOnTheOuterObject)
{
    CountingOuter outer;
    void *p = nullptr;
    // While being aggregated the control hands out nothing but IUnknown at creation. Any other
    // interface is refused and the output pointer is left null.
    EXPECT_EQ(CDownloadManager::create(&outer, IID_IDownloadManager, &p), com::CLASS_E_NOAGGREGATION);
    EXPECT_EQ(p, nullptr);
    com::IUnknown *inner = nullptr;
    ASSERT_EQ(CDownloadManager::create(&outer, com::IID_IUnknown, reinterpret_cast<void **>(&inner)), com::S_OK);
    EXPECT_EQ(outer.refs, 1);
    IDownloadManager *dm = nullptr;
    // Taking the interface raises the outer count from 1 to 2, and releasing it brings it back to
    // 1. The inner count is unaffected, so the last Release below reaches 0.
    ASSERT_EQ(inner->QueryInterface(IID_IDownloadManager, reinterpret_cast<void **>(&dm)), com::S_OK);
    EXPECT_EQ(outer.refs, 2);
    dm->Release();
    EXPECT_EQ(outer.refs, 1);
    EXPECT_EQ(inner->Release(), 0u);
}

} // namespace
} // namespace vykhttpdl
