#pragma once

// Whether a path lies on a USB drive: the mount that holds the path, its block device, and
// whether that device hangs on a USB bus in /sys.

#include <QString>
#include <QStringList>

namespace os {

// True when the file system that holds `path` is on a USB device (also through a partition, a
// device-mapper or other stacked device); false when that cannot be told.
bool isUsbDrive(const QString &path);

// The same against another mount table and another /sys tree (tests).
bool isUsbDrive(const QString &path, const QString &mountInfoFile, const QString &sysRoot);

// The mount points of the file systems on USB devices (the drives a portable copy can go on),
// in mount-table order, each once.
QStringList usbMountPoints();
QStringList usbMountPoints(const QString &mountInfoFile, const QString &sysRoot);

} // namespace os
