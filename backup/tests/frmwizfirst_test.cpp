// The zip-and-upload wizard as a user walks it, sending to a real FTP server on loopback over
// explicit TLS.

#include <cstdlib>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>
#include <zip.h>

#include "backup/frmwizfirst.h"
#include "platform/config/inifile.h"
#include "shell/core/storedpassword.h"
#include "testsupport/fundservice/testcertificates.h"
#include "testsupport/ftppeer/ftppeer.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/tempdir.h"

namespace {

using backup::TfrmWizFirst;

// Entry name -> content of a password-protected archive, as libzip reads it.
QMap<QString, QByteArray> readZip(const QString &file, const QByteArray &password)
{
    // Stays empty if the archive cannot be opened, so the callers' comparisons of names and
    // contents fail instead of crashing.
    QMap<QString, QByteArray> entries;
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(file).constData(), ZIP_RDONLY, &error);
    if (!z)
        return entries;
    zip_set_default_password(z, password.constData());
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(z, zip_uint64_t(i), 0, &st);
        // Sized from the entry's uncompressed length, which is what zip_fread delivers.
        QByteArray data(qsizetype(st.size), '\0');
        if (zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0)) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        } else {
            // An entry that cannot be opened, as with a wrong password, keeps its name and gets
            // this marker. A test can then tell it from an entry that is absent.
            data = "<unreadable>";
        }
        entries.insert(QString::fromUtf8(st.name), data);
    }
    // Closes the archive without writing anything back to it.
    zip_discard(z);
    return entries;
}

// Sets up one temporary folder holding the program, the user's settings, the files to send, the
// folder for archives and the server's home. The wizard is given only the program folder:
// STARTUP.INI there leads it to the user's PELKW.INI, which names the archive folder and the
// upload server.
class UploadWizardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(certificates.isValid());
        // Points to the authority behind the test server's certificate. The environment belongs to
        // the whole process, so TearDown removes the variable again for the tests that follow.
        setenv("PELK_CA_FILE", certificates.caFile().toLocal8Bit().constData(), 1);
        QDir().mkpath(dir.file("home/htdocs/remote"));
        QDir().mkpath(dir.file("backups"));
        dir.write("send/client.abs", "client rows");
        dir.write("send/notes.txt", "notes");
        dir.write("send/other.txt", "not chosen");
        dir.write("prog/STARTUP.INI", ("[Directories]\r\nUser=" + dir.file("user") + "\r\n").toUtf8());
        dir.write("user/PELKW.INI", ("[Directories]\r\nDataBackup=" + dir.file("backups") + "\r\n[Upload]\r\nUploadServerHost=Files.Quorvin.Example\r\n").toUtf8());
        // Opened only after PELKW.INI has been written, because writing the file afterwards would
        // wipe out the stored archive password.
        config::IniFile ini(dir.file("user/PELKW.INI"));
        ASSERT_TRUE(WriteStoredPassword(ini, "Upload", "UploadArchivePassword", "zipword"));
    }
    void TearDown() override { unsetenv("PELK_CA_FILE"); }

    std::unique_ptr<TfrmWizFirst> wizard() { return std::make_unique<TfrmWizFirst>(dir.file("prog")); }

    // Walks the pages to Send for the two chosen files, to `peer` as a server of the user's own.
    void fillAndSend(TfrmWizFirst &w, const testsupport::FtpPeer &peer, const QString &password)
    {
        // The list has to be filled before any file can be ticked. Two of the three files are
        // chosen, and other.txt is left out so that tests can see it stay behind.
        w.UpdateListBox(dir.file("send"));
        w.DirEdit->setText(dir.file("send"));
        for (int i = 0; i < w.lstFiles->count(); ++i)
            if (w.lstFiles->item(i)->text() != "other.txt")
                w.lstFiles->item(i)->setCheckState(Qt::Checked);
        w.cmdSend->click();
        ASSERT_EQ(w.PageControl->currentIndex(), 1);
        w.EditZipFilename->setText("Doe-John.zip");
        // Differs from the host in PELKW.INI, so the wizard uses the account typed below and not
        // the stored one.
        w.EditFtpServer->setText("127.0.0.1");
        w.txtFolderName->setText("htdocs/remote/");
        w.EditUserName->setText(peer.user());
        w.EditPassword->setText(password);
        w.EditPort->setText(QString::number(peer.port()));
        w.cmdSend->click();
        ASSERT_EQ(w.cmdSend->text(), "&Send");
        // The first press led to the settings page and the second to the Send page; this third one
        // sends. It returns when the attempt is over, so callers read the outcome straight
        // afterwards.
        w.cmdSend->click();
    }

    testsupport::TempDir dir;
    // Built from dir, so dir has to stay declared above it: members are initialised in the order
    // of their declaration.
    testsupport::TestCertificates certificates{dir.file("certs")};
    testsupport::ScriptedMessages msgs;
};

TEST_F(UploadWizardTest, MakersServerUsesTheStoredAccountAndOthersTheEdits)
{
    auto w = wizard();
    w->EditFtpServer->clear();
    w->PageControl->setCurrentIndex(1);
    EXPECT_EQ(w->EditFtpServer->text(), "Files.Quorvin.Example") << "an empty server field takes the maker's server";
    // Neither spelling matches the capitals of the configured Files.Quorvin.Example, so the
    // comparison must ignore case.
    for (const char *name : {"files.quorvin.example", "FILES.QUORVIN.EXAMPLE"}) {
        SCOPED_TRACE(name);
        // Set before the server name, because the change of server rewrites it: "htdocs/remote/"
        // must become "remote/".
        w->txtFolderName->setText("htdocs/remote/");
        w->EditFtpServer->setText(name);
        EXPECT_FALSE(w->EditUserName->isEnabled());
        EXPECT_FALSE(w->EditPassword->isEnabled());
        EXPECT_FALSE(w->txtFolderName->isEnabled());
        EXPECT_EQ(w->txtFolderName->text(), "remote/");
    }
    w->EditFtpServer->setText("ftp.agency.example");
    EXPECT_TRUE(w->EditUserName->isEnabled());
    EXPECT_TRUE(w->EditPassword->isEnabled());
    EXPECT_TRUE(w->txtFolderName->isEnabled());
}

TEST_F(UploadWizardTest, SentArchiveArrivesProtectedAndTheLocalCopyIsRemoved)
{
    testsupport::FtpPeer peer(dir.file("home"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    auto w = wizard();
    fillAndSend(*w, peer, peer.password());
    const QString memo = w->Memo1->toPlainText();
    ASSERT_EQ(w->PanelStatus->text(), "Data Transmission Successful") << memo.toStdString();
    EXPECT_EQ(w->cmdCancel->text(), "Done!");
    EXPECT_TRUE(w->cmdSend->isEnabled());
    // A successful send removes the local archive; the failed and the cancelled send below both
    // keep it.
    EXPECT_FALSE(QFile::exists(dir.file("backups/Doe-John.zip")));
    EXPECT_TRUE(memo.startsWith("Creating Encrypted Archive File:Doe-John.zip\n"));
    EXPECT_TRUE(memo.contains("No error"));
    // 226 is the FTP reply that closes a completed transfer.
    EXPECT_TRUE(memo.contains("LastResponse was : '226"));
    EXPECT_FALSE(memo.contains(peer.password())) << "the password reached the conversation";
    EXPECT_FALSE(memo.contains("PASS"));

    const QString arrived = dir.file("home/htdocs/remote/Doe-John.zip");
    // Reading with another password must yield the marker, which shows that the archive that
    // arrived is encrypted.
    EXPECT_EQ(readZip(arrived, "wrong").value("client.abs"), QByteArray("<unreadable>"));
    const auto entries = readZip(arrived, "zipword");
    // QMap sorts its keys, so this comparison does not depend on the order inside the archive.
    EXPECT_EQ(entries.keys(), QStringList({"client.abs", "notes.txt"}));
    EXPECT_EQ(entries.value("client.abs"), QByteArray("client rows"));

    w->cmdCancel->click();   // "Done!" closes the wizard
    EXPECT_FALSE(w->isVisible());
    // Even after a success the result is Rejected, because "Done!" is the cancel button under
    // another text.
    EXPECT_EQ(w->result(), QDialog::Rejected);
}

TEST_F(UploadWizardTest, FailedUploadKeepsTheArchiveAndNeverSaysNoError)
{
    testsupport::FtpPeer peer(dir.file("home"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    auto w = wizard();
    // Shown explicitly, so that the visibility checks below can tell an open wizard from a closed
    // one.
    w->show();
    fillAndSend(*w, peer, "not the password");
    const QString memo = w->Memo1->toPlainText();
    EXPECT_EQ(w->PanelStatus->text(), "Data Transmission Failed");
    EXPECT_FALSE(memo.contains("No error")) << memo.toStdString();
    // 530 is the FTP reply for a login that was refused.
    EXPECT_TRUE(memo.contains("StatusCode = 530"));
    EXPECT_TRUE(QFile::exists(dir.file("backups/Doe-John.zip")));
    EXPECT_FALSE(QFile::exists(dir.file("home/htdocs/remote/Doe-John.zip")));
    // After a failure Send stays closed. The first press of Cancel only clears the attempt, and
    // the second closes the wizard.
    EXPECT_FALSE(w->cmdSend->isEnabled());
    w->cmdCancel->click();   // clears the send
    EXPECT_TRUE(w->isVisible());
    w->cmdCancel->click();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(UploadWizardTest, CancelDuringTheZipStepBuildsTheArchiveAndSendsNothing)
{
    testsupport::FtpPeer peer(dir.file("home"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    auto w = wizard();
    w->show();
    // Queued beforehand because fillAndSend does not return until the attempt is over. The click
    // runs when the wizard next handles events, which must happen before the upload begins.
    QTimer::singleShot(0, w.get(), [&w] { w->cmdCancel->click(); });
    fillAndSend(*w, peer, peer.password());
    EXPECT_TRUE(w->CancelRequested);
    EXPECT_TRUE(QFile::exists(dir.file("backups/Doe-John.zip")));
    EXPECT_FALSE(QFile::exists(dir.file("home/htdocs/remote/Doe-John.zip")));
    EXPECT_TRUE(w->isVisible());
    w->cmdCancel->click();
    EXPECT_FALSE(w->isVisible());
}

TEST_F(UploadWizardTest, FileNameWithAFolderIsRefusedBeforeAnythingIsWritten)
{
    auto w = wizard();
    // Goes straight to the Send page, so that the press below meets the bad name without the
    // earlier pages having seen it.
    w->PageControl->setCurrentIndex(2);
    w->EditZipFilename->setText("../../outside.zip");
    w->cmdSend->click();
    EXPECT_EQ(msgs.lastText(), "The compressed file name must be a file name without a folder.");
    // The user is taken back to the page where the name is typed, and SendBusy is false so that
    // another attempt can follow.
    EXPECT_EQ(w->PageControl->currentIndex(), 1);
    EXPECT_FALSE(w->SendBusy);
}

} // namespace
