#pragma once

// Where a save dialog starts. The process's working folder (the program folder, as a rule) is no
// place for the user's files: a dialog starts in the folder the caller prefers (a configured
// documents folder) when there is one, else where the user last saved something in this run,
// else in the user's documents folder.
//
//   QFileDialog dlg(this, title, ui::saveDialogFolder(configuredFolder), filter);
//   ...
//   ui::rememberSaveFolder(dlg.selectedFiles().first());

#include <QString>

namespace ui {

// `preferred` when it is an existing folder; otherwise the folder of the last file passed to
// rememberSaveFolder; otherwise the user's documents folder, or the home folder without one.
QString saveDialogFolder(const QString &preferred = {});

// Notes the folder of `file`, just chosen in a save dialog, as the last one used; an empty name
// forgets it.
void rememberSaveFolder(const QString &file);

} // namespace ui
