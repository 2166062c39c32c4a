#pragma once

#include "platform/KeyInjection.h"
#include "platform/x11/X11KeyboardLayout.h"
#include "platform/x11/XcbConnection.h"

namespace kelo::platform::x11 {

// Ctrl+V (or Ctrl+Shift+V) through XTEST. V is the key that the window's toolkit reads
// as V in the layout of the moment (on Dvorak the key a US keyboard has "." on; in the
// Russian group of "us,ru" the key that gives V in the US group); the keys go out only
// after the server confirms that the target is the active window.
class X11KeyInjection final : public KeyInjection {
public:
    X11KeyInjection(XcbConnection& conn, WindowSystem& windows, X11KeyboardLayout& layout);

    bool modifiersHeld() override;
    bool sendPaste(WindowId window, PasteKeys keys) override;

private:
    struct Keys {
        std::uint32_t control = 0, shift = 0, v = 0;
    };
    std::optional<Keys> pasteKeys();

    XcbConnection& conn_;
    WindowSystem& windows_;
    X11KeyboardLayout& layout_;
};

} // namespace kelo::platform::x11
