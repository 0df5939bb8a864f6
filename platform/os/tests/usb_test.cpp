/*
 * Checks which mounted file systems count as USB drives, using a made-up /sys tree and mount table
 * in a temporary folder. FakeMachine builds both, and the tests pass their paths to the functions
 * in place of the real ones. A mount is tied to its device by number or by source name, and the
 * device's place in the tree tells whether it hangs on a USB bus.
 */
#include <QFile>

#include <gtest/gtest.h>

#include "platform/os/logon.h"
#include "platform/os/usb.h"
#include "testsupport/support/tempdir.h"

namespace {

// A /sys tree and mount table with an internal disk (sda, SATA), a USB stick (sdb) and an
// encrypted volume (dm-0) opened on a second USB stick (sdc).
class FakeMachine
{
public:
    FakeMachine()
    {
        sys = dir.file("sys");
        device("8:1", "devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda1");
        device("8:17", "devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb/sdb1");
        const QString sdc = device("8:33", "devices/pci0000:00/0000:00:14.0/usb2/2-2/2-2:1.0/host7/target7:0:0/7:0:0:0/block/sdc/sdc1");
        // The volume's own path is under "virtual" and names no bus; only the link in "slaves"
        // leads to the USB stick below it.
        const QString dm = device("254:0", "devices/virtual/block/dm-0");
        QDir().mkpath(dm + "/slaves");
        QFile::link(sdc, dm + "/slaves/sdc1");
        // btrfs reports its own device number; the source names the device.
        device("", "devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0/host8/target8:0:0/8:0:0:0/block/sdd/sdd1");
        // The btrfs row has number 0:51, which has no entry in dev/block, so the device can be
        // reached only through the name sdd1 here.
        QDir().mkpath(sys + "/class/block");
        QFile::link(sys + "/devices/pci0000:00/0000:00:14.0/usb3/3-1/3-1:1.0/host8/target8:0:0/8:0:0:0/block/sdd/sdd1",
                    sys + "/class/block/sdd1");

        for (const char *m : {"stick", "vault", "btr", "net"})
            QDir().mkpath(dir.file(m));
        // The share has neither a numbered entry nor a block device as its source, so nothing ties
        // it to USB.
        mountInfo = dir.write("mountinfo",
                              ("1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                               "2 1 8:17 / " + dir.file("stick") + " rw - vfat /dev/sdb1 rw\n"
                               "3 1 254:0 / " + dir.file("vault") + " rw - ext4 /dev/mapper/vault rw\n"
                               "4 1 0:51 / " + dir.file("btr") + " rw - btrfs /dev/sdd1 rw\n"
                               "5 1 0:60 / " + dir.file("net") + " rw - cifs //server/share rw\n")
                                  .toUtf8());
    }

    // Makes the device folder and, when a number is given, the link from dev/block/<number> to it,
    // as the kernel lays it out. An empty number makes no link. Returns the folder, so that other
    // links can point to it.
    QString device(const QString &number, const QString &place)
    {
        const QString full = sys + "/" + place;
        QDir().mkpath(full);
        if (!number.isEmpty()) {
            QDir().mkpath(sys + "/dev/block");
            QFile::link(full, sys + "/dev/block/" + number);
        }
        return full;
    }

    testsupport::TempDir dir;
    QString sys;
    QString mountInfo;
};

} // namespace

TEST(UsbDrive, ListsTheMountPointsOfUsbFileSystems)
{
    FakeMachine m;
    // The list follows the order of the mount table and leaves out the internal disk and the
    // share.
    EXPECT_EQ(os::usbMountPoints(m.mountInfo, m.sys), QStringList({m.dir.file("stick"), m.dir.file("vault"), m.dir.file("btr")}));
}

TEST(UsbDrive, TellsUsbMountsFromOthers)
{
    FakeMachine m;
    // "other" is no mount point, so its path falls to "/" on the internal disk. Most of these
    // files do not exist; the mount that holds the path decides.
    struct
    {
        const char *name;
        QString path;
        bool usb;
    } cases[] = {
        {"internal disk", m.dir.file("other/QUORVIN7/STARTUP.INI"), false},
        {"USB stick", m.dir.file("stick/QUORVIN7/STARTUP.INI"), true},
        {"mount point itself", m.dir.file("stick"), true},
        {"encrypted volume on a USB stick", m.dir.file("vault/q"), true},
        {"btrfs on a USB stick", m.dir.file("btr/q"), true},
        {"network share", m.dir.file("net/q"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os::isUsbDrive(c.path, m.mountInfo, m.sys), c.usb);
    }
}

TEST(UsbDrive, UnknownDeviceIsNotUsb)
{
    testsupport::TempDir dir;
    // With neither a mount table nor a device tree to read, the answer is false rather than an
    // error.
    EXPECT_FALSE(os::isUsbDrive(dir.path(), dir.file("no-mountinfo"), dir.file("no-sys")));
    // The real machine answers without failing; its test folder is not on a USB stick.
    EXPECT_FALSE(os::isUsbDrive(dir.path()));
}

TEST(LogonUser, HasAName)
{
    EXPECT_FALSE(os::logonUserName().isEmpty());
}
