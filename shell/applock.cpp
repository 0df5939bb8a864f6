#include "shell/applock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

TAppLock::TAppLock(const AppLockContext &context, QObject *parent) : QObject(parent), m_ctx(context)
{
    if (m_ctx.mainWindow)
        m_ctx.mainWindow->installEventFilter(this);
}

void TAppLock::minimizeAll()
{
    // Windows of their own (the reminder window, the image viewer) would show the data of a
    // locked program, so they go to the task bar too.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->isMinimized() && (w == m_ctx.mainWindow || w->windowType() == Qt::Window))
            w->showMinimized();
    }
}

void TAppLock::Lock1Click()
{
    if (m_ctx.locked)
        *m_ctx.locked = true;
    minimizeAll();
}

void TAppLock::AppRestore()
{
    if (m_asking || !m_ctx.loginTookPlace || !m_ctx.loginTookPlace())
        return;
    if (!m_ctx.locked || !*m_ctx.locked)
        return;
    m_asking = true;
    const bool ok = m_ctx.login && m_ctx.login();
    m_asking = false;
    if (ok)
        *m_ctx.locked = false;
    else
        minimizeAll();
}

bool TAppLock::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ctx.mainWindow && event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        const bool restored = (change->oldState() & Qt::WindowMinimized) && !m_ctx.mainWindow->isMinimized();
        // After the window has come back, not inside its state change.
        if (restored)
            QTimer::singleShot(0, this, &TAppLock::AppRestore);
    }
    return QObject::eventFilter(watched, event);
}
