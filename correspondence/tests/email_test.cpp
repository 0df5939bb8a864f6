// The e-mail composer against a real SMTP server on loopback, driven as a user drives it; the
// sent mail kept as notes of the persons it went to.

#include <cstdlib>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>

#include <gtest/gtest.h>

#include "clients/noteseditorframe.h"
#include "correspondence/emailnotes.h"
#include "correspondence/fmemail2cnote.h"
#include "correspondence/fmemailsendprogress.h"
#include "correspondence/fmselectemail.h"
#include "correspondence/tests/correspondencetesting.h"
#include "platform/db/query.h"
#include "platform/wp/editor.h"
#include "shell/core/storedpassword.h"
#include "testsupport/fundservice/testcertificates.h"
#include "testsupport/smtppeer/smtppeer.h"
#include "testsupport/support/modal.h"
#include "testsupport/support/scriptedmessages.h"

namespace {

using testsupport::SmtpPeer;

// The note copy's paragraphs as plain text.
QStringList paragraphs(const TfmEmail2Cnote &composer)
{
    // QTextDocument separates its blocks with a line feed in plain text, so the list has one entry
    // per paragraph. An empty last paragraph shows up as a trailing empty string, which the
    // expected lists have to include.
    return composer.wpPrint->document()->toPlainText().split(QLatin1Char('\n'));
}

// Fixture with a workstation, scripted message boxes and test certificates. SetUp writes the
// sender settings that do not depend on a server; useAccount adds port, user and password once a
// test has its peer.
class Email : public ::testing::Test
{
public:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs its TLS
        // conversation without certificates.
        ASSERT_TRUE(certificates.isValid());
        // The variable belongs to the whole process, not to this fixture. TearDown removes it so
        // that tests running later in the same binary do not inherit a path into this test's
        // directory.
        setenv("PELK_CA_FILE", certificates.caFile().toLocal8Bit().constData(), 1);
        ini().writeString("EmailSetup", "HostName", "127.0.0.1");
        ini().writeString("EmailSetup", "Email", "agent@agency.test");
        ini().writeString("EmailSetup", "NameToUse", "Pat Moore");
    }
    void TearDown() override { unsetenv("PELK_CA_FILE"); }

    config::IniFile &ini() { return *w.ctx.UserIni; }

    // The port is read from the peer, so a test starts the peer first and calls this afterwards.
    // With login false the user name is stored empty while the password is still stored. A failed
    // assertion leaves only this helper; the calling test goes on, with the failure recorded.
    void useAccount(const SmtpPeer &peer, bool login = true)
    {
        ini().writeString("EmailSetup", "SMTPPort", QString::number(peer.port()));
        ASSERT_TRUE(WriteStoredPassword(ini(), "EmailSetup", "UserID", login ? peer.user() : QString()));
        ASSERT_TRUE(WriteStoredPassword(ini(), "EmailSetup", "HostAuth", peer.password()));
    }

    // A composer as its opener leaves it; loopback under load gets more than a second to answer.
    std::unique_ptr<TfmEmail2Cnote> composer()
    {
        auto c = std::make_unique<TfmEmail2Cnote>(w.ctx);
        c->ConnectTimeoutMs = 15000;
        return c;
    }

    // Inserts through a copy of the memo's cursor, which still edits the memo's document. The two
    // pieces go in separately because only the second has a bold format, giving the HTML part
    // something the plain part cannot show.
    static void typeBody(TfmEmail2Cnote &c, const QString &plain, const QString &bold)
    {
        QTextCursor cursor = c.wpMemo->textCursor();
        cursor.insertText(plain);
        QTextCharFormat strong;
        strong.setFontWeight(QFont::Bold);
        cursor.insertText(bold, strong);
    }

    // Members are built in the order they stand here, and the certificates take their directory
    // from w, so w has to come first. Destruction runs the other way round, and w goes last.
    corrtest::Workstation w;
    testsupport::ScriptedMessages msgs;
    testsupport::TestCertificates certificates{w.dir.file("certs")};
};

TEST_F(Email, AMailWithAttachmentsAndSignatureArrivesAsTypedAndItsNoteCopyListsEveryPart)
{
    SmtpPeer peer(w.dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    useAccount(peer);
    // The signature ends with a line break. That break is why the text part below ends in CRLF and
    // the note copy ends with an empty paragraph.
    ini().writeString("EmailSetup", "SignatureFile", w.dir.write("sig.TXT", "Pat Moore\r\nAgency Desk\r\n"));
    QByteArray pdf("%PDF-1.4\n");
    // The values run from 0 to 250 over and over, so the attachment holds zero bytes, lone
    // carriage returns and lone line feeds. Any text conversion on the way would change them and
    // fail the byte comparison below.
    for (int i = 0; i < 5000; ++i)
        pdf += char(i % 251);
    const QString statement = w.dir.write("docs/statement.pdf", pdf);
    // A line holding a single dot ends the message data in SMTP. The letter has one in the middle,
    // so it arrives whole only if the sender escapes or encodes it; otherwise the mail would stop
    // before "end".
    const QString letter = w.dir.write("docs/letter.txt", "Dear John\r\n.\r\nend\r\n");

    auto c = composer();
    EXPECT_EQ(c->windowTitle(), "Send E-Mail");
    EXPECT_EQ(c->EditFrom->text(), "agent@agency.test");
    // The composer is never shown here, so isVisible() would be false for every widget in it.
    // isVisibleTo() asks whether the box would appear if the composer did.
    EXPECT_FALSE(c->SaveToNotesCheckBox->isVisibleTo(c.get()));
    // The empty lines between and after the addresses must not become recipients.
    c->EditTo->setPlainText("john@client.test\n\nmary@client.test\n");
    c->EditCc->setPlainText("office@client.test");
    c->EditBcc->setPlainText("archive@agency.test");
    c->EditSubject->setText("Renewal");
    // Stands in for the file dialog, which would otherwise wait for a user. The paths are captured
    // by reference, which holds because both strings are declared before the composer and outlive
    // it.
    c->ChooseAttachments = [&] { return QStringList{statement, letter}; };
    c->AttachBtn->click();
    EXPECT_EQ(c->AttachCountBtn->text(), "2");
    c->EditAttach->appendPlainText(QString()); // a blank line is passed over
    typeBody(*c, "Your renewal is ", "due");
    c->SendBtn->click();

    EXPECT_EQ(c->SendResult, TfmEmail2Cnote::Sent) << msgs.texts().join("|").toStdString();
    EXPECT_EQ(c->result(), QDialog::Accepted);
    const auto mails = peer.messages();
    // Fatal, because the next line takes the first mail and an empty list has none.
    ASSERT_EQ(mails.size(), 1);
    const SmtpPeer::Message &m = mails[0];
    EXPECT_TRUE(m.overTls);
    EXPECT_EQ(m.login, peer.user());
    // These are the addresses the peer was given for delivery, in the order To, Cc, Bcc. The Bcc
    // address has to be among them for its copy to arrive.
    EXPECT_EQ(m.recipients,
              QStringList({"john@client.test", "mary@client.test", "office@client.test", "archive@agency.test"}));
    EXPECT_EQ(m.header("From"), "Pat Moore <agent@agency.test>");
    EXPECT_EQ(m.header("To"), "john@client.test, mary@client.test");
    EXPECT_EQ(m.header("Cc"), "office@client.test");
    EXPECT_EQ(m.header("Subject"), "Renewal");
    // Each entry is the nesting depth, the content type and the file name, so a part without a
    // name ends in a blank. The positions match partBytes: 2 is the plain text, 3 the HTML, 4 the
    // PDF and 5 the letter.
    EXPECT_EQ(m.tree, QStringList({"0 multipart/mixed ", "1 multipart/alternative ", "2 text/plain ", "2 text/html ",
                                   "1 application/pdf statement.pdf", "1 text/plain letter.txt"}));
    EXPECT_EQ(m.partBytes[2].toStdString(), "Your renewal is due\r\nPat Moore\r\nAgency Desk\r\n");
    // Bold may be written as a style or as a tag, and either one proves that the formatting
    // survived.
    EXPECT_TRUE(m.partBytes[3].contains("font-weight:700") || m.partBytes[3].contains("<b>")) << m.partBytes[3].toStdString();
    EXPECT_TRUE(m.partBytes[3].contains("Agency Desk"));
    EXPECT_EQ(m.partBytes[4], pdf);
    EXPECT_EQ(m.partBytes[5], "Dear John\r\n.\r\nend\r\n");
    // The body as typed keeps no signature; the mail had it.
    EXPECT_EQ(c->wpMemo->toPlainText(), "Your renewal is due");

    // Several addresses stand on lines of their own under their heading, followed by an empty
    // line. Attachments are listed with their full paths, and the message text includes the
    // signature although the memo does not.
    EXPECT_EQ(paragraphs(*c), QStringList({"From:agent@agency.test", "", "To:", "john@client.test", "mary@client.test", "",
                                           "Cc:", "office@client.test", "", "Bcc:", "archive@agency.test", "",
                                           "Attachments:", statement, letter, "", "Subject: Renewal", "", "Message:", "",
                                           "Your renewal is due", "Pat Moore", "Agency Desk", ""}));
    const wp::PageSetup page = c->wpPrint->pageSetup();
    EXPECT_EQ(page.leftMargin, 720);
    EXPECT_EQ(page.topMargin, 720);
    EXPECT_EQ(page.rightMargin, 720);
    EXPECT_EQ(page.bottomMargin, 720);
    // What the user saw of the conversation: the steps, STARTTLS, and never the password.
    ASSERT_NE(c->SendProgress, nullptr);
    const QStringList log = c->SendProgress->Lines();
    EXPECT_EQ(log.first(), "Creating Email Compatible Document");
    EXPECT_TRUE(log.contains("Loading Signature File"));
    EXPECT_TRUE(log.contains("Connecting to SMTP server..."));
    EXPECT_TRUE(log.contains("> STARTTLS"));
    EXPECT_EQ(log.last(), "E-Mail Sent...");
    EXPECT_FALSE(log.join("\n").contains(peer.password()));
}

// The counterpart of the mail above: the same typed formatting with plain text ticked, and a
// single address, which changes how the note copy lays out its To line.
TEST_F(Email, PlainTextIsOnePartAndOneRecipientIsOneToLine)
{
    SmtpPeer peer(w.dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    useAccount(peer);
    auto c = composer();
    c->EditTo->setPlainText("john@client.test");
    c->EditSubject->setText("Hello");
    c->PlainTextCheckBox->setChecked(true);
    typeBody(*c, "Plain ", "words");
    c->SendBtn->click();
    ASSERT_EQ(c->SendResult, TfmEmail2Cnote::Sent) << msgs.texts().join("|").toStdString();
    const auto mails = peer.messages();
    ASSERT_EQ(mails.size(), 1);
    // Depth 0 and nothing below it: no multipart wrapper and no HTML alternative, although part of
    // the body was typed in bold.
    EXPECT_EQ(mails[0].tree, QStringList({"0 text/plain "}));
    EXPECT_EQ(mails[0].header("To"), "john@client.test");
    // Only the first four paragraphs are compared, enough to show the one address on the same line
    // as "To:" and the empty line after it.
    EXPECT_EQ(paragraphs(*c).mid(0, 4), QStringList({"From:agent@agency.test", "", "To: john@client.test", ""}));
}

TEST_F(Email, WithoutAUserNameNoLoginIsTriedEvenWithAStoredPassword)
{
    SmtpPeer peer(w.dir.file("peer"), certificates, {SmtpPeer::Tls::None, true});
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    // Leaves a real password beside an empty user name, so the password alone must not set off a
    // login.
    useAccount(peer, false);
    auto c = composer();
    c->EditTo->setPlainText("john@client.test");
    c->SendBtn->click();
    ASSERT_EQ(c->SendResult, TfmEmail2Cnote::Sent) << msgs.texts().join("|").toStdString();
    EXPECT_FALSE(peer.received("AUTH"));
    ASSERT_EQ(peer.messages().size(), 1);
    EXPECT_TRUE(peer.messages()[0].login.isEmpty());
}

// Runs one composer per case through a send that must fail, then checks three things: the dialog
// is still open and usable, its fields are untouched, and a single message names the cause.
TEST_F(Email, AFailedSendKeepsTheMailAsTypedAndSaysWhy)
{
    struct Case
    {
        const char *name;
        // Runs after the composer has been built and filled. The settings it writes count only
        // because the composer reads port and signature when sending, not when it is constructed.
        std::function<void(Email &, TfmEmail2Cnote &)> arrange;
        // A fragment the message must contain: the offending value or file name where there is
        // one.
        const char *says;
    };
    const Case cases[] = {
        {"nobody listening", [](Email &t, TfmEmail2Cnote &) { t.ini().writeString("EmailSetup", "SMTPPort", "1"); },
         "connect"},
        {"port not a number", [](Email &t, TfmEmail2Cnote &) { t.ini().writeString("EmailSetup", "SMTPPort", "587 (TLS)"); },
         "587 (TLS)"},
        {"signature missing",
         [](Email &t, TfmEmail2Cnote &) { t.ini().writeString("EmailSetup", "SignatureFile", t.w.dir.file("none.rtf")); },
         "none.rtf"},
        {"attachment missing",
         [](Email &t, TfmEmail2Cnote &c) { c.EditAttach->setPlainText(t.w.dir.file("gone.pdf")); }, "gone.pdf"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The settings outlive each case, so both are put back first. Without this the missing
        // signature of the third case would also be reported in the fourth. Port 1 stays in force
        // for the two file cases, yet they must name the file, which shows that signature and
        // attachments are read before any connection is tried.
        ini().writeString("EmailSetup", "SMTPPort", "1");
        ini().writeString("EmailSetup", "SignatureFile", "");
        auto c = composer();
        c->EditTo->setPlainText("john@client.test");
        c->EditSubject->setText("Kept");
        typeBody(*c, "Body ", "kept");
        k.arrange(*this, *c);
        // Drops the messages of earlier cases so that the count of one below covers this send
        // alone.
        msgs.clear();
        c->SendBtn->click();
        EXPECT_EQ(c->SendResult, TfmEmail2Cnote::SendFailed);
        EXPECT_NE(c->result(), QDialog::Accepted);
        EXPECT_TRUE(c->SendBtn->isEnabled());
        EXPECT_TRUE(c->CancelBtn->isEnabled());
        EXPECT_EQ(c->wpMemo->toPlainText(), "Body kept");
        EXPECT_EQ(c->EditSubject->text(), "Kept");
        ASSERT_EQ(msgs.count(), 1);
        EXPECT_TRUE(msgs.lastText().startsWith("The e-mail was not sent."));
        EXPECT_TRUE(msgs.lastText().contains(k.says)) << msgs.lastText().toStdString();
        ASSERT_NE(c->SendProgress, nullptr);
        EXPECT_TRUE(c->SendProgress->Lines().last().startsWith("ERROR: "));
    }
}

TEST(EmailSendProgress, TheLogKeepsTwoHundredLinesAndTheNewest)
{
    // Between 200 and 201 lines may remain. With 200 the first is 450 - 200 + 1 = 251, with 201 it
    // is 250; either way the rest must run without a gap up to 450.
    TfmEmailSendProgress progress;
    for (int i = 1; i <= 450; ++i)
        progress.AddLine(QString::number(i));
    const QStringList lines = progress.Lines();
    EXPECT_LE(lines.size(), TfmEmailSendProgress::MaxLines + 1);
    EXPECT_GE(lines.size(), TfmEmailSendProgress::MaxLines);
    EXPECT_EQ(lines.last(), "450");
    EXPECT_EQ(lines.first().toInt(), 450 - lines.size() + 1);
}

TEST_F(Email, TheRecipientPickerAddsTheChosenPersonsAddresses)
{
    w.addPerson(1, 0, {{"SearchName", "COLE JOHN"}, {"Email", "john@client.test"}});
    w.addPerson(1, 1, {{"SearchName", "COLE MARY"}, {"Email", "mary@client.test"}});
    w.addPerson(2, 0, {{"SearchName", "ADAMS ANN"}});
    w.addPerson(3, 0, {{"SearchName", "BAKER BOB"}, {"Email", "bob@client.test"}});
    // The address passed in stands for one already typed in the Cc field. It must stay first in
    // the result, with the picked ones after it in the order they were added.
    TfmSelectEmail picker(w.ctx, "Cc:", {"first@client.test"});
    EXPECT_EQ(picker.windowTitle(), "Select Recipients - Cc:");
    EXPECT_EQ(picker.RecipientLabel->text(), "Cc: Recipients");
    ASSERT_EQ(picker.Model->rowCount(), 3); // nobody without an address
    EXPECT_EQ(picker.Model->item(0, 0)->text(), "BAKER BOB");
    // The search text selects the row that AddClick then adds. "COLE M" is long enough to pass
    // over COLE JOHN and reach COLE MARY.
    picker.SearchChanged("COLE M");
    picker.AddClick();
    picker.SearchChanged("cole"); // letter case counts: nothing found, nothing chosen
    // Leaves no row selected from the earlier steps, so the next add can only take what "BAK"
    // finds.
    picker.Grid->clearSelection();
    picker.SearchChanged("BAK");
    picker.AddClick();
    EXPECT_EQ(picker.Recipients().join("|").toStdString(), "first@client.test|mary@client.test|bob@client.test");
    EXPECT_TRUE(picker.SearchEdit->text().isEmpty());
}

// ---- notes of a sent mail -----------------------------------------------------------------------

class MailNotes : public Email
{
protected:
    void SetUp() override
    {
        // gtest calls only this override, so the base setup has to be called by hand, or the
        // certificates and sender settings would be missing.
        Email::SetUp();
        w.addPerson(1, 0, {{"SearchName", "COLE JOHN"}, {"Email", "john@client.test"}});
        // Mary is dependent 1 of client 1, whose own record is dependent 0. Her address is stored
        // in mixed case while the tests write it in lower case, so matching has to ignore case.
        w.addPerson(1, 1, {{"SearchName", "COLE MARY"}, {"Email", "Mary@Client.test"}});
        w.addPerson(2, 0, {{"SearchName", "ADAMS ANN"}, {"Email", "ann@client.test"}});
    }

    // Gives the whole note table as "client/dependent description" in a fixed order, so one string
    // comparison also catches notes that should not be there.
    QStringList notes()
    {
        QStringList out;
        db::Query q(w.ctx.dbPELK, "SELECT ClientID, DependentID, NoteDesc FROM CNOTE ORDER BY ClientID, DependentID, NoteDesc");
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1/%2 %3").arg(q.field("ClientID").asInteger()).arg(q.field("DependentID").asInteger()).arg(
                       q.field("NoteDesc").asString());
        return out;
    }
};

TEST_F(MailNotes, EveryLineGetsItsNoteUnderItsOwnDescriptionAndAddressesOfNobodyAreListed)
{
    struct Case
    {
        const char *name;
        bool dependentsMail;
        const char *notes;
    };
    // A mail to the client files every note with the clients; one to a dependent files a
    // dependent's address under that dependent.
    const Case cases[] = {
        {"client's mail", false, "1/0 R|1/0 R (2)|1/0 R (3)|2/0 R|2/0 R (2)"},
        {"dependent's mail", true, "1/0 R|1/0 R (2)|1/1 R|2/0 R|2/0 R (2)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Descriptions are numbered against the notes already stored, so the rows of the previous
        // case would shift every number in this one.
        w.ctx.dbPELK.execute("DELETE FROM CNOTE");
        w.addRow("CNOTE", {{"ClientID", 2}, {"DependentID", 0}, {"NoteDesc", "R"}});
        // The third address differs from the first only in case and a trailing blank and still
        // gets a note of its own. The unknown address appears twice but is reported once.
        const MailNotesResult r = SaveMailAsNotes(w.ctx.dbPELK,
                                                  {"john@client.test", "nobody@client.test", "JOHN@client.test ",
                                                   "mary@client.test", "ann@client.test", "nobody@client.test"},
                                                  "R", "<p>copy</p>", c.dependentsMail);
        EXPECT_EQ(r.written, 4);
        EXPECT_EQ(r.unmatched, QStringList({"nobody@client.test"}));
        EXPECT_TRUE(r.failures.isEmpty()) << r.failures.join("|").toStdString();
        EXPECT_EQ(notes().join("|").toStdString(), c.notes);
    }
}

TEST_F(MailNotes, ALongDescriptionStillGetsItsNumberWithinTheColumn)
{
    const QString description = QString(60, 'x');
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(SaveMailAsNotes(w.ctx.dbPELK, {"ann@client.test"}, description, "copy", false).written, 1);
    // The column takes 40 characters. The first note is cut to 40; the next ones are cut to 36,
    // because " (2)" needs the other four. The numbered notes come first in the list since a blank
    // sorts before x.
    EXPECT_EQ(notes().join("|").toStdString(), ("2/0 " + QString(36, 'x') + " (2)|2/0 " + QString(36, 'x') + " (3)|2/0 "
                                                + QString(40, 'x'))
                                                   .toStdString());
}

TEST_F(MailNotes, ASentMailWithSaveToNotesTickedIsFiledUnderItsRecipients)
{
    SmtpPeer peer(w.dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    useAccount(peer);
    // Has to be set up before the call below, which does not return until the composer closes.
    // This composer is not made by the fixture's composer(), so the longer timeout is set here
    // again.
    testsupport::whenModal<TfmEmail2Cnote>([](TfmEmail2Cnote *c) {
        c->ConnectTimeoutMs = 15000;
        EXPECT_TRUE(c->SaveToNotesCheckBox->isVisible());
        EXPECT_EQ(c->EditTo->toPlainText(), "john@client.test");
        c->EditCc->setPlainText("mary@client.test\nstranger@else.test");
        c->EditSubject->setText("Policy review");
        c->wpMemo->insertPlainText("See you Monday.");
        c->SaveToNotesCheckBox->setChecked(true);
        c->SendBtn->click();
    });
    // Also queued in advance, since the description is asked for inside the same call. The answer
    // replaces the suggested text, which ends in the mail's subject.
    msgs.answerNextInput(QStringLiteral("Review mail"));
    SendMailSavedAsNotes(w.ctx, nullptr, "john@client.test", false);
    ASSERT_EQ(peer.messages().size(), 1);
    ASSERT_EQ(msgs.inputsShown().size(), 1);
    EXPECT_EQ(msgs.inputsShown()[0].caption, "Email Save To Notes");
    EXPECT_EQ(msgs.inputsShown()[0].prompt, "Enter Description");
    EXPECT_TRUE(msgs.inputsShown()[0].value.endsWith("-Policy review")) << msgs.inputsShown()[0].value.toStdString();
    // Mary is John's dependent; a mail written to John files her copy with John's notes.
    EXPECT_EQ(notes().join("|").toStdString(), "1/0 Review mail|1/0 Review mail (2)");
    EXPECT_EQ(msgs.lastText(), "Client not found with matching E-Mail Address\r\rstranger@else.test");
    // Both of John's notes match. They were written from the same mail, so whichever row comes
    // first will do.
    db::Query q(w.ctx.dbPELK, "SELECT NoteText FROM CNOTE WHERE ClientID = 1 AND DependentID = 0");
    q.open();
    wp::Editor note;
    // The note is stored in the editor's own format, so it is loaded back into an editor and
    // compared as plain text.
    note.loadStorageText(q.field("NoteText").asString());
    const QString text = note.toPlainText();
    EXPECT_TRUE(text.startsWith("From:agent@agency.test\n\nTo: john@client.test\n\nCc:\nmary@client.test\nstranger@else.test\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("Subject: Policy review\n\nMessage:\n\nSee you Monday."));
}

TEST_F(MailNotes, NothingIsFiledWhenTheMailWasNotSentOrTheBoxNotTicked)
{
    ini().writeString("EmailSetup", "SMTPPort", "1");
    testsupport::whenModal<TfmEmail2Cnote>([](TfmEmail2Cnote *c) {
        c->SaveToNotesCheckBox->setChecked(true);
        c->SendBtn->click();  // fails and stays open
        // The failed send leaves the composer open, and the modal call would never return without
        // this click.
        c->CancelBtn->click();
    });
    SendMailSavedAsNotes(w.ctx, nullptr, "john@client.test", false);
    // The description is asked for only after a successful send, so a failed one must not even
    // raise the question.
    EXPECT_TRUE(msgs.inputsShown().isEmpty());
    EXPECT_TRUE(notes().isEmpty());
}

} // namespace

namespace {

TEST_F(MailNotes, ANoteSentAsEMailCarriesTheNotesTextAndKeepsNothing)
{
    wp::Editor note;
    note.insertTextAtCaret("Call back about the rider.");
    QString body, to;
    // Starts as true so that the check below fails if the composer never opens. The two strings
    // start empty for the same effect.
    bool offered = true;
    testsupport::whenModal<TfmEmail2Cnote>([&](TfmEmail2Cnote *c) {
        body = c->wpMemo->toPlainText();
        to = c->EditTo->toPlainText();
        offered = c->SaveToNotesCheckBox->isVisible();
        c->CancelBtn->click();
    });
    // The blanks around the address must be gone by the time it reaches the To field.
    SendNoteAsEmail(w.ctx, nullptr, " john@client.test ", note.storageText());
    EXPECT_EQ(body, "Call back about the rider.");
    EXPECT_EQ(to, "john@client.test");
    EXPECT_FALSE(offered);
    EXPECT_TRUE(notes().isEmpty());
}

} // namespace
