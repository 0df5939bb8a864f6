#pragma once

// How a stored telephone number (AAA-EEE-NNNN) becomes what the modem dials: a local call, a
// local call with its area code, or long distance with "1-", by the agent's own area code and the
// three lists of local exchanges and area codes kept in the user configuration file, with the
// dial prefix and suffix around it.

#include <QString>
#include <QStringList>

namespace config {
class IniFile;
}

inline constexpr const char *DialerSection = "Dialer Settings";
inline constexpr const char *LocalPrefixesSection = "Local Prefixes";
inline constexpr const char *LocalAreaPrefixesSection = "Local Area Prefixes";
inline constexpr const char *LocalAreaCodesSection = "Local Area Codes";
inline constexpr const char *DefaultInitString = "ATS11=55";

// The values of a list section ("0", "1", ... in key order).
QStringList ReadDialList(const config::IniFile &ini, const QString &section);
// Replaces the section by `values` as keys "0", "1", ...; an empty list removes the section.
bool WriteDialList(config::IniFile &ini, const QString &section, const QStringList &values);

// The string to dial for `number` (nullptr configuration: no area code, no lists, no prefix).
QString BuildDialString(const QString &number, const config::IniFile *ini);
// Letters replaced by their digits on a telephone keypad (Q, Z and everything else unchanged).
QString KeypadToDigits(const QString &text);
// Only what a modem may dial: digits, "*", "#", ",", "W", "P", "-" and blanks; anything else is
// dropped, so that nothing typed can become a modem command.
QString DialableText(const QString &text);
// The device of serial port `port` (1 to 4): [Dialer Settings] "COM<n> Device", by default
// "/dev/ttyS<n-1>".
QString SerialDeviceOfPort(const config::IniFile *ini, int port);
