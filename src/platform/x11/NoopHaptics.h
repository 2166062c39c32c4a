#pragma once

#include "platform/Haptics.h"

namespace kelo::platform::x11 {

// Desktops here have no tactile device.
class NoopHaptics final : public Haptics {
public:
    void alignment() override {}
};

} // namespace kelo::platform::x11
