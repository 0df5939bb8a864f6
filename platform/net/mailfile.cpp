/*
 * Reads a whole file into memory and appends it to a mail message as an attachment; when the file
 * cannot be opened, the message stays as it was.
 */
#include "platform/net/mailfile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace net {

bool attachFile(MailMessage &message, const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The attachment \"%1\" cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    MailAttachment attachment;
    // For "/tmp/a.pdf" this gives "a.pdf".
    attachment.fileName = QFileInfo(path).fileName().toStdString();
    attachment.contentType = QMimeDatabase().mimeTypeForFile(path).name().toStdString();
    attachment.data = file.readAll().toStdString();
    message.attachments.push_back(std::move(attachment));
    return true;
}

} // namespace net
