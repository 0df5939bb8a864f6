#pragma once

// Wildcard masks as a Windows user reads them: "*" any run of characters, "?" one character,
// letter case ignored, "*.*" every file (also one without an extension), "*." files without an
// extension, and a trailing ".*" that also takes a name without one. A mask's trailing blanks
// are ignored, as Windows ignores them in file names.

#include <QString>

namespace backup {

bool wildcardMatch(const QString &mask, const QString &name);

} // namespace backup
