#pragma once

// Small things the person windows share: where a window keeps its settings, edits that type in
// upper case, and the Help button of a dialog.

#include <QString>

class QLineEdit;
class QWidget;

namespace ui {
class FormStorage;
}

// Form storage for `form` under `section`: the main window's (registry, or the user configuration
// file from a USB drive); without a main window (tools, tests) the user's registry store.
ui::FormStorage *attachWindowStorage(QWidget *form, const QString &section);

// Letters typed into `edit` are made upper case.
void setUpperCase(QLineEdit *edit);

// A Help button's answer: the help file cannot be shown on this system.
void showHelpContext(QWidget *parent, int context);
