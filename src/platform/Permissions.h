#pragma once

#include <QString>

namespace kelo::platform {

// What the desktop lets Kelo do. On X11 nothing is asked of the user; these answer
// whether the session offers the capability at all.
class Permissions {
public:
    virtual ~Permissions() = default;
    // Global input watching and moving other windows: an X11 session (not
    // Wayland) with XInput 2.2, XTEST and an EWMH window manager.
    virtual bool accessibilityTrusted() = 0;
    // What is missing when accessibilityTrusted() answers false, and what to do about
    // it, in the user's words ("No window manager is running ..."); empty otherwise.
    virtual QString accessProblem() = 0;
    // Reading other windows' pixels: the Composite extension in an X11 session.
    virtual bool screenCaptureAllowed() = 0;
    // Asks the user for screen capture. X11 has nothing to ask, so the real one
    // does nothing; it exists for desktops that prompt.
    virtual void requestScreenCapture() = 0;
};

} // namespace kelo::platform
