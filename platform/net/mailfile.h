#pragma once

// A file from disk as a mail attachment: the name the receiver sees (without its folder), the
// type its name and contents tell, and its bytes.

#include <QString>

#include "platform/net/smtp.h"

namespace net {

// Adds the file at `path` after the message's other attachments; false, with the reason in
// `error`, when it cannot be read.
bool attachFile(MailMessage &message, const QString &path, QString *error);

} // namespace net
