#pragma once

// A modem on a serial port, for voice dialling: the program dials, the user picks up the handset.
// The port is opened by its device name; every dial first sends the configuration commands
// (separated by "|"), each after the modem answered OK to the one before, then "ATDT<number>;"
// (the semicolon leaves the modem in command mode after dialling: a voice call). Hanging up sends
// "ATH0" and leaves the line to the handset.
//
//   serial::Modem modem;
//   modem.setDevice("/dev/ttyS0");
//   modem.setConfiguration("ATZ|ATS11=55");
//   if (modem.openPort()) modem.dial("5551234");
//
// The events come on the thread that owns the object: countdown (each second while the dial is
// under way), dialled, busy, noDialtone, modemError and timedOut.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class QSerialPort;
class QTimer;

namespace serial {

class Modem : public QObject
{
    Q_OBJECT
public:
    explicit Modem(QObject *parent = nullptr);
    ~Modem() override;

    void setDevice(const QString &device) { m_device = device; }
    QString device() const { return m_device; }
    // Commands sent before each dial, "|" between them (empty: none).
    void setConfiguration(const QString &commands) { m_configuration = commands; }
    QString configuration() const { return m_configuration; }
    // How long a dial may take before it is given up, in seconds.
    void setDialTimeout(int seconds) { m_timeout = seconds; }

    bool openPort();
    void closePort();
    bool isPortOpen() const;
    QString errorString() const;

    // Configures the modem and dials `number`, which should hold only dial characters.
    void dial(const QString &number);
    // Stops a dial under way and hangs up (the handset keeps a call already picked up).
    void hangUp();
    bool isDialling() const { return m_dialling; }

signals:
    void countdown(int secondsLeft);
    void dialled();
    void busy();
    void noDialtone();
    void modemError();
    void timedOut();

private:
    void readResponses();
    void sendNext();
    void answer(const QByteArray &line);
    void tick();
    void finish();

    QSerialPort *m_port;
    QTimer *m_clock;
    QString m_device;
    QString m_configuration = QStringLiteral("ATZ");
    int m_timeout = 60;
    int m_left = 0;
    QStringList m_pending;
    QByteArray m_buffer;
    bool m_dialling = false;
    bool m_dialSent = false;
};

} // namespace serial
