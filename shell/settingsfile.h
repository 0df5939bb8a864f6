#pragma once

// What the settings dialogs share: the user configuration file they read and write (and a new one
// made), and the one message for a file that refuses the write (the folder is gone or read-only),
// so that a dialog never closes as though its settings were kept when they were not.

class QLineEdit;
class QString;
class QWidget;

namespace config {
class IniFile;
}

// Writes a new user configuration file at `path`: the ten sections, each a header line followed
// by one empty line. Makes the folder when it is missing. True when the file was written; a file
// already there is never replaced.
bool WriteNewUserIni(const QString &path);

// Tells the user that `ini` could not be written; the dialog stays open with the user's input.
void ReportSettingsNotSaved(const config::IniFile &ini, QWidget *parent);

// Makes `edit` a password edit that shows each typed character as "*", as the program's password
// fields always have, rather than the style's own dot.
void MaskWithStars(QLineEdit *edit);
