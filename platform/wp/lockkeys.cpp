/*
 * Finds each lock's state by the ending of the light's name, reading the directory afresh on every
 * call.
 */
#include "platform/wp/lockkeys.h"

#include <QDir>
#include <QFile>

namespace wp {

namespace {

bool anyLightOn(const QString &suffix)
{
    const QDir leds(QStringLiteral("/sys/class/leds"));
    for (const QString &name : leds.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        if (!name.endsWith(suffix))
            continue;
        QFile brightness(leds.filePath(name + QStringLiteral("/brightness")));
        // "1\n" trims to 1 and counts as on; an unreadable file is passed over.
        if (brightness.open(QIODevice::ReadOnly) && brightness.readAll().trimmed().toInt() > 0)
            return true;
    }
    return false;
}

} // namespace

LockKeys lockKeys()
{
    return LockKeys{anyLightOn(QStringLiteral("::capslock")), anyLightOn(QStringLiteral("::numlock"))};
}

} // namespace wp
