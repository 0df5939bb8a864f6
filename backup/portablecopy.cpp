/*
 * Holds the drive list, folder row and log memo of the portable copy windows and resolves paths on
 * the drive. The constructor only creates the widgets and puts them in no layout, so a derived
 * window has to place them and call fillDrives() itself. The log lives in the memo until saveLog()
 * writes it out.
 */
#include "backup/portablecopy.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>

#include "platform/config/inifile.h"
#include "platform/os/paths.h"
#include "platform/os/usb.h"

namespace backup {

QString PortableRoot(const QString &drive)
{
    return os::toLocalPath(QStringLiteral("quorvin7"), drive);
}

QString PortablePath(const QString &root, const QString &relative)
{
    return os::toLocalPath(relative, root);
}

PortableCopyWindow::PortableCopyWindow(const PortableCopyContext &context, QWidget *owner) : QDialog(owner), m_context(context)
{
    cbUSBDrives = new QComboBox(this);
    deQuorvinFolder = new QLineEdit(this);
    deQuorvinFolder->setText(QDir::toNativeSeparators(context.programFolder));
    deQuorvinBrowse = new QPushButton(QStringLiteral("..."), this);
    deQuorvinBrowse->setToolTip(QStringLiteral("Browse for the folder"));
    connect(deQuorvinBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, QString(), deQuorvinFolder->text());
        if (!folder.isEmpty())
            deQuorvinFolder->setText(QDir::toNativeSeparators(folder));
    });
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMinimumHeight(180);
}

bool PortableCopyWindow::fillDrives()
{
    const QStringList drives = m_context.listDrives ? m_context.listDrives() : os::usbMountPoints();
    cbUSBDrives->clear();
    // The item shows the native form but carries the path as listed, which is what selectedDrive()
    // returns.
    for (const QString &drive : drives)
        cbUSBDrives->addItem(QDir::toNativeSeparators(drive), drive);
    if (drives.isEmpty()) {
        // Added without item data, so selectedDrive() gives an empty string for it.
        cbUSBDrives->addItem(QStringLiteral("no valid flash drives"));
        cbUSBDrives->setEnabled(false);
        return false;
    }
    cbUSBDrives->setCurrentIndex(0);
    return true;
}

QString PortableCopyWindow::selectedDrive() const
{
    return cbUSBDrives->currentData().toString();
}

QString PortableCopyWindow::configured(const char *section, const char *key) const
{
    if (!m_context.userIni)
        return {};
    return os::toLocalPath(m_context.userIni->readString(QString::fromLatin1(section), QString::fromLatin1(key)).trimmed());
}

void PortableCopyWindow::log(const QString &line)
{
    Memo1->appendPlainText(line);
    // Paints the line during a long copy; it also delivers clicks, so slots can run before log()
    // returns.
    QCoreApplication::processEvents();
}

void PortableCopyWindow::saveLog(const QString &name)
{
    // QSaveFile writes to a temporary file and replaces the old log only at commit().
    QSaveFile file(QDir(os::toLocalPath(deQuorvinFolder->text())).filePath(name));
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        file.write(Memo1->toPlainText().toUtf8() + '\n');
        file.commit();
    }
}

} // namespace backup
