#pragma once

// A certificate authority of the test's own, made fresh in a folder, with server certificates
// for the local peers. Clients trust it, beside the system's, through PELK_CA_FILE (see
// platform/net/curlsupport.h).

#include <QString>

namespace testsupport {

class TestCertificates
{
public:
    // Makes, in `folder`: the authority ("ca.pem"); a server certificate signed by it for
    // 127.0.0.1 and localhost; one signed by it for another host name only; and a self-signed
    // one that no client trusts. Two authorities in one test need names of their own.
    explicit TestCertificates(const QString &folder, const QString &authorityName = QStringLiteral("Pelk test authority"));

    bool isValid() const { return m_valid; }
    QString caFile() const { return m_folder + "/ca.pem"; }

    struct Pair
    {
        QString certificate;
        QString key;
    };
    Pair localServer() const { return {m_folder + "/server.pem", m_folder + "/server.key"}; }
    Pair otherHostServer() const { return {m_folder + "/other.pem", m_folder + "/other.key"}; }
    Pair untrustedServer() const { return {m_folder + "/untrusted.pem", m_folder + "/untrusted.key"}; }

private:
    QString m_folder;
    bool m_valid = false;
};

} // namespace testsupport
