/*
 * Runs one voice dial at a time over a serial port as a small state machine. dial queues the
 * configuration commands and then the dial command, sendNext writes one of them, and answer sends
 * the next on each OK until the dial command itself is acknowledged. A one-second clock counts the
 * time left and gives the dial up at zero. Busy, failure, success and timeout pass through finish
 * before their signal goes out, so a slot may start another dial at once.
 */
#include "platform/serial/modem.h"

#include <QSerialPort>
#include <QTimer>

namespace serial {

Modem::Modem(QObject *parent) : QObject(parent), m_port(new QSerialPort(this)), m_clock(new QTimer(this))
{
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &Modem::tick);
    connect(m_port, &QSerialPort::readyRead, this, &Modem::readResponses);
}

Modem::~Modem()
{
    closePort();
}

bool Modem::openPort()
{
    if (m_port->isOpen())
        return true;
    m_port->setPortName(m_device);
    if (!m_port->open(QIODevice::ReadWrite))
        return false;
    m_port->setBaudRate(QSerialPort::Baud9600);
    m_port->setDataBits(QSerialPort::Data8);
    m_port->setParity(QSerialPort::NoParity);
    m_port->setStopBits(QSerialPort::OneStop);
    m_port->setFlowControl(QSerialPort::NoFlowControl);
    return true;
}

void Modem::closePort()
{
    if (!m_port->isOpen())
        return;
    hangUp();
    m_port->flush();
    m_port->close();
}

bool Modem::isPortOpen() const
{
    return m_port->isOpen();
}

QString Modem::errorString() const
{
    return m_port->errorString();
}

void Modem::dial(const QString &number)
{
    if (!m_port->isOpen())
        return;
    m_pending.clear();
    for (const QString &command : m_configuration.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        if (!command.trimmed().isEmpty())
            m_pending << command.trimmed();
    m_pending << QStringLiteral("ATDT") + number + QLatin1Char(';');
    m_buffer.clear();
    m_dialling = true;
    m_dialSent = false;
    m_left = m_timeout;
    m_clock->start();
    emit countdown(m_left);
    sendNext();
}

void Modem::sendNext()
{
    if (m_pending.isEmpty())
        return;
    const QString command = m_pending.takeFirst();
    // Remembered because the same OK means "send the next command" after a configuration command
    // and "dialled" after the dial command.
    m_dialSent = command.startsWith(QStringLiteral("ATD"), Qt::CaseInsensitive);
    m_port->write(command.toLatin1() + '\r');
}

void Modem::hangUp()
{
    // Read before finish clears it. Without a dial under way nothing is written, so closing an
    // idle port sends no ATH0.
    const bool wasDialling = m_dialling;
    finish();
    if (m_port->isOpen() && wasDialling) {
        // Any character stops a dial under way; then the modem hangs up.
        m_port->write("\rATH0\r");
        // Gives the bytes up to half a second to leave, since closePort closes the port right
        // after this.
        m_port->waitForBytesWritten(500);
    }
}

void Modem::finish()
{
    m_clock->stop();
    m_pending.clear();
    m_dialling = false;
    m_dialSent = false;
}

void Modem::readResponses()
{
    m_buffer += m_port->readAll();
    for (;;) {
        // A line ends at LF if the buffer holds one, otherwise at CR. From "\r\nOK\r\n" the first
        // cut trims to nothing and is skipped, the second gives "OK".
        const int end = int(m_buffer.indexOf('\n') >= 0 ? m_buffer.indexOf('\n') : m_buffer.indexOf('\r'));
        if (end < 0)
            break;
        const QByteArray line = m_buffer.left(end).trimmed();
        m_buffer.remove(0, end + 1);
        if (!line.isEmpty())
            answer(line);
    }
}

void Modem::answer(const QByteArray &line)
{
    if (!m_dialling)
        return;
    const QByteArray word = line.toUpper();
    if (word.startsWith("AT"))
        return; // the modem's echo of a command
    if (word == "OK") {
        if (m_dialSent) {
            finish();
            emit dialled();
        } else {
            sendNext();
        }
    } else if (word == "BUSY") {
        finish();
        emit busy();
    } else if (word == "NO DIALTONE" || word == "NO DIAL TONE") {
        finish();
        emit noDialtone();
    } else if (word == "ERROR") {
        finish();
        emit modemError();
    }
}

void Modem::tick()
{
    if (!m_dialling)
        return;
    // A timeout of 60 announces 60 in dial, then 59 down to 1 here, and gives up on the 60th tick.
    if (--m_left <= 0) {
        hangUp();
        emit timedOut();
        return;
    }
    emit countdown(m_left);
}

} // namespace serial
