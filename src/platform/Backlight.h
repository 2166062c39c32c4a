#pragma once

#include <optional>

namespace kelo::platform {

// The main display's backlight.
class Backlight {
public:
    virtual ~Backlight() = default;
    // 0…1; none when the machine has no backlight or it cannot be read.
    virtual std::optional<double> brightness() = 0;
    // False when the brightness was not set.
    virtual bool setBrightness(double fraction) = 0;
};

} // namespace kelo::platform
