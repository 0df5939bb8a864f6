#pragma once

#include <QString>

namespace os {

// The name the user logged on with.
QString logonUserName();

} // namespace os
