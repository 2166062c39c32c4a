#pragma once

#include "platform/KeyInjection.h"
#include "platform/x11/XcbConnection.h"

namespace kelo::platform::x11 {

// Ctrl+V (or Ctrl+Shift+V) through XTEST. V is pressed by its physical key (the key position Kelo
// binds as V), so the paste works whatever the layout types there; the keys go
// out only after the server confirms that the target is the active window.
class X11KeyInjection final : public KeyInjection {
public:
    X11KeyInjection(XcbConnection& conn, WindowSystem& windows);

    bool modifiersHeld() override;
    bool sendPaste(WindowId window, PasteKeys keys) override;

private:
    struct Keys {
        xcb_keycode_t control = 0, shift = 0, v = 0;
    };
    std::optional<Keys> pasteKeys();

    XcbConnection& conn_;
    WindowSystem& windows_;
    bool xkbReady_ = false;
};

} // namespace kelo::platform::x11
