#pragma once

namespace kelo::platform {

// Tactile feedback. Desktops here have no such device; the real adapter does nothing.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void alignment() = 0;
};

} // namespace kelo::platform
