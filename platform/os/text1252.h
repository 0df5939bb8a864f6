#pragma once

// Windows-1252, the code page of every text file that comes from the Windows world: old
// configuration files, fund-data files, CSV files. A text file from outside is Windows-1252
// unless it starts with a UTF-8 byte-order mark.
//
// The five byte values that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the C1 control characters of the same number, as Windows itself maps them, so that every byte
// string survives a decode and encode unchanged.

#include <QByteArray>
#include <QString>

namespace os {

QString fromWindows1252(const QByteArray &bytes);

// Characters that Windows-1252 cannot hold become '?'; `lossless` (when given) tells whether
// every character could be held.
QByteArray toWindows1252(const QString &text, bool *lossless = nullptr);

// True when every character of `text` has a Windows-1252 byte.
bool fitsWindows1252(const QString &text);

// The text of a file from outside: UTF-8 after a byte-order mark (which is dropped), otherwise
// Windows-1252.
QString decodeExternalText(const QByteArray &bytes);

// True when `bytes` starts with the UTF-8 byte-order mark.
bool hasUtf8Bom(const QByteArray &bytes);

} // namespace os
