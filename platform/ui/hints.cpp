/*
 * Applies two program-wide tool tip timings through two hooks in Qt: a proxy style answers the
 * wake-up delay, and an event filter on the application shows the tip with its own duration. Both
 * read the shared values when asked, so a later setHintDelays() works without reinstalling them.
 */
#include "platform/ui/hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace ui {

namespace {

int g_pause = 700;
int g_hidePause = 10000;

// Qt asks the style how long to wait before a tool tip shows.
class HintStyle final : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_ToolTip_WakeUpDelay)
            return g_pause;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Shows each hint for the program's hide pause.
class HintFilter final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip || !watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(watched);
        // A duration of -1, Qt's default, means the widget chose none; zero or more is its own
        // choice and goes to Qt's normal handling.
        if (w->toolTip().isEmpty() || w->toolTipDuration() >= 0)
            return false;
        const auto *help = static_cast<QHelpEvent *>(event);
        QToolTip::showText(help->globalPos(), w->toolTip(), w, {}, g_hidePause);
        return true;
    }
};

void install()
{
    static bool installed = false;
    // Without an application object the flag stays unset, so a later call can still install the
    // hooks.
    if (installed || !qApp)
        return;
    installed = true;
    QApplication::setStyle(new HintStyle);
    qApp->installEventFilter(new HintFilter(qApp));
}

} // namespace

void setHintDelays(int pauseMs, int hidePauseMs)
{
    g_pause = std::max(0, pauseMs);
    g_hidePause = std::max(0, hidePauseMs);
    install();
}

int hintPause()
{
    return g_pause;
}

int hintHidePause()
{
    return g_hidePause;
}

} // namespace ui
