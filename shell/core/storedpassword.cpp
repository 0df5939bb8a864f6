/*
 * Turns passwords into text for the configuration file and back. Writing goes one way: protect,
 * Base64, mark, then the ini value. Reading branches on the mark: a marked value is unprotected,
 * any other is unscrambled. A failure to unprotect travels as nullopt inside and ends as an empty
 * text, so only the flag of ReadStoredPassword tells it from an empty password.
 */
#include "shell/core/storedpassword.h"

#include "platform/config/inifile.h"
#include "platform/os/text1252.h"
#include "platform/secret/secret.h"
#include "platform/ui/messages.h"

namespace {

// Scrambled characters all have odd codes, so a mark that starts with an even one ('@' is 64)
// can never be mistaken for an old value.
const QString kProtectedMark = QStringLiteral("@P1:");

template<typename F>
QString mapCodes(const QString &text, F f)
{
    QByteArray bytes = os::toWindows1252(text);
    // The cast keeps codes above 127 from turning negative where char is signed.
    for (char &b : bytes)
        b = char(f(static_cast<unsigned char>(b)) & 0xFF);
    return os::fromWindows1252(bytes);
}

} // namespace

QString ScrambleText(const QString &text)
{
    // Adding 255 is subtracting 1 modulo 256 without going below zero for code 0. For 'a', 97
    // gives 194 + 255 = 449, which leaves 193.
    return mapCodes(text, [](unsigned c) { return (2 * c + 255) % 256; });
}

QString UnscrambleText(const QString &text)
{
    // 193 gives 194 / 2 = 97 again. The result never exceeds 128: code 129 scrambles to 1, and 1
    // comes back as 1.
    return mapCodes(text, [](unsigned c) { return (c + 1) / 2; });
}

std::optional<QString> ProtectedPasswordText(const QString &text)
{
    // UTF-8 rather than Windows-1252, so characters outside that code page survive the round trip.
    const std::optional<QByteArray> blob = secret::protect(text.toUtf8());
    if (!blob)
        return std::nullopt;
    return kProtectedMark + QString::fromLatin1(blob->toBase64());
}

bool IsProtectedPasswordText(const QString &stored)
{
    return stored.startsWith(kProtectedMark);
}

namespace {

std::optional<QString> unprotect(const QString &stored)
{
    // With this option a character outside Base64 gives an empty blob; by default Qt would skip it
    // and decode the rest.
    const QByteArray blob = QByteArray::fromBase64(stored.mid(kProtectedMark.size()).toLatin1(),
                                                   QByteArray::AbortOnBase64DecodingErrors);
    const std::optional<QByteArray> plain = secret::unprotect(blob);
    if (!plain)
        return std::nullopt;
    return QString::fromUtf8(*plain);
}

} // namespace

QString UnprotectPasswordText(const QString &stored)
{
    return unprotect(stored).value_or(QString());
}

QString ReadStoredPassword(const config::IniFile &ini, const QString &section, const QString &key, bool *unreadable)
{
    // Cleared before any return, so a flag left true by an earlier call does not carry over.
    if (unreadable)
        *unreadable = false;
    const QString stored = ini.readString(section, key);
    if (!IsProtectedPasswordText(stored))
        return UnscrambleText(stored);
    const std::optional<QString> plain = unprotect(stored);
    if (!plain && unreadable)
        *unreadable = true;
    return plain.value_or(QString());
}

QString AskAgainForStoredPassword(const QString &prompt, QWidget *parent)
{
    ui::showWarning(QStringLiteral("The stored %1 cannot be read here: it was saved on another computer or by "
                                   "another user. Please type it again.")
                        .arg(prompt),
                    parent);
    QString typed;
    if (!ui::inputQuery(prompt, prompt, typed, parent, true))
        return {};
    return typed;
}

bool WriteStoredPassword(config::IniFile &ini, const QString &section, const QString &key, const QString &text)
{
    const std::optional<QString> stored = ProtectedPasswordText(text);
    // The ini file is touched only once protection has succeeded.
    return stored && ini.writeString(section, key, *stored);
}
