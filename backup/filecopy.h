#pragma once

// One file copied in 16 KB pieces under a progress window with a Cancel button ("Copying
// Files...."). Every copy of the portable copy goes through it.

#include <functional>
#include <stdexcept>

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

namespace backup {

class TFileProg : public QDialog
{
    Q_OBJECT
public:
    explicit TFileProg(QWidget *owner = nullptr);
    QProgressBar *Gauge = nullptr;
    QLabel *FileLabel = nullptr;
    QPushButton *CancelBtn = nullptr;
    bool Cancelled = false;
};

// Raised when the source cannot be opened or the destination cannot be written.
class FileCopyError : public std::runtime_error
{
public:
    explicit FileCopyError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

class TFileCopy
{
public:
    QString FileSource;
    QString FileDestination;

    // Copies FileSource to FileDestination; false when the user pressed Cancel. The copy is
    // written beside the destination and takes its place only when whole: a cancelled or failed
    // copy leaves an earlier file of that name as it was. Throws FileCopyError.
    bool Execute(QWidget *owner = nullptr);

    // Called after each piece with the progress window (tests press Cancel through it).
    std::function<void(TFileProg &)> onPiece;
};

} // namespace backup
