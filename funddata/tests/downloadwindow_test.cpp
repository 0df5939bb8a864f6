// The download window against the real download component, created through its registration and
// class factory as the program creates it, talking HTTPS to the fund-data service double on
// loopback: list, retrieve, extract and stage, and what goes wrong on the way.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>

#include "downloader/idownloadmanager.h"
#include "funddata/fmdownloadhttp.h"
#include "platform/com/host.h"
#include "platform/com/registry.h"
#include "shell/core/storedpassword.h"
#include "platform/secret/secret.h"
#include "platform/ui/formstorage.h"
#include "testsupport/funddata/funddatabuilder.h"
#include "testsupport/fundservice/fundservice.h"
#include "testsupport/fundservice/testcertificates.h"

#include "funddata/tests/vykfixture.h"

using namespace funddata;
namespace ts = testsupport;

namespace {

// The macro is not defined in the code but comes from the build. The path is given to the manager,
// which needs it to register the component on first use.
const QString kLibrary = QStringLiteral(VYKHTTPDL_LIBRARY);
// Files are stored on the service under this number, and the settings must name the same one or
// the list comes back without them.
const QString kClient = QStringLiteral("123456789");

// One certificate authority serves all tests. The static locals are set up once, in the order
// written: the folder, the certificates in it, then the environment variable, which needs the
// certificate file's path.
const ts::TestCertificates &authority()
{
    static ts::TempDir folder;
    static ts::TestCertificates certificates(folder.path());
    // A static initialised by a lambda, so that the variable is set exactly once, on the first
    // call.
    static const bool trusted = [] {
        qputenv("PELK_CA_FILE", certificates.caFile().toLocal8Bit());
        return true;
    }();
    (void)trusted;
    return certificates;
}

// Every test has its own service, settings, component registration and Zip and Work folders. The
// service and the settings are given matching credentials, and tests that need a mismatch change
// one side afterwards.
class DownloadWindowTest : public vyktest::VykFixture
{
protected:
    // Calling authority() here also sets the environment variable, before the service starts and
    // before any window connects.
    DownloadWindowTest() : service(ts::FundService::Transport::Https, &authority()) {}

    // The assertions matter here: when a fatal one fails in SetUp, the test body is not run, so no
    // test talks to a service that did not start.
    void SetUp() override
    {
        ASSERT_TRUE(authority().isValid());
        ASSERT_TRUE(service.start());
        // Registrations go to a file in the test's folder, so each test begins with the component
        // unregistered and the machine's own registrations are left alone.
        com::setRegistryFilePath(dir.file("registration/classes.reg"));
        // These values have to agree with Tidepost, UserName and FTPPassword written below.
        service.requireCredentials(kClient, "agent7", "s3cret pw");
        QDir().mkpath(dir.file("zip"));
        QDir().mkpath(dir.file("work"));
        config::IniFile &ini = *ctx.UserIni;
        ini.writeString("VYK", "Zip", dir.file("zip"));
        ini.writeString("VYK", "Work", dir.file("work"));
        ini.writeString("VYK", "HostName", service.host());
        ini.writeString("VYK", "HostDir", ts::FundService::kTarget);
        ini.writeString("VYK", "Tidepost", kClient);
        ini.writeString("VYK", "UserName", "agent7");
        ASSERT_TRUE(WriteStoredPassword(ini, "VYK", "FTPPassword", "s3cret pw"));
        // The same password is used by archiveBytes to encrypt the archives, so the two have to
        // change together.
        ASSERT_TRUE(WriteStoredPassword(ini, "VYK", "ZipPassword", "zip pw"));
        // The code is the first five characters of a file name, so files starting with 11122 show
        // this company and others show none.
        company("11122", "Alpha Funds");
        manager = std::make_unique<TfmVykMain>(ctx);
        manager->ComponentLibrary = kLibrary;
        ASSERT_TRUE(manager->OpenTables());
    }
    // The path is a setting of the whole process and would otherwise point into a deleted folder
    // in the next test.
    void TearDown() override { com::setRegistryFilePath({}); }

    // An archive as the service delivers it: a group of `records` account positions.
    QByteArray archiveBytes(const QString &name, int records, const QString &reqNo = "0000007",
                            const QString &member = {})
    {
        // The management code in the group is taken from the first five characters of the file
        // name, so name and content agree.
        ts::FundDataFileBuilder file;
        file.group({.typeName = ts::kAcctPosition, .reqNo = reqNo, .sysMgmtCode = name.left(5)});
        // Each record gets its own account number, padded with zeros to 20 digits: the first is
        // nineteen zeros and a 1.
        for (int i = 0; i < records; ++i)
            file.records(ts::accountPositionLines({.accountNo = QString("%1").arg(i + 1, 20, 10, QChar('0'))}));
        file.trailer();
        // Built outside the Zip folder, where the window would take the archive for one already
        // downloaded.
        QDir().mkpath(dir.file("made"));
        const QString path = ts::writeFundDataArchive(dir.file("made"), name, file.bytes(), "zip pw",
                                                      archive::Encryption::Traditional, member);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }
    // The record count decides how many rows extraction stages, and also how large the archive is.
    void offer(const QString &name, int records = 2)
    {
        service.addFile(kClient, name, archiveBytes(name, records));
    }

    // Asks for the list itself, since the window is never shown here. Any error message has
    // therefore already been recorded when this returns.
    std::unique_ptr<TfmDownloadHttp> openWindow()
    {
        auto window = std::make_unique<TfmDownloadHttp>(*manager);
        window->RequestFileList();
        return window;
    }
    // Filters hide rows and do not remove them, so hidden rows have to be skipped to get what the
    // user sees.
    static QStringList names(const TfmDownloadHttp &w, bool shownOnly = true)
    {
        QStringList out;
        for (int r = 0; r < w.FileGrid->rowCount(); ++r)
            if (!shownOnly || !w.FileGrid->isRowHidden(r))
                out << w.FileGrid->item(r, TfmDownloadHttp::NameColumn)->text();
        return out;
    }
    static QString cell(const TfmDownloadHttp &w, const QString &name, int column)
    {
        for (int r = 0; r < w.FileGrid->rowCount(); ++r)
            if (w.FileGrid->item(r, TfmDownloadHttp::NameColumn)->text() == name)
                return w.FileGrid->item(r, column)->text();
        return "<none>";
    }
    // The outer loop runs over the names, so rows are selected in the order given and not in grid
    // order. The first test depends on this to check the order of retrieval.
    static void selectOnly(TfmDownloadHttp &w, const QStringList &chosen)
    {
        w.FileGrid->clearSelection();
        for (const QString &name : chosen)
            for (int r = 0; r < w.FileGrid->rowCount(); ++r)
                if (w.FileGrid->item(r, 0)->text() == name)
                    w.FileGrid->selectionModel()->select(w.FileGrid->model()->index(r, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Lists the files asked for in the order the requests arrived, leaving out other kinds of
    // request.
    std::vector<std::string> retrievedNames()
    {
        std::vector<std::string> out;
        for (const ts::RecordedRequest &r : service.requests())
            if (r.queryValue("tx") == "RetrieveFile" && !r.queryValue("file").empty())
                out.push_back(r.queryValue("file"));
        return out;
    }

    // Declared before the manager, so it is destroyed after it and is still there while the
    // manager shuts down.
    ts::FundService service;
    std::unique_ptr<TfmVykMain> manager;
};

TEST_F(DownloadWindowTest, ListRetrieveTwoExtractAndStage)
{
    // The name carries the meaning: in 1112203.A0001.ZIP, 11122 is the company, 03 the file type
    // and A0001 the identifier under which the file is staged and logged. The third file has a
    // company code that is not in the table.
    offer("1112203.A0001.ZIP", 2);
    offer("1112209.A0002.ZIP", 3);
    offer("5556601.A0003.ZIP", 1);
    // The component is not registered yet: the window registers it on first use.
    com::ComPtr<com::IUnknown> none;
    // Proves the starting point; without it, a registration left from elsewhere could hide that
    // the window never registers anything.
    ASSERT_EQ(com::CoCreateInstance(vykhttpdl::CLSID_DownloadManager, nullptr, com::IID_IUnknown, none.putVoid()),
              com::REGDB_E_CLASSNOTREG);

    auto window = openWindow();
    EXPECT_EQ(window->windowTitle(), "Downloading");
    EXPECT_EQ(names(*window), QStringList({"1112203.A0001.ZIP", "1112209.A0002.ZIP", "5556601.A0003.ZIP"}));
    // Type names are padded with spaces to 15 characters, and the cell keeps the padding.
    EXPECT_EQ(cell(*window, "1112203.A0001.ZIP", TfmDownloadHttp::FileTypeColumn), "ACCT POSITION  ");
    EXPECT_EQ(cell(*window, "1112209.A0002.ZIP", TfmDownloadHttp::FileTypeColumn), "ACCT MASTER POS");
    EXPECT_EQ(cell(*window, "1112203.A0001.ZIP", TfmDownloadHttp::CompanyColumn), "Alpha Funds");
    EXPECT_EQ(cell(*window, "5556601.A0003.ZIP", TfmDownloadHttp::CompanyColumn), "Company Name Not Found");
    EXPECT_EQ(cell(*window, "1112203.A0001.ZIP", TfmDownloadHttp::DownloadedColumn), "No");
    // A fresh list starts with its files selected, which later tests use by clicking Retrieve
    // straight away.
    EXPECT_EQ(window->selectedNames().size(), 3);
    com::RegistryFile registry;
    ASSERT_TRUE(com::readRegistry(&registry));
    EXPECT_TRUE(registry.hasKey("VYKHTTPDL.DownloadManager"));

    // Chosen against the grid order on purpose: the requests must follow the order of selection,
    // A0002 before A0001.
    selectOnly(*window, {"1112209.A0002.ZIP", "1112203.A0001.ZIP"});
    window->RetrieveBtn->click();
    EXPECT_EQ(messages.lastText(), "Download Completed!");
    EXPECT_EQ(retrievedNames(), std::vector<std::string>({"1112209.A0002.ZIP", "1112203.A0001.ZIP"}));
    // Compared with the bytes held by the service, so a damaged or shortened copy would fail.
    EXPECT_EQ(dir.read("zip/1112203.A0001.ZIP"), service.file(kClient, "1112203.A0001.ZIP"));
    EXPECT_EQ(dir.read("zip/1112209.A0002.ZIP"), service.file(kClient, "1112209.A0002.ZIP"));
    // Held now: hidden unless all files are shown.
    EXPECT_EQ(names(*window), QStringList({"5556601.A0003.ZIP"}));
    window->ShowAllFiles->setChecked(true);
    EXPECT_EQ(cell(*window, "1112203.A0001.ZIP", TfmDownloadHttp::DownloadedColumn), "Yes");
    for (const ts::RecordedRequest &r : service.requests())
        EXPECT_TRUE(r.tls);
    EXPECT_TRUE(service.violations().empty());

    // The selection is made anew because both rows were hidden after the download.
    selectOnly(*window, {"1112203.A0001.ZIP", "1112209.A0002.ZIP"});
    window->ExtractBtn->click();
    EXPECT_EQ(messages.lastText(), "Extract Completed!");
    EXPECT_FALSE(window->Log->isVisible());
    EXPECT_EQ(count("SELECT count(*) FROM VYKTRAK"), 2);
    // Two and three rows match the record counts the archives were offered with.
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'A0001' AND FileType = 1 AND ReqNo = '0000007'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'A0002'"), 3);
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE Rec2 IS NULL"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM FTPLOG WHERE FileName IN ('A0001', 'A0002') AND Unpacked = 1 AND NumDownloads = 1"), 2);
    // The text files are gone from Work; the archives stay.
    EXPECT_TRUE(QDir(dir.file("work")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFile::exists(dir.file("zip/1112203.A0001.ZIP")));

    // Extracting again stages nothing twice and only marks the log row.
    window->ExtractBtn->click();
    // Still 2 + 3 rows, and below still one log row per file.
    EXPECT_EQ(count("SELECT count(*) FROM vykdata"), 5);
    EXPECT_EQ(count("SELECT count(*) FROM FTPLOG"), 2);

    // Back in the manager, the two files are pending.
    manager->BuildImportLogQuery();
    EXPECT_EQ(manager->qImportLog().recordCount(), 2);
}

TEST_F(DownloadWindowTest, DroppedTransferIsReportedAndTheNextRetrieveFinishesIt)
{
    // Forty records make the archive longer than the 300 bytes let through below; a shorter one
    // would arrive whole and test nothing.
    offer("1112203.A0001.ZIP", 40);
    auto window = openWindow();
    // Set only after the window has its list, so that the cut falls on the archive and not on the
    // list.
    service.cutOffNextBodyAfter(300);
    window->RetrieveBtn->click();
    ASSERT_GE(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith("The files could not all be downloaded.\r\rError "))
        << messages.lastText().toStdString();
    EXPECT_FALSE(messages.texts().contains("Download Completed!"));

    // The broken-off copy in Zip can make the file count as held and hide its row, so all files
    // are shown before selecting.
    window->ShowAllFiles->setChecked(true);
    window->FileGrid->selectAll();
    messages.clear();
    window->RetrieveBtn->click();
    EXPECT_EQ(messages.texts(), QStringList({"Download Completed!"}));
    // The finished file must equal the original, which fails if the second part is joined at the
    // wrong place.
    EXPECT_EQ(dir.read("zip/1112203.A0001.ZIP"), service.file(kClient, "1112203.A0001.ZIP"));
}

TEST_F(DownloadWindowTest, PartialLocalCopyIsResumedFromWhereItStopped)
{
    offer("1112203.A0001.ZIP", 40);
    const QByteArray whole = service.file(kClient, "1112203.A0001.ZIP");
    // The first 200 bytes stand in for a transfer that stopped there.
    dir.write("zip/1112203.A0001.ZIP", whole.left(200));
    auto window = openWindow();
    EXPECT_TRUE(names(*window).isEmpty()); // held, as far as the list can tell
    window->ShowAllFiles->setChecked(true);
    window->FileGrid->selectAll();
    window->RetrieveBtn->click();
    EXPECT_EQ(messages.lastText(), "Download Completed!");
    EXPECT_EQ(dir.read("zip/1112203.A0001.ZIP"), whole);
    // Must stay an ASSERT, because back() on an empty list is undefined.
    ASSERT_FALSE(service.requests().empty());
    // The offset equals the size of the local copy, so only the rest is asked for.
    EXPECT_EQ(service.requests().back().queryValue("offset"), "200");

    // Retrieved again once whole: asked from its end, nothing more arrives and nothing changes.
    messages.clear();
    window->FileGrid->selectAll();
    window->RetrieveBtn->click();
    EXPECT_EQ(messages.texts(), QStringList({"Download Completed!"}));
    // With nothing missing, the offset is the full length. The service has no more to send, and
    // this still counts as completed.
    EXPECT_EQ(service.requests().back().queryValue("offset"), std::to_string(whole.size()));
    EXPECT_EQ(dir.read("zip/1112203.A0001.ZIP"), whole);
}

TEST_F(DownloadWindowTest, ServiceErrorsAreShownWithTheComponentsLastError)
{
    offer("1112203.A0001.ZIP");
    // The two cases fail in different ways: one answers with status 200 and puts the error in its
    // headers, the other has only a failing status, for which the message is made up from the
    // number.
    struct Case
    {
        const char *name;
        ts::FundService::Answer answer;
        QString expected;
    };
    const Case cases[] = {
        {"service error", {200, {{"X-Error", "523"}, {"X-Error-Message", "Folder locked"}}}, "Error 523: Folder locked"},
        {"server failure", {503, {}}, "Error 503: Error 503 returned from server"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // Placed before the window is opened, because the injected answer goes to the next
        // request, which is the one for the list.
        service.injectAnswer(c.answer);
        auto window = openWindow();
        EXPECT_EQ(window->FileGrid->rowCount(), 0);
        // An ASSERT because lastKind is dereferenced below and needs a recorded message.
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.lastText(), "The list of files could not be read from the service.\r\r" + c.expected);
        EXPECT_EQ(*messages.lastKind(), ui::MsgKind::Error);
    }

    // Refused credentials are told as such.
    messages.clear();
    // The service still expects agent7, so the sign-in is refused while everything else is in
    // order.
    ctx.UserIni->writeString("VYK", "UserName", "intruder");
    auto window = openWindow();
    EXPECT_EQ(window->FileGrid->rowCount(), 0);
    EXPECT_TRUE(messages.lastText().contains("Invalid or unauthorized UserID/Password")) << messages.lastText().toStdString();
}

TEST_F(DownloadWindowTest, ArchiveMemberClimbingOutOfWorkIsRefusedAndNothingIsWritten)
{
    const QString name = "1112203.A0009.ZIP";
    // The member's path leads from Work to its parent, which is the test's own folder; that is
    // where the file is looked for below.
    service.addFile(kClient, name, archiveBytes(name, 2, "0000007", "../1112203.A0009.TXT"));
    offer("1112203.A0010.ZIP", 1);
    auto window = openWindow();
    // Both files are fetched, since a new list starts selected. The download itself does not look
    // inside the archives.
    window->RetrieveBtn->click();
    messages.clear();
    window->ShowAllFiles->setChecked(true);
    // The bad archive comes first, so a good result for the second shows that the run went on
    // after the error.
    selectOnly(*window, {name, "1112203.A0010.ZIP"});
    window->ExtractBtn->click();
    ASSERT_GE(messages.count(), 2);
    EXPECT_TRUE(messages.texts().first().startsWith("An error occured while unpacking the contents of:\r"));
    EXPECT_TRUE(messages.texts().first().contains("1112203.A0009.ZIP"));
    EXPECT_EQ(messages.lastText(), "Extract Completed!");
    EXPECT_FALSE(QFile::exists(dir.file("1112203.A0009.TXT")));
    EXPECT_TRUE(QDir(dir.file("work")).entryList(QDir::Files).isEmpty());
    // A refused archive leaves neither data nor a log entry, so it is not taken for one that was
    // imported.
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'A0009'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM FTPLOG WHERE FileName = 'A0009'"), 0);
    // The next archive was extracted all the same.
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'A0010'"), 1);
}

TEST_F(DownloadWindowTest, NamesAreMatchedWithoutRegardToLetterCase)
{
    const QString name = "1112203.A0011.zip";
    // Both the archive and the text file inside it have lower-case endings, so listing, unpacking
    // and clearing up must each accept them.
    service.addFile(kClient, name, archiveBytes(name, 2, "0000007", "1112203.A0011.txt"));
    auto window = openWindow();
    EXPECT_EQ(names(*window), QStringList({name}));
    window->RetrieveBtn->click();
    window->ShowAllFiles->setChecked(true);
    window->FileGrid->selectAll();
    messages.clear();
    window->ExtractBtn->click();
    // Compares the whole list of messages, so an error reported before the final message would
    // fail too.
    EXPECT_EQ(messages.texts(), QStringList({"Extract Completed!"}));
    EXPECT_EQ(count("SELECT count(*) FROM vykdata WHERE FileName = 'A0011'"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM FTPLOG WHERE FileName = 'A0011'"), 1);
    EXPECT_TRUE(QDir(dir.file("work")).entryList(QDir::Files).isEmpty());
}

TEST_F(DownloadWindowTest, ExtractWithoutAnImportFolderUnpacksNothing)
{
    offer("1112203.A0001.ZIP");
    // Put straight into Zip, so extraction can be tried without a download.
    dir.write("zip/1112203.A0001.ZIP", service.file(kClient, "1112203.A0001.ZIP"));
    // Covers no folder set at all and a folder that is set but does not exist; each has its own
    // message.
    for (const QString &work : {QString(), dir.file("missing")}) {
        SCOPED_TRACE(work.toStdString());
        ctx.UserIni->writeString("VYK", "Work", work);
        auto window = openWindow();
        messages.clear();
        window->ShowAllFiles->setChecked(true);
        window->FileGrid->selectAll();
        window->ExtractBtn->click();
        // First the reason, then the notice that the extraction was cancelled.
        ASSERT_EQ(messages.count(), 2);
        EXPECT_EQ(messages.texts().first(), work.isEmpty()
                                                ? "No import folder is set up: enter one under Setup, File Locations."
                                                : "The import folder " + work + " does not exist.");
        EXPECT_EQ(messages.lastText(), "Extract Cancelled!");
        EXPECT_EQ(count("SELECT count(*) FROM vykdata"), 0);
        // A relative path: with an empty Work setting the text file could have landed in the
        // current directory.
        EXPECT_FALSE(QFile::exists("1112203.A0001.TXT"));
    }
}

TEST_F(DownloadWindowTest, FileTypeChecksAndShowAllFilterTheList)
{
    // Only the names matter to the filter, so the content is a single character. They cover types
    // 18, 09, 08 and 05 and one name without digits in that place.
    for (const char *name : {"1112218.B0001.ZIP", "1112209.B0002.ZIP", "1112208.B0003.ZIP", "1112205.B0004.ZIP",
                             "11122XX.B0005.ZIP"})
        service.addFile(kClient, name, "x");
    auto window = openWindow();
    // Number 5 has no check entry and no name; a name without digits there is always shown.
    EXPECT_EQ(names(*window), QStringList({"1112218.B0001.ZIP", "1112209.B0002.ZIP", "1112208.B0003.ZIP", "11122XX.B0005.ZIP"}));
    EXPECT_EQ(cell(*window, "1112218.B0001.ZIP", TfmDownloadHttp::FileTypeColumn), "SECURITY FILE  ");
    // Takes away type 09 and nothing else; the next list lacks only B0002.
    window->FileTypeList->item(0)->setCheckState(Qt::Unchecked); // "Account Master"
    EXPECT_EQ(window->FileTypeList->item(0)->text(), "Account Master");
    EXPECT_EQ(names(*window), QStringList({"1112218.B0001.ZIP", "1112208.B0003.ZIP", "11122XX.B0005.ZIP"}));
    window->DeselectAllTypesBtn->click();
    // Even with every type unchecked, the name that has no type number stays visible, since no
    // check could bring it back.
    EXPECT_EQ(names(*window), QStringList({"11122XX.B0005.ZIP"}));
    window->SelectAllTypesBtn->click();
    // The file turns up in Zip after the list was read. Switching the option on and off makes the
    // filter run again and notice it.
    dir.write("zip/1112208.B0003.ZIP", "x");
    window->ShowAllFiles->setChecked(true);
    window->ShowAllFiles->setChecked(false);
    EXPECT_FALSE(names(*window).contains("1112208.B0003.ZIP"));
    window->ShowAllFiles->setChecked(true);
    EXPECT_TRUE(names(*window).contains("1112208.B0003.ZIP"));

    // Nothing selected: Retrieve says how to select and sends nothing.
    window->DeselectAllBtn->click();
    // Forgets the requests made for the list, so an empty record afterwards means that Retrieve
    // sent nothing.
    service.clearRecords();
    window->RetrieveBtn->click();
    EXPECT_TRUE(messages.lastText().startsWith("No files are selected!"));
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(DownloadWindowTest, AsynchronousOptionLogsEachArrivalUnderItsFileIdentifier)
{
    offer("1112203.A0001.ZIP");
    {
        // The storage needs a widget to work with; this one only serves to write the option under
        // the download window's section. It is gone before the real window reads the option.
        QWidget placeholder;
        ui::FormStorage storage(&placeholder, "HttpsDownloadWindow");
        storage.useRegistry(registry.get());
        ASSERT_TRUE(storage.writeBool("UseAsyncDownload", true));
    }
    auto window = openWindow();
    ASSERT_TRUE(window->UseAsyncDownload);
    selectOnly(*window, {"1112203.A0001.ZIP"});
    window->RetrieveBtn->click();
    EXPECT_EQ(messages.lastText(), "Download Completed!");
    // In this mode the log row can be written after the completion message, so the test waits for
    // it and does not look just once.
    ASSERT_TRUE(vyktest::waitUntil([&] { return count("SELECT count(*) FROM FTPLOG") > 0; }));
    EXPECT_EQ(count("SELECT NumDownloads FROM FTPLOG WHERE FileName = 'A0001'"), 1);
    EXPECT_TRUE(window->Log->toPlainText().contains("Finished Downloading1112203.A0001.ZIP downloaded"));
    EXPECT_EQ(dir.read("zip/1112203.A0001.ZIP"), service.file(kClient, "1112203.A0001.ZIP"));
}

TEST_F(DownloadWindowTest, PasswordStoredElsewhereIsAskedForBeforeAnythingIsSent)
{
    offer("1112203.A0001.ZIP");
    {
        // The password is saved under one key file and read under another, as happens when the
        // settings come from a different user or computer.
        secret::setKeyFile(dir.file("mine/user.key"));
        ASSERT_TRUE(WriteStoredPassword(*ctx.UserIni, "VYK", "FTPPassword", "s3cret pw"));
    }
    secret::setKeyFile(dir.file("other/user.key"));
    // No value stands for the user cancelling the question, so the window must not contact the
    // service at all.
    messages.answerNextInput(std::nullopt);
    {
        auto window = openWindow();
        EXPECT_EQ(messages.texts().value(0), "The stored Password cannot be read here: it was saved on another computer "
                                             "or by another user. Please type it again.");
        EXPECT_TRUE(service.requests().empty());
        EXPECT_EQ(window->FileGrid->rowCount(), 0);
    }
    messages.clear();
    // The stored password is still unreadable, so the question comes again. This time it is
    // answered and the list arrives.
    messages.answerNextInput(QString("s3cret pw"));
    auto window = openWindow();
    // The key file is a setting of the whole process, so it is put back for the tests that follow.
    secret::setKeyFile({});
    EXPECT_EQ(names(*window), QStringList({"1112203.A0001.ZIP"}));
}

} // namespace
