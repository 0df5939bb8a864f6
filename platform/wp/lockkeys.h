#pragma once

// Whether Caps Lock and Num Lock are on, for status bars. Read from the keyboard lights the
// kernel shows under /sys/class/leds; where there are none, both read as off.

namespace wp {

struct LockKeys
{
    bool capsLock = false;
    bool numLock = false;
};

LockKeys lockKeys();

} // namespace wp
