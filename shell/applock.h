#pragma once

// "Minimize and &Lock": the program goes to the task bar, and when it is restored it asks for
// the login again before it shows anything. Cancel sends it back and it stays locked; a valid
// login (by any user, who then becomes the logged-in user) unlocks it. A run without users has
// no login to ask for: the lock only minimises.

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

struct AppLockContext
{
    QWidget *mainWindow = nullptr;
    bool *locked = nullptr;                 // the main window's Locked
    std::function<bool()> loginTookPlace;   // a login was asked at start-up
    std::function<bool()> login;            // the login dialog (Tag 0); true for OK
};

class TAppLock : public QObject
{
    Q_OBJECT
public:
    explicit TAppLock(const AppLockContext &context, QObject *parent = nullptr);

    // The menu item: every window of the program minimised, Locked set.
    void Lock1Click();
    // The program was restored: the login when it is locked.
    void AppRestore();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void minimizeAll();

    AppLockContext m_ctx;
    bool m_asking = false;
};
