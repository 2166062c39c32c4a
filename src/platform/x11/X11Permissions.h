#pragma once

#include "platform/Permissions.h"
#include "platform/x11/XcbConnection.h"

namespace kelo::platform::x11 {

// The running EWMH window manager's check window (_NET_SUPPORTING_WM_CHECK on the root,
// naming itself), or none.
std::optional<xcb_window_t> windowManagerCheckWindow(XcbConnection& conn);

// What this X session offers: read from the server each time it is asked.
class X11Permissions final : public Permissions {
public:
    explicit X11Permissions(XcbConnection& conn) : conn_(conn) {}
    bool accessibilityTrusted() override;
    QString accessProblem() override;
    bool screenCaptureAllowed() override;
    void requestScreenCapture() override {}

    // Whether the environment names an X11 session (not Wayland with XWayland).
    static bool isX11Session();

private:
    bool hasXInput22();
    bool hasEwmhWindowManager();

    XcbConnection& conn_;
};

} // namespace kelo::platform::x11
