/*
 * Runs an SMTP server in a Python child process and reads back what it recorded. start() hands the
 * script its settings as arguments and learns the port from the line the child prints once it
 * listens. From then on the two sides share only the folder: the script writes a command log and a
 * set of numbered files per message, and commands() and messages() read these afresh on each call,
 * so their results grow as a client talks to the server.
 */
#include "testsupport/smtppeer/smtppeer.h"

#include <QDir>
#include <QFile>

namespace testsupport {

namespace {

// The server: binds a free port, prints it, serves until killed. Each command is appended to
// "commands.log" as it arrives ("VERB tls"), each message goes to "<n>.eml" with its envelope in
// "<n>.env" (sender, tls flag, login, then one recipient per line).
const char kScript[] = R"(
import sys, os, ssl, asyncio, logging, email, email.policy
from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword
folder, cert, key, mode, user, password, authplain = sys.argv[1:8]
logging.basicConfig(level=logging.CRITICAL)
counter = [0]
def over_tls(server):
    return bool(server._tls_protocol) or server.transport.get_extra_info('sslcontext') is not None
class Handler:
    async def handle_DATA(self, server, session, envelope):
        counter[0] += 1
        base = os.path.join(folder, str(counter[0]))
        with open(base + '.eml', 'wb') as f:
            f.write(envelope.original_content)
        login = ''
        if session.authenticated and isinstance(session.auth_data, LoginPassword):
            login = session.auth_data.login.decode()
        # The message as an independent reader sees it: its headers decoded, then each part in
        # walk order ("depth type filename") with its decoded bytes in a file of its own.
        parsed = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        with open(base + '.headers', 'w', encoding='utf-8') as f:
            for name, value in parsed.items():
                f.write('%s: %s\n' % (name, str(value)))
        def walk(part, depth, out):
            index = len(out)
            out.append('%d %s %s' % (depth, part.get_content_type(), part.get_filename() or ''))
            if part.is_multipart():
                for child in part.iter_parts():
                    walk(child, depth + 1, out)
            else:
                with open('%s.part%d' % (base, index), 'wb') as f:
                    f.write(part.get_payload(decode=True) or b'')
        tree = []
        walk(parsed, 0, tree)
        with open(base + '.tree', 'w', encoding='utf-8') as f:
            f.write('\n'.join(tree))
        with open(base + '.env', 'w') as f:
            f.write('\n'.join([envelope.mail_from, '1' if over_tls(server) else '0', login] + list(envelope.rcpt_tos)))
        return '250 OK'
def authenticator(server, session, envelope, mechanism, auth_data):
    ok = isinstance(auth_data, LoginPassword) and auth_data.login.decode() == user and auth_data.password.decode() == password
    return AuthResult(success=ok, handled=False, auth_data=auth_data)
class Recording(SMTP):
    def __init__(self, *args, **kw):
        super().__init__(*args, **kw)
        for verb, method in list(self._smtp_methods.items()):
            self._smtp_methods[verb] = self._wrap(verb, method)
    def _wrap(self, verb, method):
        async def run(arg):
            word = verb
            if verb == 'AUTH' and arg:
                word += ' ' + arg.split()[0].upper()
            with open(os.path.join(folder, 'commands.log'), 'a') as f:
                f.write('%s %d\n' % (word, 1 if over_tls(self) else 0))
            return await method(arg)
        return run
context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
context.load_cert_chain(cert, key)
def factory():
    kw = dict(authenticator=authenticator, auth_require_tls=(authplain != '1' and mode != 'implicit'), hostname='peer.test')
    if mode == 'starttls':
        kw['tls_context'] = context
    return Recording(Handler(), **kw)
loop = asyncio.new_event_loop()
server = loop.run_until_complete(loop.create_server(factory, '127.0.0.1', 0, ssl=context if mode == 'implicit' else None))
print(server.sockets[0].getsockname()[1], flush=True)
loop.run_forever()
)";

} // namespace

// Only strings are kept from `certificates`. The script gives them to load_cert_chain as file
// paths, so those files must still exist when start() runs.
SmtpPeer::SmtpPeer(const QString &folder, const TestCertificates &certificates, Options options)
    : m_folder(folder), m_certificate(certificates.localServer().certificate), m_key(certificates.localServer().key),
      m_options(options)
{
    // The script opens its files in this folder without making it, so it has to exist before the
    // first command arrives.
    QDir().mkpath(folder);
}

SmtpPeer::~SmtpPeer()
{
    // The script loops forever and has to be killed. The wait lets the child end before QProcess
    // is destroyed, for at most 5 seconds.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Returns true only once the port is known. The script prints it after create_server, so a client
// may connect straight away. On false, error() holds what went wrong.
bool SmtpPeer::start()
{
    // These words must match those the script compares with: "starttls" gives aiosmtpd the TLS
    // context, "implicit" puts TLS on the listening socket itself, and "none" matches neither.
    const QString mode = m_options.tls == Tls::None       ? QStringLiteral("none")
                         : m_options.tls == Tls::Implicit ? QStringLiteral("implicit")
                                                          : QStringLiteral("starttls");
    // The distribution's interpreter, where the distribution's aiosmtpd is installed.
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {QStringLiteral("-c"), QString::fromLatin1(kScript), m_folder, m_certificate, m_key, mode, m_user,
                     m_password, m_options.authWithoutTls ? QStringLiteral("1") : QStringLiteral("0")});
    // A program that never ran has written nothing to stderr, so the reason comes from QProcess
    // here.
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    // waitForReadyRead returns on any new output, perhaps less than a line, hence the loop; the 15
    // seconds count for each wait. It also fails when the child exits, for instance on a failed
    // import, and stderr then holds Python's traceback.
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(15000)) {
            m_error = QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
    }
    // toUInt gives 0 for text that is not a number, and a bound socket never reports port 0, so 0
    // can stand for failure. "40123\n" is trimmed and becomes 40123.
    m_port = quint16(m_process.readLine().trimmed().toUInt());
    if (m_port == 0)
        m_error = QString::fromUtf8(m_process.readAllStandardError());
    return m_port != 0;
}

QList<SmtpPeer::Command> SmtpPeer::commands() const
{
    QList<Command> out;
    QFile f(m_folder + QStringLiteral("/commands.log"));
    // The script makes the log with the first command, so a missing file means none has arrived
    // yet.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.isEmpty())
            continue;
        // The flag follows the last blank, because the verb may hold one itself: "AUTH LOGIN 1"
        // splits at index 10 into "AUTH LOGIN" and "1".
        const int blank = l.lastIndexOf(' ');
        out.append({QString::fromUtf8(l.left(blank)), l.mid(blank + 1) == "1"});
    }
    return out;
}

// Matches a whole word, case-sensitively: "AUTH" finds "AUTH LOGIN" as well as a bare "AUTH",
// while "START" does not find "STARTTLS". Each call reads the log again.
bool SmtpPeer::received(const QString &verb) const
{
    for (const Command &c : commands())
        if (c.verb == verb || c.verb.startsWith(verb + QLatin1Char(' ')))
            return true;
    return false;
}

QList<SmtpPeer::Message> SmtpPeer::messages() const
{
    QList<Message> out;
    // The script raises its counter before naming files, so numbers begin at 1. The first number
    // without both files ends the list.
    for (int n = 1;; ++n) {
        QFile env(m_folder + QStringLiteral("/%1.env").arg(n));
        QFile eml(m_folder + QStringLiteral("/%1.eml").arg(n));
        // The handler opens .env last, after closing the message's other files, so once it is
        // there the rest are complete.
        if (!env.open(QIODevice::ReadOnly) || !eml.open(QIODevice::ReadOnly))
            break;
        // One field per line. An empty login still takes its line, which keeps the recipients at
        // index 3 onwards: six lines mean three recipients. value() gives an empty string for a
        // line that is not there.
        const QStringList lines = QString::fromUtf8(env.readAll()).split(QLatin1Char('\n'));
        Message m;
        m.mailFrom = lines.value(0);
        m.overTls = lines.value(1) == QLatin1String("1");
        m.login = lines.value(2);
        m.recipients = lines.mid(3);
        m.content = eml.readAll();
        QFile headers(m_folder + QStringLiteral("/%1.headers").arg(n));
        // Each header line ends in a newline, so the split leaves an empty last piece to skip. The
        // tree below is joined without one.
        if (headers.open(QIODevice::ReadOnly))
            m.headers = QString::fromUtf8(headers.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QFile tree(m_folder + QStringLiteral("/%1.tree").arg(n));
        if (tree.open(QIODevice::ReadOnly))
            m.tree = QString::fromUtf8(tree.readAll()).split(QLatin1Char('\n'));
        // Part files carry the index of their line in the tree. A multipart takes a number but has
        // no file, and the empty entry added for it keeps partBytes in step with tree: a multipart
        // with two leaves has files 1 and 2, and entry 0 is empty.
        for (int k = 0; k < m.tree.size(); ++k) {
            QFile part(m_folder + QStringLiteral("/%1.part%2").arg(n).arg(k));
            m.partBytes.append(part.open(QIODevice::ReadOnly) ? part.readAll() : QByteArray());
        }
        out.append(m);
    }
    return out;
}

// The first match wins when a header is repeated, and a missing header looks the same as an empty
// one. The colon and blank are part of the match, so "To" cannot find a longer name; for "Subject:
// Hi" the value starts at 7 + 2 = 9.
QString SmtpPeer::Message::header(const QString &name) const
{
    for (const QString &h : headers)
        if (h.startsWith(name + QStringLiteral(": "), Qt::CaseInsensitive))
            return h.mid(name.size() + 2);
    return QString();
}

} // namespace testsupport
