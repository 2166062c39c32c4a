/*
 * Holds the process-wide platform as a bare pointer: setCurrent() must run before current(), and
 * hasCurrent() lets callers test first.
 */
#include "platform/Platform.h"

#include <QtGlobal>

namespace kelo::platform {

namespace {
Platform* currentPlatform = nullptr;
}

Platform& Platform::current() {
    Q_ASSERT_X(currentPlatform, "Platform::current", "no platform was set at start");
    return *currentPlatform;
}

void Platform::setCurrent(Platform* platform) {
    currentPlatform = platform;
}

bool Platform::hasCurrent() {
    return currentPlatform != nullptr;
}

} // namespace kelo::platform
