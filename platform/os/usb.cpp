#include "platform/os/usb.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/os/mounts.h"
#include "platform/os/paths.h"

namespace os {

namespace {

// The device's place in /sys/devices passes through a USB bus ("usb1", "usb2", ...).
bool onUsbBus(const QString &devicePath)
{
    static const QRegularExpression bus(QStringLiteral("^usb\\d+$"));
    for (const QString &part : devicePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (bus.match(part).hasMatch())
            return true;
    }
    return false;
}

// A block device in /sys, or one of the devices it is built on (device-mapper, RAID, ...).
bool blockDeviceOnUsb(const QString &sysBlockDir, int depth)
{
    const QFileInfo fi(sysBlockDir);
    if (!fi.exists() || depth > 4)
        return false;
    const QString real = fi.canonicalFilePath();
    if (onUsbBus(real))
        return true;
    const QDir slaves(joinPath(real, QStringLiteral("slaves")));
    for (const QString &s : slaves.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (blockDeviceOnUsb(slaves.filePath(s), depth + 1))
            return true;
    }
    return false;
}

} // namespace

bool isUsbDrive(const QString &path)
{
    return isUsbDrive(path, {}, QStringLiteral("/sys"));
}

static bool mountOnUsb(const MountEntry *mount, const QString &sysRoot)
{
    const QString byNumber = joinPath(sysRoot, QStringLiteral("dev/block/%1:%2").arg(mount->major).arg(mount->minor));
    if (QFileInfo::exists(byNumber))
        return blockDeviceOnUsb(byNumber, 0);
    // File systems such as btrfs report a device number of their own; the mounted device's name
    // still leads to it.
    if (mount->source.startsWith(QLatin1String("/dev/"))) {
        const QString dev = QFileInfo(mount->source).canonicalFilePath();
        const QString name = QFileInfo(dev.isEmpty() ? mount->source : dev).fileName();
        return blockDeviceOnUsb(joinPath(sysRoot, QStringLiteral("class/block/") + name), 0);
    }
    return false;
}

bool isUsbDrive(const QString &path, const QString &mountInfoFile, const QString &sysRoot)
{
    const std::optional<MountEntry> mount = mountEntryOf(path, mountInfoFile);
    return mount && mountOnUsb(&*mount, sysRoot);
}

QStringList usbMountPoints()
{
    return usbMountPoints({}, QStringLiteral("/sys"));
}

QStringList usbMountPoints(const QString &mountInfoFile, const QString &sysRoot)
{
    QStringList points;
    for (const MountEntry &mount : readMounts(mountInfoFile))
        if (!points.contains(mount.mountPoint) && mountOnUsb(&mount, sysRoot))
            points << mount.mountPoint;
    return points;
}

} // namespace os
