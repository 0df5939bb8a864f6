#pragma once

// What the settings dialogs share: the user configuration file they read and write, and the one
// message for a file that refuses the write (the folder is gone or read-only), so that a dialog
// never closes as though its settings were kept when they were not.

class QLineEdit;
class QWidget;

namespace config {
class IniFile;
}

// Tells the user that `ini` could not be written; the dialog stays open with the user's input.
void ReportSettingsNotSaved(const config::IniFile &ini, QWidget *parent);

// Makes `edit` a password edit that shows each typed character as "*", as the program's password
// fields always have, rather than the style's own dot.
void MaskWithStars(QLineEdit *edit);
