#pragma once

// What the main-window tests share: a workstation in a temporary folder, a System database made
// for the test, waiting for the main window's timers, and answering its modal dialogs.

#include <functional>
#include <memory>
#include <ostream>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "platform/config/registry.h"
#include "platform/db/database.h"
#include "platform/os/paths.h"
#include "shell/fmmain.h"
#include "testsupport/support/tempdir.h"

// Readable QStrings in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace shelltest {

// One workstation: a program folder, a home folder for drive letters, a registry store.
class Machine
{
public:
    Machine()
    {
        QDir().mkpath(program());
        QDir().mkpath(home());
        os::setDriveLetterRoot(home());
        registry = std::make_unique<config::Registry>(dir.file("registry.ini"));
    }
    ~Machine() { os::setDriveLetterRoot({}); }

    QString program() const { return dir.file("program"); }
    QString home() const { return dir.file("home"); }

    void startupIni(QByteArray text)
    {
        text.replace("$PROGRAM", program().toUtf8());
        text.replace("$HOME", home().toUtf8());
        dir.write("program/STARTUP.INI", text);
    }
    // The default user configuration file (C:\QUORVIN7\PELKW.INI), with $HOME replaced.
    void userIni(QByteArray text)
    {
        text.replace("$HOME", home().toUtf8());
        dir.write("home/QUORVIN7/PELKW.INI", text);
    }
    void method(int m) { registry->writeInteger(InitializeKey(), DeploymentMethodValue, m); }

    StartupEnvironment env()
    {
        StartupEnvironment e;
        e.programFolder = program();
        e.registry = registry.get();
        e.isUsbDrive = [this](const QString &path) {
            usbAskedFor = path;
            return usb;
        };
        e.logonUserName = [] { return QString("jdoe"); };
        e.openUrl = [this](const QUrl &url) { openedUrls << url; };
        return e;
    }

    std::unique_ptr<TfmMain> start() { return std::make_unique<TfmMain>(env()); }

    testsupport::TempDir dir;
    std::unique_ptr<config::Registry> registry;
    bool usb = false;
    QString usbAskedFor;
    QList<QUrl> openedUrls;
};

// Processes events until `done` holds or `ms` pass; the last value of `done`.
inline bool waitUntil(const std::function<bool()> &done, int ms = 10000)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        // Windows that free themselves do so through deferred deletes.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(2);
    }
    return true;
}

// Calls `answer` with each modal dialog of type T that shows, for the life of the object (a dialog
// shown again is answered again). The answer must close the dialog (or the test waits on it).
template <class T>
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(T &)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start(5);
    }
    int shown = 0;

private:
    void poll()
    {
        if (m_last && !m_last->isVisible())
            m_last = nullptr;
        auto *dlg = qobject_cast<T *>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_last)
            return;
        m_last = dlg;
        ++shown;
        m_answer(*dlg);
    }

    std::function<void(T &)> m_answer;
    QPointer<T> m_last;
    QTimer m_timer;
};

struct TestUser
{
    QString login;
    QString level;
    QString password; // as stored
};

struct SystemDatabaseSpec
{
    QString password = QStringLiteral("kvz41739");
    bool withSystemAE = true;
    QString key1;                // SYSTEMAE.Key1: the data databases' key
    QString agentName = QStringLiteral("Main Street Agency");
    QList<TestUser> users;
};

// Writes a System database with the shipped System tables and the rows of `spec`.
void makeSystemDatabase(const QString &file, const SystemDatabaseSpec &spec = {});

// The user tables of a database file.
QStringList tablesOf(const QString &file, const QString &key = {});

} // namespace shelltest
