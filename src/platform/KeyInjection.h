#pragma once

#include "platform/WindowSystem.h"

namespace kelo::platform {

// The keys that paste the clipboard: Ctrl+V, or Ctrl+Shift+V where Ctrl+V means
// something else (terminals).
enum class PasteKeys { controlV, controlShiftV };

// Synthetic key presses into another application's window.
class KeyInjection {
public:
    virtual ~KeyInjection() = default;
    // Whether the user holds any modifier key right now (a synthetic Ctrl+V would
    // combine with it into another shortcut).
    virtual bool modifiersHeld() = 0;
    // Presses and releases Control (and Shift) and the physical V key, but only
    // while `window` is the active window. False when it is not, or the keys
    // cannot be sent.
    virtual bool sendPaste(WindowId window, PasteKeys keys) = 0;
};

} // namespace kelo::platform
