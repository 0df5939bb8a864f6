#pragma once

// The mounted file systems, read from /proc/self/mountinfo: what a drive is on this system.

#include <optional>
#include <vector>

#include <QString>

namespace os {

struct MountEntry
{
    QString mountPoint;  // where it is mounted
    QString source;      // the device or share ("/dev/sdb1", "//server/share")
    QString fsType;      // "ext4", "vfat", "cifs", ...
    unsigned major = 0;  // device number of the file system
    unsigned minor = 0;
};

// Every entry of a mountinfo file, in file order (later entries are mounted on top of earlier
// ones). `mountInfoFile` defaults to /proc/self/mountinfo; tests give their own.
std::vector<MountEntry> readMounts(const QString &mountInfoFile = {});

// The entry that holds `path` (the closest existing folder above it when it does not exist).
std::optional<MountEntry> mountEntryOf(const QString &path, const QString &mountInfoFile = {});

} // namespace os
