/*
 * Turns stored numbers into dial strings and keeps the lists of local codes they are judged by.
 * The functions hold no state: everything comes from the arguments and the configuration passed
 * in. BuildDialString picks the form of the number through ReadDialList, while KeypadToDigits and
 * DialableText work on plain text.
 */
#include "clients/dialing.h"

#include "platform/config/inifile.h"

QStringList ReadDialList(const config::IniFile &ini, const QString &section)
{
    QStringList values;
    for (const auto &[key, value] : ini.sectionValues(section))
        values << value;
    return values;
}

// The old section goes first, so a shorter list leaves no old entries behind. Each writeString
// stands before "&& ok" so that it still runs after an earlier failure; the result is true only if
// every step succeeded.
bool WriteDialList(config::IniFile &ini, const QString &section, const QStringList &values)
{
    bool ok = ini.eraseSection(section);
    for (int i = 0; i < values.size(); ++i)
        ok = ini.writeString(section, QString::number(i), values[i]) && ok;
    return ok;
}

// With area code 212, "212-555-0123" becomes "555-0123" if 555 is in Local Prefixes, stays whole
// if it is only in Local Area Prefixes, and otherwise becomes "1-212-555-0123". A foreign area
// code needs both its code and its exchange listed to avoid the "1-". Positions are fixed, so the
// number must have the dashes.
QString BuildDialString(const QString &number, const config::IniFile *ini)
{
    const QString section = QString::fromLatin1(DialerSection);
    const QString area = ini ? ini->readString(section, QStringLiteral("Area Code")).left(3) : QString();
    const QString numArea = number.left(3);
    const QString exchange = number.mid(4, 3);
    auto listed = [ini](const char *list, const QString &code) {
        return ini && ReadDialList(*ini, QString::fromLatin1(list)).contains(code);
    };
    QString local;
    if (!area.isEmpty() && numArea == area) {
        if (listed(LocalPrefixesSection, exchange))
            local = number.mid(4, 8);
        else if (listed(LocalAreaPrefixesSection, exchange))
            local = number.left(14);
    } else if (listed(LocalAreaCodesSection, numArea) && listed(LocalAreaPrefixesSection, exchange)) {
        local = number.left(14);
    }
    const QString prefix = ini ? ini->readString(section, QStringLiteral("Dial Prefix")).left(64) : QString();
    const QString suffix = ini ? ini->readString(section, QStringLiteral("Dial Suffix")).left(64) : QString();
    return local.isEmpty() ? prefix + QStringLiteral("1-") + number + suffix : prefix + local + suffix;
}

// The index in Keys plus 2 is the digit: "h" is found in "GHI" at index 2 and gives "4". The test
// for codes below 128 keeps other characters from being cut down to a matching byte.
QString KeypadToDigits(const QString &text)
{
    static const char *const Keys[] = {"ABC", "DEF", "GHI", "JKL", "MNO", "PRS", "TUV", "WXY"};
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        QChar digit = c;
        const QChar upper = c.toUpper();
        for (int k = 0; k < 8; ++k)
            if (upper.unicode() < 128 && QByteArray(Keys[k]).contains(char(upper.unicode())))
                digit = QChar('2' + k);
        out += digit;
    }
    return out;
}

// "(555) 0123" comes out as "555 0123", and a small "w" or "p" as a capital. The test below 128
// excludes digits of other scripts, which isDigit accepts.
QString DialableText(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const QChar u = c.toUpper();
        if (c.isDigit() && c.unicode() < 128)
            out += c;
        else if (QStringLiteral("*#,WP- ").contains(u))
            out += u;
    }
    return out;
}

// Port 3 reads "COM3 Device" and falls back to "/dev/ttyS2" when that is missing or blank. Ports
// below 1 fall back to "/dev/ttyS0".
QString SerialDeviceOfPort(const config::IniFile *ini, int port)
{
    const QString fallback = QStringLiteral("/dev/ttyS%1").arg(std::max(port, 1) - 1);
    if (!ini)
        return fallback;
    const QString device = ini->readString(QString::fromLatin1(DialerSection), QStringLiteral("COM%1 Device").arg(port)).trimmed();
    return device.isEmpty() ? fallback : device;
}
