// Mail sent to a real SMTP server on loopback: what arrives (headers, parts, attachments as read
// by an independent MIME reader), and when a login is and is not sent.

#include <cstdlib>
#include <functional>

#include <QDir>

#include <gtest/gtest.h>

#include "platform/net/smtp.h"
#include "testsupport/fundservice/testcertificates.h"
#include "testsupport/smtppeer/smtppeer.h"
#include "testsupport/support/tempdir.h"

namespace {

using testsupport::SmtpPeer;

// Gives each test its own folder and authority, and makes the client trust that authority through
// PELK_CA_FILE. Tests start a peer, derive the account from it, send, and then compare the result
// with what the peer recorded.
class SmtpSend : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(certificates.isValid());
        setenv("PELK_CA_FILE", certificates.caFile().toLocal8Bit().constData(), 1);
    }
    // Also correct after a test that has removed the variable itself, since unsetting a missing
    // name does nothing.
    void TearDown() override { unsetenv("PELK_CA_FILE"); }

    // Without login both user and password stay empty, and the client then sends no AUTH. The port
    // is read from the peer, so the tests start it first.
    net::SmtpAccount account(const SmtpPeer &peer, bool login = true) const
    {
        net::SmtpAccount a;
        a.host = "127.0.0.1";
        a.port = peer.port();
        if (login) {
            a.user = peer.user().toStdString();
            a.password = peer.password().toStdString();
        }
        // Loopback under a loaded machine: the time-out is not what these tests are about.
        a.connectTimeoutMs = 15000;
        a.timeoutSeconds = 30;
        return a;
    }

    // A valid message with both text and HTML. The quotes in the sender's name are there on
    // purpose: they must be escaped in the From header.
    static net::MailMessage message()
    {
        net::MailMessage m;
        m.fromAddress = "agent@agency.test";
        m.fromName = "Pat \"The Agent\" Moore";
        m.to = {"john.doe@client.test"};
        m.subject = "Your policy";
        m.text = "Dear John,\r\n\r\nyour renewal is due.\r\n";
        m.html = "<html><body><p>Dear John,</p><p><b>your renewal</b> is due.</p></body></html>";
        return m;
    }

    // The callback holds the log pointer by value, and the sender lives only for this call, so the
    // caller's string has to last just until send() returns. With no log the lines are dropped.
    net::SmtpResult send(const net::SmtpAccount &a, const net::MailMessage &m, std::string *log = nullptr)
    {
        net::SmtpSender sender;
        sender.setStatus([log](const std::string &line) {
            if (log)
                *log += line + "\n";
        });
        return sender.send(a, m);
    }

    testsupport::TempDir dir;
    // Must follow dir, which its initialiser uses.
    testsupport::TestCertificates certificates{dir.file("certs")};
};

TEST_F(SmtpSend, HtmlWithTextAndAttachmentsArriveWholeOverStartTls)
{
    SmtpPeer peer(dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    net::MailMessage m = message();
    m.to = {"john.doe@client.test", "mary.doe@client.test"};
    m.cc = {"office@client.test"};
    m.bcc = {"archive@agency.test"};
    // The umlaut and the dash cannot stand in a 7-bit header, so the subject has to be encoded and
    // must decode to the same text.
    m.subject = "Zusammenfassung für Doe – 2026";
    m.replyTo = "desk@agency.test";
    std::string binary;
    // 7 and 256 share no factor, so each run of 256 steps produces every byte value once: 0, 7, 14
    // and so on, with i = 37 giving 259 % 256 = 3. Zero bytes and bare CR or LF are thus among
    // what the attachment must preserve.
    for (int i = 0; i < 70000; ++i)
        binary += char(i * 7 % 256);
    // The second attachment covers the fallbacks: an empty content type becomes
    // application/octet-stream, and its name needs encoding. A line with a single dot marks the
    // end of a mail in SMTP, so here it must arrive as ordinary content.
    m.attachments = {{"statement.pdf", "application/pdf", binary},
                     {"notes – Doe.txt", "", std::string("line one\r\n.\r\nline after a lone dot\r\n")}};
    std::string log;
    const net::SmtpResult r = send(account(peer), m, &log);
    ASSERT_TRUE(r.ok) << r.message << "\n" << log;
    EXPECT_TRUE(r.protectedConnection);

    const auto received = peer.messages();
    ASSERT_EQ(received.size(), 1);
    const SmtpPeer::Message &got = received[0];
    EXPECT_TRUE(got.overTls);
    EXPECT_EQ(got.login, peer.user());
    EXPECT_EQ(got.mailFrom, "agent@agency.test");
    // The envelope lists To, Cc and Bcc in that order. The Bcc address must occur here and nowhere
    // in the content, or the other receivers would see it.
    EXPECT_EQ(got.recipients,
              QStringList({"john.doe@client.test", "mary.doe@client.test", "office@client.test", "archive@agency.test"}));
    EXPECT_EQ(got.header("From"), "\"Pat \\\"The Agent\\\" Moore\" <agent@agency.test>");
    EXPECT_EQ(got.header("To"), "john.doe@client.test, mary.doe@client.test");
    EXPECT_EQ(got.header("Cc"), "office@client.test");
    EXPECT_EQ(got.header("Reply-To"), "desk@agency.test");
    EXPECT_EQ(got.header("Subject"), QString::fromUtf8("Zusammenfassung für Doe – 2026"));
    EXPECT_EQ(got.header("MIME-Version"), "1.0");
    EXPECT_TRUE(got.header("Bcc").isEmpty());
    EXPECT_FALSE(got.content.contains("archive@agency.test"));
    EXPECT_FALSE(got.header("Date").isEmpty());
    EXPECT_TRUE(got.header("Message-ID").endsWith("@agency.test>"));

    // Each entry is depth, type and file name. Containers count too, so the bodies below start at
    // index 2: 0 is the mixed part, 1 the alternative, 2 and 3 the texts, 4 and 5 the attachments.
    // Plain text comes before HTML because readers prefer the last alternative they can show.
    EXPECT_EQ(got.tree, QStringList({"0 multipart/mixed ", "1 multipart/alternative ", "2 text/plain ", "2 text/html ",
                                     "1 application/pdf statement.pdf",
                                     QString::fromUtf8("1 application/octet-stream notes – Doe.txt")}));
    EXPECT_EQ(got.partBytes[2], QByteArray("Dear John,\r\n\r\nyour renewal is due.\r\n"));
    EXPECT_EQ(got.partBytes[3], QByteArray::fromStdString(m.html));
    EXPECT_EQ(got.partBytes[4], QByteArray::fromStdString(binary));
    EXPECT_EQ(got.partBytes[5], QByteArray("line one\r\n.\r\nline after a lone dot\r\n"));

    // TLS first, then the login, then the mail.
    const auto commands = peer.commands();
    ASSERT_GE(commands.size(), 4);
    EXPECT_EQ(commands[0].verb, "EHLO");
    EXPECT_EQ(commands[1].verb, "STARTTLS");
    // Only the first EHLO and STARTTLS may cross in the clear. From index 2 on, starting with the
    // greeting repeated after the handshake, every command must be protected.
    for (int i = 2; i < commands.size(); ++i)
        EXPECT_TRUE(commands[i].overTls) << commands[i].verb.toStdString();
    EXPECT_TRUE(peer.received("AUTH"));
    // The conversation shown to the user never holds the password nor the encoded login.
    EXPECT_EQ(log.find(peer.password().toStdString()), std::string::npos);
    EXPECT_EQ(log.find("YWdlbnRA"), std::string::npos); // "agent@" in base64
}

TEST_F(SmtpSend, PlainTextAloneIsOnePartAndOneRecipientIsTheToLine)
{
    SmtpPeer peer(dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    net::MailMessage m = message();
    // message() still fills in html; the flag must keep it out, leaving a single part with no
    // multipart container.
    m.plainTextOnly = true;
    // Each piece strains the encoding: the first line exceeds the 76 characters quoted-printable
    // allows and needs soft breaks, a blank at a line's end could be stripped, "=" is the escape
    // sign itself, a leading dot is doubled by SMTP, and ø takes two bytes in UTF-8. The received
    // text must still equal the original.
    m.text = std::string(120, 'x') + " trailing blank \r\n=equals\r\n.leading dot\r\nsmørrebrød\r\n";
    const net::SmtpResult r = send(account(peer), m);
    ASSERT_TRUE(r.ok) << r.message;
    const auto received = peer.messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].tree, QStringList({"0 text/plain "}));
    EXPECT_EQ(received[0].partBytes[0].toStdString(), m.text);
    EXPECT_EQ(received[0].header("To"), "john.doe@client.test");
    EXPECT_EQ(received[0].recipients, QStringList({"john.doe@client.test"}));
}

TEST_F(SmtpSend, NoLoginIsAttemptedWithAnEmptyUserNameEvenWithAStoredPassword)
{
    SmtpPeer peer(dir.file("peer"), certificates, {SmtpPeer::Tls::None, true});
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    net::SmtpAccount a = account(peer, false);
    // The user name stays empty, so this password alone must not trigger a login. As requireTls is
    // off, the mail may still go out unprotected.
    a.password = "left over";
    const net::SmtpResult r = send(a, message());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_FALSE(r.protectedConnection);
    EXPECT_FALSE(peer.received("AUTH"));
    ASSERT_EQ(peer.messages().size(), 1);
    EXPECT_TRUE(peer.messages()[0].login.isEmpty());
}

TEST_F(SmtpSend, LoginIsNeverSentUnprotectedUnlessAllowed)
{
    {
        SmtpPeer peer(dir.file("refused"), certificates, {SmtpPeer::Tls::None, true});
        ASSERT_TRUE(peer.start()) << peer.error().toStdString();
        // The account has a login but the server offers no TLS, so the client must give up before
        // AUTH, and the error text must name the reason.
        const net::SmtpResult r = send(account(peer), message());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("no protected connection"), std::string::npos) << r.message;
        EXPECT_FALSE(peer.received("AUTH"));
        EXPECT_TRUE(peer.messages().isEmpty());
    }
    {
        SmtpPeer peer(dir.file("allowed"), certificates, {SmtpPeer::Tls::None, true});
        ASSERT_TRUE(peer.start()) << peer.error().toStdString();
        net::SmtpAccount a = account(peer);
        // The one difference from the account refused above; the login and the mail now both go
        // through without TLS.
        a.allowPlainLogin = true;
        const net::SmtpResult r = send(a, message());
        ASSERT_TRUE(r.ok) << r.message;
        ASSERT_EQ(peer.messages().size(), 1);
        EXPECT_EQ(peer.messages()[0].login, peer.user());
        EXPECT_FALSE(peer.messages()[0].overTls);
    }
}

TEST_F(SmtpSend, AMessageThatMustStayProtectedIsNeverSentUnprotectedEvenWithoutALogin)
{
    {
        SmtpPeer peer(dir.file("plain"), certificates, {SmtpPeer::Tls::None, false});
        ASSERT_TRUE(peer.start()) << peer.error().toStdString();
        // With no login to protect, the rule about logins cannot be what stops this mail;
        // requireTls has to do it alone.
        net::SmtpAccount a = account(peer, false);
        a.requireTls = true;
        const net::SmtpResult r = send(a, message());
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find("so the message was not sent"), std::string::npos) << r.message;
        // Refusal must come before MAIL, so not even the sender's address crosses the open
        // connection.
        EXPECT_FALSE(peer.received("MAIL"));
        EXPECT_TRUE(peer.messages().isEmpty());
    }
    {
        // The same kind of account succeeds once the server offers STARTTLS, which shows that the
        // refusal above depends on the connection and not on the flag alone.
        SmtpPeer peer(dir.file("starttls"), certificates);
        ASSERT_TRUE(peer.start()) << peer.error().toStdString();
        net::SmtpAccount a = account(peer, false);
        a.requireTls = true;
        const net::SmtpResult r = send(a, message());
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_TRUE(r.protectedConnection);
        ASSERT_EQ(peer.messages().size(), 1);
        EXPECT_TRUE(peer.messages()[0].overTls);
    }
}

TEST_F(SmtpSend, AnSmtpsAccountSpeaksTlsFromTheFirstByte)
{
    SmtpPeer peer(dir.file("peer"), certificates, {SmtpPeer::Tls::Implicit, false});
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    net::SmtpAccount a = account(peer);
    // The port is still the peer's own, so the flag is what tells the client to begin with TLS.
    // STARTTLS must then not appear, as the connection is protected already.
    a.implicitTls = true;
    const net::SmtpResult r = send(a, message());
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_TRUE(r.protectedConnection);
    ASSERT_EQ(peer.messages().size(), 1);
    EXPECT_TRUE(peer.messages()[0].overTls);
    EXPECT_EQ(peer.messages()[0].login, peer.user());
    EXPECT_FALSE(peer.received("STARTTLS"));
}

TEST_F(SmtpSend, FailuresSayWhyAndDeliverNothing)
{
    SmtpPeer peer(dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    struct Case
    {
        const char *name;
        // Applied to a fresh account and message that would work, so each case has exactly one
        // thing wrong.
        std::function<void(net::SmtpAccount &, net::MailMessage &)> change;
        const char *says;
    };
    const Case cases[] = {
        {"wrong password", [](net::SmtpAccount &a, net::MailMessage &) { a.password = "wrong"; }, "Login denied"},
        {"host with a path", [](net::SmtpAccount &a, net::MailMessage &) { a.host = "127.0.0.1/x"; }, "not valid"},
        {"recipient with a second address",
         [](net::SmtpAccount &, net::MailMessage &m) { m.to = {"a@b.test>\r\nRCPT TO:<c@d.test"}; }, "not valid"},
        {"no recipient", [](net::SmtpAccount &, net::MailMessage &m) { m.to.clear(); }, "no recipient"},
        {"nobody listening", [](net::SmtpAccount &a, net::MailMessage &) { a.port = 1; }, "onnect"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        net::SmtpAccount a = account(peer);
        net::MailMessage m = message();
        c.change(a, m);
        const net::SmtpResult r = send(a, m);
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.message.find(c.says), std::string::npos) << r.message;
    }
    // Checked once after the loop: all cases share this peer, so a message delivered by any of
    // them would show here.
    EXPECT_TRUE(peer.messages().isEmpty());
}

TEST_F(SmtpSend, AServerWhoseCertificateIsNotTrustedIsRefused)
{
    // Undoes SetUp(), leaving the client without the authority that signed the peer's certificate.
    // The failed handshake must end the attempt: no login follows, and the mail is not sent
    // without TLS instead.
    unsetenv("PELK_CA_FILE");
    SmtpPeer peer(dir.file("peer"), certificates);
    ASSERT_TRUE(peer.start()) << peer.error().toStdString();
    const net::SmtpResult r = send(account(peer), message());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(peer.received("AUTH"));
    EXPECT_TRUE(peer.messages().isEmpty());
}

} // namespace
