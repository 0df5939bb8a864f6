#pragma once

// The component's string resources.

#include <QString>

namespace vykhttpdl {

enum StringResource {
    IDS_PROJNAME = 100,       // "VYKHTTPDL"
    IDS_REQUEST_HEADER = 101, // the requester header line of every request
};

// The text of a string resource; empty for an unknown number.
QString LoadStringResource(int id);

} // namespace vykhttpdl
