#pragma once

// Program-wide timing of control hints (tool tips): how long the mouse must rest on a control
// before its hint shows, and how long the hint stays. A control that sets its own duration keeps
// it.

namespace ui {

void setHintDelays(int pauseMs, int hidePauseMs);
int hintPause();
int hintHidePause();

} // namespace ui
