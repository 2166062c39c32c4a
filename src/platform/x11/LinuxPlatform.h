#pragma once

#include "platform/Platform.h"

#include <memory>

namespace kelo::platform {

// The platform of a Linux X11 desktop on $DISPLAY; nullptr (with a message in
// the log) when no X display can be opened.
std::unique_ptr<Platform> makeLinuxPlatform();

} // namespace kelo::platform
