#pragma once

// A real FTP server on 127.0.0.1 for the upload tests: pyftpdlib in a child process, one account
// whose home is a folder of the test's, with explicit TLS required on the control and data
// connections under a certificate of the test's own authority (trusted through PELK_CA_FILE).

#include <QProcess>
#include <QString>

#include "testsupport/fundservice/testcertificates.h"

namespace testsupport {

class FtpPeer
{
public:
    // `home`: the account's folder; the peer shows the local server certificate of `certificates`,
    // or `shown`.
    FtpPeer(const QString &home, const TestCertificates &certificates);
    FtpPeer(const QString &home, const TestCertificates &certificates, const TestCertificates::Pair &shown);
    ~FtpPeer();
    FtpPeer(const FtpPeer &) = delete;
    FtpPeer &operator=(const FtpPeer &) = delete;

    // Starts the server; false (with the reason in error()) when it did not come up.
    bool start();
    quint16 port() const { return m_port; }
    QString error() const { return m_error; }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }

private:
    QString m_home;
    QString m_certificate, m_key;
    QString m_user = QStringLiteral("agent");
    QString m_password = QStringLiteral("s3cret-words");
    QProcess m_process;
    quint16 m_port = 0;
    QString m_error;
};

} // namespace testsupport
