#pragma once

// Alt+letter on the buttons of a child window of the main window's area. The main window's menu
// bar holds Alt+letters of its own ("&Agent", "&Help"), and a child's button with the same letter
// ("&Add") would make the key ambiguous, so that neither answers. While the focus is inside the
// child, its own buttons come first, as they do in a dialog:
//
//   ui::giveMnemonicsPriority(this);   // in the child window's constructor
//
// Only enabled, visible buttons of the window count; a letter none of them has goes on to the
// main window as before.

class QWidget;

namespace ui {

void giveMnemonicsPriority(QWidget *window);

} // namespace ui
