#pragma once

// What the two windows of the portable copy share: where they find the installation, the USB
// drives and the main window's connections, and the pieces of window both show.

#include <functional>

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace config {
class IniFile;
}

namespace backup {

struct PortableCopyContext
{
    config::IniFile *userIni = nullptr;   // PELKW.INI of the installation in use
    QString programFolder;
    // The mount points of the USB drives (os::usbMountPoints when empty).
    std::function<QStringList()> listDrives;
    // Closes (false) or opens again (true) the main window's five database connections; may throw.
    std::function<void(bool)> setConnected;
};

// The folder on a drive that holds the portable copy.
QString PortableRoot(const QString &drive);
// `relative` ("data\\client.abs") below `root`, matched to the case of what exists there.
QString PortablePath(const QString &root, const QString &relative);

// The drive list and folder row both windows start with.
class PortableCopyWindow : public QDialog
{
    Q_OBJECT
public:
    PortableCopyWindow(const PortableCopyContext &context, QWidget *owner);

    QComboBox *cbUSBDrives = nullptr;
    QLineEdit *deQuorvinFolder = nullptr;
    QPushButton *deQuorvinBrowse = nullptr;
    QPlainTextEdit *Memo1 = nullptr;

    // The selected drive's mount point; empty when there is none.
    QString selectedDrive() const;
    // Adds a line to the log memo and lets it paint.
    void log(const QString &line);
    // Writes the memo's lines to `name` in the selected program folder (replacing it).
    void saveLog(const QString &name);

protected:
    // Fills the drive list; false when there is no USB drive (the list says so and is disabled).
    bool fillDrives();
    QString configured(const char *section, const char *key) const;

    PortableCopyContext m_context;
};

} // namespace backup
