/*
 * Both entry points share one prompt that shows the current delay, checks the typed text, stores a
 * valid number and then applies the result; the enum picks title, key, default and which delay
 * changes.
 */
#include "shell/hintsettings.h"

#include <QString>

#include "platform/config/inifile.h"
#include "platform/ui/hints.h"
#include "platform/ui/messages.h"

namespace {

enum class Delay { Pause, HidePause };

void askDelay(Delay which, config::IniFile *userIni, QWidget *parent)
{
    const bool pause = which == Delay::Pause;
    const int current = pause ? ui::hintPause() : ui::hintHidePause();
    QString text = QString::number(current);
    if (!ui::inputQuery(pause ? QStringLiteral("Set Popup Hint Pause") : QStringLiteral("Set Popup Hint Hide Pause"),
                        QStringLiteral("Delay in Milliseconds:"), text, parent))
        return;
    bool ok = false;
    // Empty text, "2.5" or a number too large for int leaves ok false, so each ends in the default
    // branch, as -5 does; 0 is accepted.
    int delay = text.trimmed().toInt(&ok);
    // A negative delay means nothing to the hints.
    ok = ok && delay >= 0;
    if (ok) {
        // Without a configuration the delay still applies, but only to this run.
        if (userIni)
            userIni->writeInteger(QStringLiteral("Defaults"),
                                  pause ? QStringLiteral("HintPause") : QStringLiteral("HintHidePause"), delay);
    } else {
        ui::showWarning(QStringLiteral("Invalid Value, default value used"), parent);
        delay = pause ? 200 : 2500;
    }
    // The setter takes both delays at once, so the one not being edited is read back and passed
    // unchanged.
    if (pause)
        ui::setHintDelays(delay, ui::hintHidePause());
    else
        ui::setHintDelays(ui::hintPause(), delay);
}

} // namespace

void SetPopupHintDelay(config::IniFile *userIni, QWidget *parent)
{
    askDelay(Delay::Pause, userIni, parent);
}

void SetPopupHintHidePause(config::IniFile *userIni, QWidget *parent)
{
    askDelay(Delay::HidePause, userIni, parent);
}
