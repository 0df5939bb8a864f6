#include "testsupport/ftppeer/ftppeer.h"

namespace testsupport {

namespace {

// The server: binds a free port, prints it, serves until killed. libcurl (since 7.87) starts the
// data connection's TLS handshake before it sends the transfer command; pyftpdlib's data handler
// closes a connection that speaks before its command, so ours waits for the command instead.
const char kScript[] = R"(
import sys, logging
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler, TLS_DTPHandler
from pyftpdlib.servers import FTPServer
class DataHandler(TLS_DTPHandler):
    def readable(self):
        if self._ssl_accepting or self._ssl_want_read:
            return True
        if not self.receive and not self._initialized:
            return False
        return super().readable()
home, user, password, cert, key = sys.argv[1:6]
logging.basicConfig(level=logging.ERROR)
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, home, perm='elradfmwMT')
handler = TLS_FTPHandler
handler.certfile = cert
handler.keyfile = key
handler.tls_control_required = True
handler.tls_data_required = True
handler.authorizer = authorizer
handler.dtp_handler = DataHandler
server = FTPServer(('127.0.0.1', 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
)";

} // namespace

FtpPeer::FtpPeer(const QString &home, const TestCertificates &certificates) : FtpPeer(home, certificates, certificates.localServer()) {}

FtpPeer::FtpPeer(const QString &home, const TestCertificates &, const TestCertificates::Pair &shown)
    : m_home(home), m_certificate(shown.certificate), m_key(shown.key)
{
}

FtpPeer::~FtpPeer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool FtpPeer::start()
{
    // The distribution's interpreter, where the distribution's pyftpdlib is installed.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromLatin1(kScript), m_home, m_user, m_password, m_certificate, m_key});
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(15000)) {
            m_error = QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
    }
    m_port = quint16(m_process.readLine().trimmed().toUInt());
    if (m_port == 0)
        m_error = QString::fromUtf8(m_process.readAllStandardError());
    return m_port != 0;
}

} // namespace testsupport
