#pragma once

// Word-processor defaults: each kind of rich-text editor starts new text with a font, a size and
// page margins the user chose once for that kind, kept in a section of the user configuration.

#include <QString>
#include <QStringList>

namespace config {
class IniFile;
}
namespace wp {
class Editor;
}

// The sections, one per editor kind, in the order the defaults dialog sorts them.
const QStringList &WordProcessingSections();

// Puts a section's values into an editor: the font and size of the text typed next, then the
// page margins (after telling the editor its text is about to change, which puts a bound row into
// edit). A margin that is not a number stops at that margin with the conversion error shown.
void ApplyWPDefaults(wp::Editor *editor, config::IniFile *userIni, const QString &section);
