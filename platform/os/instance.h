#pragma once

// The single-instance guard: one copy of the program per user. The lock is a file in the user's
// runtime folder held with flock, so the system lets go of it when the process ends, however it
// ends; there is no stale lock to clean up after a crash.

#include <QString>

namespace os {

// Takes the lock called `name` for the rest of the process and returns true; false when another
// process (or another holder in this one) has it, or it cannot be made. `folder`: where the lock
// file lies; empty: the user's runtime folder.
bool acquireInstanceLock(const QString &name, const QString &folder = {});

// Lets go of a lock this process holds (tests; the program keeps its lock to the end).
void releaseInstanceLock(const QString &name, const QString &folder = {});

// The user's runtime folder: $XDG_RUNTIME_DIR, else a folder of this user's own under /tmp.
QString runtimeFolder();

} // namespace os
