#pragma once

// A real SMTP server on 127.0.0.1 for the e-mail tests: aiosmtpd in a child process. It offers
// STARTTLS (or speaks TLS from the first byte) under a certificate of the test's own authority
// (trusted through PELK_CA_FILE), offers AUTH once the connection is protected (or always, when
// asked), and keeps in a folder of the test's every command it received and every message.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "testsupport/fundservice/testcertificates.h"

namespace testsupport {

class SmtpPeer
{
public:
    enum class Tls {
        None,      // no STARTTLS offered
        StartTls,  // STARTTLS offered, not demanded
        Implicit,  // TLS from the first byte (the SMTPS way)
    };
    struct Options
    {
        Tls tls = Tls::StartTls;
        bool authWithoutTls = false;  // AUTH offered on an unprotected connection too
    };

    // `folder`: where the received commands and messages are kept (made when missing).
    SmtpPeer(const QString &folder, const TestCertificates &certificates) : SmtpPeer(folder, certificates, Options()) {}
    SmtpPeer(const QString &folder, const TestCertificates &certificates, Options options);
    ~SmtpPeer();
    SmtpPeer(const SmtpPeer &) = delete;
    SmtpPeer &operator=(const SmtpPeer &) = delete;

    bool start();
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }

    struct Command
    {
        QString verb;       // "EHLO", "STARTTLS", "AUTH LOGIN", "MAIL", ...
        bool overTls = false;
    };
    // The commands received so far, in order, over every connection.
    QList<Command> commands() const;
    bool received(const QString &verb) const;

    struct Message
    {
        QString mailFrom;
        QStringList recipients;  // the envelope's RCPT TO addresses
        bool overTls = false;
        QString login;           // the account that logged in, empty when none
        QByteArray content;      // the message as received
        // As Python's e-mail reader sees it: the headers decoded ("Name: value"), and the
        // parts in walk order ("depth type filename", a blank for no file name) with their
        // decoded bytes (empty for a multipart).
        QStringList headers;
        QStringList tree;
        QList<QByteArray> partBytes;
        QString header(const QString &name) const;
    };
    QList<Message> messages() const;

private:
    QString m_folder;
    QString m_certificate, m_key;
    Options m_options;
    QString m_user = QStringLiteral("agent@example.test");
    QString m_password = QStringLiteral("s3cret-w0rds");
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace testsupport
