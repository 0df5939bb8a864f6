#pragma once

// The program-wide hint delays as the user sets them from the Setup menu: how long the mouse
// rests on a control before its hint shows, and how long the hint stays. A whole number of
// milliseconds takes effect at once and is kept in the user configuration ([Defaults] HintPause,
// HintHidePause); anything else sets the default for this run and is not kept.

class QWidget;

namespace config {
class IniFile;
}

// "&Set Popup &Hint Pause" (default 200 ms).
void SetPopupHintDelay(config::IniFile *userIni, QWidget *parent = nullptr);
// "Set P&opup Hint Hide Pause" (default 2500 ms).
void SetPopupHintHidePause(config::IniFile *userIni, QWidget *parent = nullptr);
