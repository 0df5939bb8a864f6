// Files stored on a real FTP server on loopback, over explicit TLS with the server verified.

#include <cstdlib>

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include "platform/net/ftp.h"
#include "testsupport/fundservice/testcertificates.h"
#include "testsupport/ftppeer/ftppeer.h"
#include "testsupport/support/tempdir.h"

namespace {

// Lays out one temporary directory per test: home/ is what the server serves, out/ holds the file
// to send. The fixture has the same name as the job type, so the latter must always be written
// net::FtpUpload here.
class FtpUpload : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(certificates.isValid());
        // Only this remote folder is created; the missing-folder case relies on htdocs/elsewhere/
        // not being there.
        QDir().mkpath(dir.file("home/htdocs/remote"));
        setenv("PELK_CA_FILE", certificates.caFile().toLocal8Bit().constData(), 1);
        // 300000 filler bytes and a distinct tail make 300003, so a file that lost its end differs
        // both in size and in content.
        local = dir.write("out/Doe-John.zip", QByteArray(300000, 'z') + "end");
    }
    void TearDown() override { unsetenv("PELK_CA_FILE"); }

    // Describes an upload that should succeed; a failure test then changes a field or the server's
    // certificate. The tests call it once the peer has started.
    net::FtpUpload job(const testsupport::FtpPeer &peer) const
    {
        net::FtpUpload j;
        j.host = "127.0.0.1";
        j.port = peer.port();
        j.user = peer.user().toStdString();
        j.password = peer.password().toStdString();
        j.folder = "htdocs/remote/";
        j.remoteName = "Doe-John.zip";
        j.localFile = local.toStdString();
        return j;
    }

    testsupport::TempDir dir;
    // Must stay below dir: members are built in declaration order, and this initialiser calls
    // dir.file().
    testsupport::TestCertificates certificates{dir.file("certs")};
    QString local;
};

// Passive mode only: libcurl 7.87 and 7.88 fail the TLS handshake of an active data connection.
TEST_F(FtpUpload, FileArrivesWholeOverTlsAndThePasswordIsNeverShown)
{
    {
        testsupport::FtpPeer peer(dir.file("home"), certificates);
        ASSERT_TRUE(peer.start()) << peer.error().toStdString();
        // A copy already there would let the checks on the stored file pass without any upload.
        QFile::remove(dir.file("home/htdocs/remote/Doe-John.zip"));
        std::string conversation;
        std::int64_t lastCount = 0;
        net::FtpUploader client;
        client.setDisplay([&](const std::string &line) { conversation += line + "\n"; });
        // Overwrites rather than adds, since each call brings the running total; after upload() it
        // must equal the file's full size.
        client.setProgress([&](std::int64_t sent) {
            lastCount = sent;
            return true;
        });
        const net::FtpResult result = client.upload(job(peer));
        EXPECT_TRUE(result.ok) << result.message << "\n" << conversation;
        EXPECT_EQ(result.statusCode, 226);
        EXPECT_NE(result.lastResponse.find("226"), std::string::npos);
        // The reply code alone does not prove that the bytes are on disk, so the stored file is
        // read back and compared with the source.
        const QByteArray stored = dir.read("home/htdocs/remote/Doe-John.zip");
        EXPECT_EQ(stored.size(), 300003);
        EXPECT_TRUE(stored == dir.read("out/Doe-John.zip"));
        EXPECT_EQ(lastCount, 300003);
        // A TLS 1.3 data connection lost the file's tail now and then while the server still said 226.
        EXPECT_NE(conversation.find("SSL connection using TLSv1.2"), std::string::npos) << conversation;
        EXPECT_EQ(conversation.find("SSL connection using TLSv1.3"), std::string::npos);
        EXPECT_NE(conversation.find("AUTH TLS"), std::string::npos);
        EXPECT_NE(conversation.find("PASS ****"), std::string::npos);
        EXPECT_EQ(conversation.find(peer.password().toStdString()), std::string::npos);
    }
}

TEST_F(FtpUpload, FailuresStoreNothingAndSaySo)
{
    // A null password keeps the correct one from job(). A status of 0 marks the case that must end
    // before any login: there the conversation is searched for PASS instead of comparing a reply
    // code.
    struct Case
    {
        const char *name;
        bool untrusted;
        const char *password;
        const char *folder;
        long status;
    };
    // 530 is the server's reply to a refused login and 550 its reply to a folder it cannot enter.
    // The unverified server must be dropped during the TLS handshake, so no such reply is
    // expected.
    const Case cases[] = {
        {"wrong password", false, "guess", "htdocs/remote/", 530},
        {"missing folder", false, nullptr, "htdocs/elsewhere/", 550},
        {"server not verified", true, nullptr, "htdocs/remote/", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::FtpPeer peer(dir.file("home"), certificates, c.untrusted ? certificates.untrustedServer() : certificates.localServer());
        ASSERT_TRUE(peer.start()) << peer.error().toStdString();
        net::FtpUpload j = job(peer);
        if (c.password)
            j.password = c.password;
        j.folder = c.folder;
        std::string conversation;
        net::FtpUploader client;
        client.setDisplay([&](const std::string &line) { conversation += line + "\n"; });
        const net::FtpResult result = client.upload(j);
        EXPECT_FALSE(result.ok);
        EXPECT_NE(result.clientError, 0);
        EXPECT_FALSE(result.message.empty());
        if (c.status)
            EXPECT_EQ(result.statusCode, c.status) << conversation;
        else
            EXPECT_EQ(conversation.find("PASS"), std::string::npos) << "credentials sent to an unverified server";
        // The three cases share one home folder, and nothing clears it between them, so a file
        // stored by an earlier case would also fail the later ones.
        EXPECT_FALSE(QFile::exists(dir.file("home/htdocs/remote/Doe-John.zip")));
    }
}

// An empty url means the job must be refused. Each refused row would change the target once pasted
// into a URL: ".." climbs out of the folder, a slash in the host starts a path, a colon in it sets
// a second port, and an empty name leaves only the folder.
TEST(FtpUploadUrl, NamesThatCouldSendTheFileElsewhereAreRefused)
{
    struct Case
    {
        const char *host;
        const char *folder;
        const char *name;
        const char *url;
    };
    // The blank in "a b.zip" must come out as %20. No port is set by the test, so the :21 in the
    // results is what an untouched job yields.
    const Case cases[] = {
        {"files.example.net", "htdocs/remote/", "a b.zip", "ftp://files.example.net:21/htdocs/remote/a%20b.zip"},
        {"files.example.net", "", "x.zip", "ftp://files.example.net:21/x.zip"},
        {"files.example.net", "remote/../..", "x.zip", ""},
        {"files.example.net/other", "remote/", "x.zip", ""},
        {"host:2121", "remote/", "x.zip", ""},
        {"files.example.net", "remote/", "../x.zip", ""},
        {"files.example.net", "remote/", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.folder + " " + c.name);
        net::FtpUpload j;
        j.host = c.host;
        j.folder = c.folder;
        j.remoteName = c.name;
        EXPECT_EQ(net::ftpUploadUrl(j), c.url);
    }
}

} // namespace
