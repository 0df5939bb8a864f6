/*
 * Picks a save dialog's starting folder by testing the candidates on disk at each call; the
 * remembered one lives only in memory.
 */
#include "platform/ui/savefolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ui {

namespace {

QString &lastFolder()
{
    static QString folder;
    return folder;
}

bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

QString saveDialogFolder(const QString &preferred)
{
    if (isFolder(preferred))
        return preferred;
    // Tested again because the folder may have gone since it was noted.
    if (isFolder(lastFolder()))
        return lastFolder();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return isFolder(documents) ? documents : QDir::homePath();
}

void rememberSaveFolder(const QString &file)
{
    // Drops the file name: "/a/b/c.txt" leaves "/a/b".
    lastFolder() = file.isEmpty() ? QString() : QFileInfo(file).absolutePath();
}

} // namespace ui
