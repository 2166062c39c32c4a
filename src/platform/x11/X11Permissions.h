#pragma once

#include "platform/Permissions.h"
#include "platform/x11/XcbConnection.h"

namespace kelo::platform::x11 {

// What this X session offers: read from the server each time it is asked.
class X11Permissions final : public Permissions {
public:
    explicit X11Permissions(XcbConnection& conn) : conn_(conn) {}
    bool accessibilityTrusted() override;
    bool screenCaptureAllowed() override;

    // Whether the environment names an X11 session (not Wayland with XWayland).
    static bool isX11Session();

private:
    bool hasXInput22();
    bool hasEwmhWindowManager();

    XcbConnection& conn_;
};

} // namespace kelo::platform::x11
