#pragma once

// Files the program makes in the user's folders hold client data, account settings and logs: each
// is made readable and writable by the user alone, and each folder it makes usable by the user
// alone. A file or folder that exists already keeps its mode: an administrator may have shared it
// on purpose.

#include <QString>

namespace os {

// From now on every file and folder this process makes, through any library, is closed to other
// users (the file-creation mask 077). Called once at program start.
void keepNewFilesPrivate();

// Makes `folder` and any missing folder above it, each new one with mode 0700; true when it is
// a folder afterwards.
bool makePrivateFolder(const QString &folder);

// Makes the empty file `path` with mode 0600; false when it exists already or cannot be made.
// Libraries that make their files with the usual mode keep 0600 when they find the file there.
bool createPrivateFile(const QString &path);

// A name or path as a message shows it: at most `maxChars` characters, longer ones keep their
// start and end around "...", so that a huge configuration value cannot swamp a message.
QString nameForMessage(const QString &name, int maxChars = 260);

} // namespace os
