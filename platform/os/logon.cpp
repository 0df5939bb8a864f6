/*
 * Looks up the effective user id in the user database first, then tries USER and LOGNAME in that
 * order; with none of them the name is empty.
 */
#include "platform/os/logon.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace os {

QString logonUserName()
{
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    for (const char *var : {"USER", "LOGNAME"}) {
        const QByteArray v = qgetenv(var);
        if (!v.isEmpty())
            return QString::fromLocal8Bit(v);
    }
    return {};
}

} // namespace os
