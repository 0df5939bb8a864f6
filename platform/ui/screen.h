#pragma once

class QWidget;

namespace ui {

// Places the window in the middle of the screen that shows it (the primary screen before it is
// shown).
void centreOnScreen(QWidget *window);

} // namespace ui
