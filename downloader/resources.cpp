/*
 * Looks up the component's fixed texts by number in a switch, keeping no state.
 */
#include "downloader/resources.h"

namespace vykhttpdl {

QString LoadStringResource(int id)
{
    switch (id) {
    case IDS_PROJNAME: return QStringLiteral("VYKHTTPDL");
    case IDS_REQUEST_HEADER: return QStringLiteral("X-File-Requester: VYKHTTPDL (2.0)");
    default: return {};
    }
}

} // namespace vykhttpdl
