#pragma once

// Passwords the program must later send on (the SMTP account, the fund-data service account and
// archive password) are kept in the user configuration file. They are written protected for the
// user (platform/secret) behind a mark; a value without the mark is in the older scrambled form
// and is still read, and goes protected the next time it is saved.

#include <optional>

#include <QString>

namespace config {
class IniFile;
}
class QWidget;

// Each character code c (as a Windows-1252 byte) becomes (2c - 1) modulo 256.
QString ScrambleText(const QString &text);
// Each character code c becomes (c + 1) div 2; the inverse of ScrambleText for codes 1 to 128.
QString UnscrambleText(const QString &text);

// The stored password; empty when the key is missing or a protected value cannot be read here.
// `unreadable`, when given, tells the second case apart: the value was protected on another
// machine or for another account (a copied configuration), and using the empty text in its place
// would send an empty password.
QString ReadStoredPassword(const config::IniFile &ini, const QString &section, const QString &key,
                           bool *unreadable = nullptr);
// Says that the stored password `prompt` ("ZIP Password") cannot be read here and asks for it
// again; what the user types, empty when they cancel.
QString AskAgainForStoredPassword(const QString &prompt, QWidget *parent);
// Writes `text` in the protected form; false (and the stored value unchanged) when it cannot be
// protected or written.
bool WriteStoredPassword(config::IniFile &ini, const QString &section, const QString &key, const QString &text);

// The protected text form of `text` as stored behind its mark; nullopt when it cannot be protected.
std::optional<QString> ProtectedPasswordText(const QString &text);
// Whether `stored` is in the protected form (else it is some older or plain form).
bool IsProtectedPasswordText(const QString &stored);
// The password of a protected text; empty when it cannot be read here.
QString UnprotectPasswordText(const QString &stored);
