#pragma once

// The hourglass for the life of the object: shown at construction, the earlier cursor back at
// destruction, also when the work in between ends with an exception. Guards nest.

namespace ui {

class WaitCursor
{
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace ui
