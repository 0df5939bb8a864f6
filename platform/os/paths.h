#pragma once

// Windows paths on this system. Configuration files and database rows hold paths the Windows way
// ("C:\QUORVIN7\PELKW.INI", "data\clients.abs", "\\server\share\quorvin"); this is the one place
// that turns them into local paths and back:
//
//  - a drive letter stands for the drive-letter root: the user's home folder, or, when the
//    program runs from a USB drive, the mount point of that drive (setDriveLetterRoot). So the
//    default folder "C:\QUORVIN7" is "QUORVIN7" under the home folder;
//  - "\\server\share\rest" is "rest" under the mount point of that share when it is mounted
//    (cifs), otherwise "//server/share/rest";
//  - a relative path stays relative unless a base folder is given;
//  - a path that is already local ("/srv/quorvin/PELKW.INI") is left alone.
//
// Windows names are not case-sensitive and files copied from Windows keep their spelling, so a
// path whose exact spelling does not exist is matched against the existing entries, folder by
// folder, without regard to letter case.
//
// The inverse, toStoredPath, writes paths under the drive-letter root as "C:\..." and others as
// they are, so that a stored path survives a round trip.
//
// Paths are joined with the platform separator; none of these functions leaves a final
// separator unless the path is the root folder.

#include <QString>

namespace os {

// The folder of the program file, without a final separator.
QString programFolder();
// Replaces the program folder (tests, or a portable copy started from elsewhere); empty: the
// folder of the executable again.
void setProgramFolder(const QString &folder);

// The user's home folder.
QString homeFolder();

// Where paths with a drive letter land; the home folder unless set.
QString driveLetterRoot();
// Sets the drive-letter root; empty: the home folder again.
void setDriveLetterRoot(const QString &root);

// `folder` + separator + `name`, without doubling separators; an empty folder gives `name`.
QString joinPath(const QString &folder, const QString &name);
// `path` without final separators ("/" stays "/").
QString withoutTrailingSeparator(const QString &path);

// The mount point of the file system that holds `path` (the closest existing folder above it
// when `path` does not exist yet); "/" when nothing better is known. This is what a drive letter
// of the path means here.
QString mountPointOf(const QString &path);

// A stored (Windows-style or local) path as a local path. `relativeBase`: the folder a relative
// path is taken from; empty keeps it relative. An empty path gives the empty path.
QString toLocalPath(const QString &stored, const QString &relativeBase = {});

// A local path in the stored form (see above).
QString toStoredPath(const QString &local);

// True when `path` is written the Windows way: a drive letter, a UNC name or backslashes.
bool isWindowsStyle(const QString &path);

} // namespace os
