// E-mailing a report to a real SMTP server on loopback: the settings file and the password, the
// message as an independent MIME reader sees it, the protection a report with tax ids demands,
// failures the user can mend and send again, the preview and the saved copy, and the report file
// that is private while it exists and gone afterwards.

#include <cstdlib>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "platform/config/inifile.h"
#include "reportcenter/frmemail.h"
#include "reportcenter/frmmain.h"
#include "reportcenter/frmemailsettings.h"
#include "reportcenter/reportmail.h"
#include "shell/core/appcontext.h"
#include "shell/core/storedpassword.h"
#include "testsupport/fundservice/sockets.h"
#include "testsupport/fundservice/testcertificates.h"
#include "testsupport/smtppeer/smtppeer.h"
#include "testsupport/support/filemode.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"
#include "testsupport/support/screenshot.h"
#include "testsupport/support/tempdir.h"

using namespace reportcenter;
using testsupport::SmtpPeer;

namespace {

using testsupport::shoot;

// Drives the mail dialogs by their buttons against an SMTP peer, with the settings, password file
// and certificates in a temporary folder of the test's own. A sending test starts the peer first,
// because useServer writes its port to email.ini, and then writes the report file and builds the
// dialog. Results are read from the messages in msgs, the state of the dialog and the mails the
// peer took in. Where a modal dialog opens, its handler is registered beforehand, since the call
// that opens it returns only after it closes.
class ReportMail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // certificates.
        ASSERT_TRUE(certificates.isValid());
        // The 1 replaces a value already in the environment, so the tests use their own
        // certificate authority whatever the caller had set.
        setenv("PELK_CA_FILE", certificates.caFile().toLocal8Bit().constData(), 1);
        // The folder is made without an email.ini: a dialog built before useServer finds no
        // settings and asks for them.
        QDir().mkpath(programDir);
    }
    void TearDown() override { unsetenv("PELK_CA_FILE"); }

    QString iniPath() const { return EmailIniPath(programDir); }

    // email.ini for the peer; with `login` the peer's user, and its password kept for the user.
    void useServer(quint16 port, bool login = true, bool taxIdsUnprotected = false)
    {
        EmailSettings s;
        s.Address = QStringLiteral("agent@agency.test");
        s.HostName = QStringLiteral("127.0.0.1");
        s.Port = port;
        s.SendTaxIdsUnprotected = taxIdsUnprotected;
        // The user name goes to email.ini, but the password goes to the user's own file. Without a
        // login the name stays empty and no password is written.
        if (login) {
            s.UserName = QStringLiteral("agent@example.test");
            ASSERT_TRUE(WriteEmailPassword(&userIni, QStringLiteral("s3cret-w0rds")));
        }
        ASSERT_TRUE(WriteEmailSettings(iniPath(), s));
    }

    std::unique_ptr<TfrmEmail> dialog(const QStringList &attachments, bool taxIds = false)
    {
        // Building the dialog can already ask about missing settings, so a test queues its answer
        // before calling this.
        auto d = std::make_unique<TfrmEmail>(attachments, programDir, &userIni, taxIds);
        // Preview calls OpenFile; here the path is only noted in `opened`. The lambda holds the
        // fixture, so the dialog must not outlive it.
        d->OpenFile = [this](const QString &path) { opened << path; };
        return d;
    }

    // Must stay the first member: the ones below take their paths from it while they are
    // initialised, and it is destroyed after them.
    testsupport::TempDir dir;
    QString programDir = dir.file(QStringLiteral("program"));
    QString privateDir = dir.file(QStringLiteral("private"));
    config::IniFile userIni{dir.file(QStringLiteral("PELKW.INI"))};
    testsupport::TestCertificates certificates{dir.file(QStringLiteral("certs"))};
    testsupport::ScriptedMessages msgs;
    QStringList opened;
    // The run of 40000 characters makes one line far beyond the 998 that a mail line may have, so
    // the attachment has to be encoded to arrive unchanged. The CRLF line ends and the entity must
    // survive as well.
    const QByteArray report = QByteArray("<html><body><table><tr><td>Broker&#39;s Book</td></tr></table>\r\n")
                              + QByteArray(40000, 'x') + QByteArray("</body></html>\r\n");
};

} // namespace

TEST_F(ReportMail, WithoutEmailIniTheSettingsAreOfferedAndYesMakesAFileOfExactlyTheThreeKeys)
{
    // Runs second, although it is registered first: the question is answered with Yes, and only
    // then do the settings open.
    testsupport::whenModal<TfrmEmailSettings>([](TfrmEmailSettings *s) {
        EXPECT_EQ(s->windowTitle(), "Email Settings");
        EXPECT_TRUE(s->txtEmailAddress->text().isEmpty());
        EXPECT_EQ(s->txtPort->value(), 25);
        s->txtEmailAddress->setText(QStringLiteral("agent@agency.test"));
        s->txtSMTP->setText(QStringLiteral("mail.agency.test"));
        s->txtUserName->setText(QStringLiteral("agent"));
        s->cmdOK->click();
    });
    msgs.answerNext(ui::MsgButton::Yes);
    auto d = dialog({});
    ASSERT_EQ(msgs.count(), 1);
    EXPECT_EQ(msgs.lastText(), "Email Settings not found, would you like to set them now?");
    EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Warning);
    EXPECT_EQ(d->settings().HostName, "mail.agency.test");
    EXPECT_EQ(d->settings().UserName, "agent");

    const config::IniFile ini(iniPath());
    EXPECT_EQ(ini.sections(), QStringList({"Settings"}));
    // Port 25 and the permission to send tax ids unprotected are left at their defaults and
    // therefore get no key.
    EXPECT_EQ(ini.keys("Settings"), QStringList({"Address", "HostName", "UserName"}));
    EXPECT_EQ(ini.readString("Settings", "Address"), "agent@agency.test");
    // Nothing was typed as a password, so none is kept.
    EXPECT_FALSE(userIni.valueExists("Report Email", "Password"));

    // The file is there now: the next dialog asks nothing.
    auto again = dialog({});
    EXPECT_EQ(msgs.count(), 1);
}

TEST_F(ReportMail, AnsweringNoOpensTheDialogEmptyAndEveryNewDialogAsksAgain)
{
    // No leaves no trace on disk, so the second dialog finds the same state and needs an answer of
    // its own.
    msgs.answerNext(ui::MsgButton::No);
    auto first = dialog({});
    EXPECT_TRUE(first->settings().HostName.isEmpty());
    EXPECT_FALSE(QFile::exists(iniPath()));
    msgs.answerNext(ui::MsgButton::No);
    auto second = dialog({});
    EXPECT_EQ(msgs.count(), 2);
    EXPECT_TRUE(msgs.allAnswersUsed());

    // Sending then fails with a reason, and Send can be pressed again.
    first->txtEmailAddress->setText(QStringLiteral("john@client.test"));
    // The host name is empty, so the reason given is the missing setting and not a failed
    // connection.
    first->cmdSend->click();
    EXPECT_EQ(msgs.lastText(), "No SMTP server is set in the e-mail settings.");
    EXPECT_TRUE(first->cmdSend->isEnabled());
}

TEST_F(ReportMail, TheSettingsDialogKeepsPortAndPermissionOnlyWhenChosenAndThePasswordApartAndProtected)
{
    {
        TfrmEmailSettings s(iniPath(), &userIni);
        s.txtEmailAddress->setText(QStringLiteral("agent@agency.test"));
        s.txtSMTP->setText(QStringLiteral("smtp.agency.test"));
        // Not the default 25, so the port must get a key of its own this time.
        s.txtPort->setValue(465);
        s.txtUserName->setText(QStringLiteral("agent"));
        s.txtPassword->setText(QStringLiteral("pa55;word"));
        // setText does not emit textEdited as typing does, so the test emits it itself to make the
        // password count as entered.
        emit s.txtPassword->textEdited(s.txtPassword->text());
        s.chkTaxIdsUnprotected->setChecked(true);
        shoot(s, QStringLiteral("email-settings"));
        s.cmdOK->click();
        EXPECT_EQ(s.result(), QDialog::Accepted);
    }
    const EmailSettings read = ReadEmailSettings(iniPath());
    EXPECT_EQ(read.Port, 465);
    EXPECT_TRUE(read.SendTaxIdsUnprotected);
    // The raw text of the file is searched, so the password would be noticed under any key.
    EXPECT_FALSE(QString::fromUtf8(dir.read("program/email.ini")).contains("pa55"));
    // What is stored is the protected form; ReadEmailPassword turns it back into the text typed,
    // semicolon included.
    EXPECT_TRUE(IsProtectedPasswordText(userIni.readString("Report Email", "Password")));
    EXPECT_EQ(ReadEmailPassword(&userIni), "pa55;word");

    {
        TfrmEmailSettings s(iniPath(), &userIni);
        EXPECT_EQ(s.txtPort->value(), 465);
        EXPECT_TRUE(s.chkTaxIdsUnprotected->isChecked());
        EXPECT_EQ(s.txtPassword->text(), "pa55;word");
        // Back to the defaults: the keys written before must be removed from the existing file, so
        // the three basic ones remain.
        s.txtPort->setValue(25);
        s.chkTaxIdsUnprotected->setChecked(false);
        s.cmdOK->click();
    }
    EXPECT_EQ(config::IniFile(iniPath()).keys("Settings"), QStringList({"Address", "HostName", "UserName"}));
    // An untouched password field keeps the password.
    EXPECT_EQ(ReadEmailPassword(&userIni), "pa55;word");

    {
        // Closed by the close box: nothing is written.
        TfrmEmailSettings s(iniPath(), &userIni);
        s.txtSMTP->setText(QStringLiteral("other.test"));
        s.reject();
    }
    EXPECT_EQ(ReadEmailSettings(iniPath()).HostName, "smtp.agency.test");
}

TEST_F(ReportMail, TheReportCentersEmailSetupItemOpensTheSettingsOfItsProgramFolder)
{
    AppContext ctx(programDir);
    // The same file as the fixture's userIni, but opened as a separate object, which is why the
    // password is read back through ctx.UserIni below.
    ctx.UserIni = std::make_unique<config::IniFile>(dir.file(QStringLiteral("PELKW.INI")));
    ctx.UserIni->writeString(QStringLiteral("Directories"), QStringLiteral("Private"), privateDir);
    TfrmMain rc(ctx);
    ASSERT_TRUE(rc.EmailSetup1->isEnabled());
    testsupport::whenModal<TfrmEmailSettings>([](TfrmEmailSettings *s) {
        s->txtSMTP->setText(QStringLiteral("smtp.agency.test"));
        s->txtPassword->setText(QStringLiteral("pw"));
        emit s->txtPassword->textEdited(s->txtPassword->text());
        s->cmdOK->click();
    });
    // Returns only once the handler above has clicked OK, so the settings can be read straight
    // away.
    rc.EmailSetup1->trigger();
    EXPECT_EQ(ReadEmailSettings(iniPath()).HostName, "smtp.agency.test");
    EXPECT_EQ(ReadEmailPassword(ctx.UserIni.get()), "pw");
    // A modal dialog: the item stays enabled for the next use.
    EXPECT_TRUE(rc.EmailSetup1->isEnabled());
}

TEST_F(ReportMail, SettingsThatCannotBeWrittenSaySoAndTheDialogStaysOpen)
{
    // The folders in this path do not exist, so the file cannot be created.
    TfrmEmailSettings s(dir.file("missing/folder/email.ini"), &userIni);
    s.txtSMTP->setText(QStringLiteral("smtp.agency.test"));
    s.cmdOK->click();
    EXPECT_TRUE(msgs.lastText().startsWith("The e-mail settings cannot be written to ")) << msgs.lastText().toStdString();
    // Accepting would have made the result 1; 0 shows that OK did not go through.
    EXPECT_EQ(s.result(), 0);
}

TEST_F(ReportMail, TheReportArrivesByteForByteAsAnHtmlAttachmentUnderAnHtmlBodyOverTls)
{
    // With no options given the peer offers TLS and a login, and both are checked on the message
    // below.
    SmtpPeer peer(dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    useServer(peer.port());
    const QString file = dir.write("private/report.html", report);
    const QString extra = dir.write("private/notes.txt", "line one\r\nline two\r\n");

    auto d = dialog({file, extra});
    EXPECT_EQ(d->windowTitle(), "Email To");
    d->txtEmailAddress->setText(QStringLiteral("john@client.test"));
    d->txtSubject->setText(QStringLiteral("Broker's Book"));
    d->memEmail->setPlainText(QStringLiteral("Dear John,\nthe book <as promised> & more."));
    int gaugeMaximum = 0, gaugeLast = 0;
    QObject::connect(d->proGauge, &QProgressBar::valueChanged, [&](int v) {
        gaugeMaximum = std::max(gaugeMaximum, d->proGauge->maximum());
        // The gauge goes back to 0 after sending and reports that too; without this test the last
        // count would be lost.
        if (v > 0)
            gaugeLast = v;
    });
    d->cmdSend->click();

    EXPECT_EQ(msgs.lastText(), "Email Sent to john@client.test") << msgs.texts().join("|").toStdString();
    EXPECT_EQ(d->sendState->text(), "Mail Sent");
    EXPECT_TRUE(d->cmdSend->isEnabled());
    shoot(*d, QStringLiteral("email-to"));
    EXPECT_EQ(d->proGauge->value(), 0);
    // The gauge counted the bytes of the whole message up to its end.
    EXPECT_GT(gaugeMaximum, report.size());
    EXPECT_EQ(gaugeLast, gaugeMaximum);

    const auto mails = peer.messages();
    ASSERT_EQ(mails.size(), 1);
    const SmtpPeer::Message &m = mails[0];
    EXPECT_TRUE(m.overTls);
    EXPECT_EQ(m.login, peer.user());
    EXPECT_EQ(m.mailFrom, "agent@agency.test");
    EXPECT_EQ(m.recipients, QStringList({"john@client.test"}));
    EXPECT_EQ(m.header("Subject"), "Broker's Book");
    // The number is the depth of the part, and the position in this list is also the index into
    // partBytes: 3 is the HTML body, 4 the report and 5 the notes.
    EXPECT_EQ(m.tree, QStringList({"0 multipart/mixed ", "1 multipart/alternative ", "2 text/plain ", "2 text/html ",
                                   "1 text/html report.html", "1 text/plain notes.txt"}));
    // The body is typed as plain text, so the HTML part needs a tag for the line break and
    // entities for <, > and &.
    EXPECT_TRUE(m.partBytes[3].contains("Dear John,<br>")) << m.partBytes[3].toStdString();
    EXPECT_TRUE(m.partBytes[3].contains("&lt;as promised&gt; &amp; more.")) << m.partBytes[3].toStdString();
    EXPECT_EQ(m.partBytes[4], report);
    EXPECT_EQ(m.partBytes[5], "line one\r\nline two\r\n");

    // Sent again, the same file goes again.
    d->cmdSend->click();
    ASSERT_EQ(peer.messages().size(), 2);
    EXPECT_EQ(peer.messages()[1].partBytes[4], report);
}

TEST_F(ReportMail, AReportWithTaxIdsGoesOnlyProtectedUnlessTheUserAllowedOtherwise)
{
    // A peer without TLS, so that the result depends on the tax ids and on the user's permission
    // alone.
    SmtpPeer peer(dir.file("peer"), certificates, {SmtpPeer::Tls::None, false});
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    const QString file = dir.write("private/report.html", report);

    useServer(peer.port(), false);
    {
        auto d = dialog({file}, true);
        d->txtEmailAddress->setText(QStringLiteral("john@client.test"));
        d->cmdSend->click();
        EXPECT_EQ(msgs.lastText(), "The server offers no protected connection, so the message was not sent.");
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
        EXPECT_EQ(d->sendState->text(), "Not Sent");
        EXPECT_TRUE(d->cmdSend->isEnabled());
        EXPECT_TRUE(peer.messages().isEmpty());
        // Not even the MAIL command was sent: the refusal comes before the message is begun.
        EXPECT_FALSE(peer.received("MAIL"));
    }
    {
        // A report without tax ids may take the plain way.
        auto d = dialog({file}, false);
        d->txtEmailAddress->setText(QStringLiteral("john@client.test"));
        d->cmdSend->click();
        // One message in total, so the refused attempt before it delivered nothing.
        ASSERT_EQ(peer.messages().size(), 1) << msgs.texts().join("|").toStdString();
        EXPECT_FALSE(peer.messages()[0].overTls);
    }
    // The same server, but email.ini now carries the user's permission; the dialog is built after
    // the file has been rewritten.
    useServer(peer.port(), false, true);
    {
        auto d = dialog({file}, true);
        d->txtEmailAddress->setText(QStringLiteral("john@client.test"));
        d->cmdSend->click();
        ASSERT_EQ(peer.messages().size(), 2) << msgs.texts().join("|").toStdString();
        EXPECT_EQ(peer.messages()[1].partBytes.last(), report);
    }
}

TEST_F(ReportMail, FailuresNameTheirCauseAndSendCanBePressedAgain)
{
    // Listening for a moment yields a port number, and closing the socket at once leaves a port on
    // which a connection is refused.
    int nobody = 0;
    const int listening = testsupport::sockets::listenLocal(&nobody);
    ASSERT_GE(listening, 0);
    testsupport::sockets::closeSocket(listening);
    SmtpPeer peer(dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    const QString file = dir.write("private/report.html", report);

    const struct
    {
        const char *name;
        int port;
        const char *recipient;
        QString attachment;
        // A part of the message that must appear, not the whole text.
        const char *says;
    } cases[] = {
        {"nobody listens", nobody, "john@client.test", file, "Could"},
        {"two addresses in one", peer.port(), "john@client.test, mary@client.test", file, "is not valid"},
        {"report file gone", peer.port(), "john@client.test", dir.file("private/gone.html"), "cannot be read"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Writes email.ini anew for each row, since the first row uses the dead port and the
        // others use the peer's.
        useServer(quint16(c.port));
        auto d = dialog({c.attachment});
        d->txtEmailAddress->setText(QString::fromLatin1(c.recipient));
        d->cmdSend->click();
        EXPECT_EQ(msgs.lastKind(), ui::MsgKind::Error);
        EXPECT_TRUE(msgs.lastText().contains(QLatin1String(c.says))) << msgs.lastText().toStdString();
        EXPECT_EQ(d->sendState->text(), "Not Sent");
        EXPECT_TRUE(d->cmdSend->isEnabled());
        EXPECT_EQ(d->proGauge->value(), 0);
    }
    // Two of the rows had a working server, so a bad address or an unreadable file must stop the
    // mail before it is delivered.
    EXPECT_TRUE(peer.messages().isEmpty());
}

TEST_F(ReportMail, PreviewAndSaveActOnTheReportFile)
{
    // Nothing is sent here. The settings exist so that the dialog asks no question, which the
    // count of 0 messages below relies on.
    useServer(25, false);
    const QString file = dir.write("private/report.html", report);
    const QString extra = dir.write("private/notes.txt", "notes");
    auto d = dialog({file, extra});
    d->cmdPreview->click();
    // Two files are attached, but the preview opens just the first, the report.
    EXPECT_EQ(opened, QStringList({file}));

    // The target exists already, so saving has to replace its contents and not fail or append.
    const QString copy = dir.write("saved/copy.html", "old contents");
    d->AskSaveFileName = [&](QWidget *) { return copy; };
    d->cmdSave->click();
    EXPECT_EQ(dir.read("saved/copy.html"), report);
    // A cancelled file dialog does nothing.
    d->AskSaveFileName = [](QWidget *) { return QString(); };
    d->cmdSave->click();
    EXPECT_EQ(msgs.count(), 0);

    // With the report gone, saving must name the file it could not read and must not leave an
    // empty target behind.
    QFile::remove(file);
    const QString other = dir.file("saved/other.html");
    d->AskSaveFileName = [&](QWidget *) { return other; };
    d->cmdSave->click();
    EXPECT_EQ(msgs.lastText(), "Cannot open file " + file);
    EXPECT_FALSE(QFile::exists(other));
}

TEST_F(ReportMail, TheReportFileIsTheUsersAloneWhileTheDialogIsOpenAndGoneAfterwards)
{
    testsupport::UsualUmask usual;
    SmtpPeer peer(dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    useServer(peer.port());
    // A report file left readable by everyone from an earlier run.
    const QString path = dir.write("private/report.html", "old report");
    // Creating a file over an existing one keeps the old permissions, so 0644 must be narrowed to
    // 0600 explicitly.
    testsupport::setMode(path, 0644);

    ReportEmailJob job;
    job.privateDir = privateDir;
    job.programDir = programDir;
    job.userIni = &userIni;
    job.carriesTaxIds = true;
    job.options.title = QStringLiteral("Broker's Book");
    job.options.showStatus = false;
    // The stale entry has to go: afterwards the list holds exactly the path of the report.
    QStringList attachments {QStringLiteral("left over")};
    // No valid mode, so the check for 0600 fails if the handler never runs.
    int mode = -1;
    QByteArray written;
    // Permissions and contents are taken inside the handler because the file exists only while the
    // dialog is open.
    testsupport::whenModal<TfrmEmail>([&](TfrmEmail *d) {
        mode = testsupport::modeOf(path);
        written = dir.read("private/report.html");
        d->txtEmailAddress->setText(QStringLiteral("compliance@agency.test"));
        d->cmdSend->click();
        // Closing ends the modal dialog and lets EmailReport return; without it the test would
        // wait here.
        d->cmdClose->click();
    });
    ASSERT_TRUE(EmailReport(nullptr, job, attachments, [](report::Report &r) {
        r.setFont(QStringLiteral("Arial"), 10);
        r.printLeft(QStringLiteral("Trade of <ACME> & Sons"), 0.5);
        r.newLine();
    }));
    // The path is still reported to the caller although the file itself has been deleted by now.
    EXPECT_EQ(attachments, QStringList({path}));
    EXPECT_EQ(mode, 0600);
    EXPECT_TRUE(written.contains("Trade of &lt;ACME&gt; &amp; Sons")) << written.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(peer.messages().size(), 1) << msgs.texts().join("|").toStdString();
    // The mail carries the same bytes that lay on disk while the dialog was open.
    EXPECT_EQ(peer.messages()[0].partBytes.last(), written);
    EXPECT_EQ(msgs.lastText(), "Email Sent to compliance@agency.test");
}

TEST_F(ReportMail, AReportThatCannotBeWrittenOpensNoDialog)
{
    ReportEmailJob job;
    // The private folder is the path of an ordinary file, so no report can be created inside it.
    job.privateDir = dir.write("a file", "not a folder");
    job.programDir = programDir;
    job.options.showStatus = false;
    QStringList attachments;
    EXPECT_FALSE(EmailReport(nullptr, job, attachments, [](report::Report &) {}));
    EXPECT_TRUE(msgs.lastText().startsWith("The report cannot be written to ")) << msgs.lastText().toStdString();
    // On failure the list stays empty, so the caller gets no path to a file that was never
    // written.
    EXPECT_TRUE(attachments.isEmpty());
}
