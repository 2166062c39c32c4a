#pragma once

namespace kelo::platform {

// Whether Kelo starts when the user logs in.
class Autostart {
public:
    virtual ~Autostart() = default;
    // Whether it is on now, as the desktop will see it at the next login.
    virtual bool isEnabled() = 0;
    // Turns it on or off; false when that could not be done (nothing changed).
    virtual bool setEnabled(bool enabled) = 0;
};

} // namespace kelo::platform
