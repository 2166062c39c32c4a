#pragma once

#include "platform/KeyGrabs.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/XcbConnection.h"

#include <optional>

namespace kelo::platform::x11 {

// Tells which key combinations another client holds with a passive grab on the root
// window, the way window managers and hotkey daemons take their keys, or on the
// window manager's frames, where some take their window keys: a GrabKey of the same
// key and modifiers on the same window answers BadAccess. The probe takes each grab and
// releases it at once, inside a server grab, so no key press can reach Kelo in
// between and no other client's grab can collide with it.
class X11KeyGrabs final : public KeyGrabs {
    Q_OBJECT
public:
    explicit X11KeyGrabs(XcbConnection& conn, QObject* parent = nullptr);

    std::vector<bool> heldAmong(const std::vector<KeyChord>& chords) override;
    QString windowManagerName() override;

private:
    void onEvent(const xcb_generic_event_t& ev);
    // The window manager's frame of one managed window (the client's ancestor just
    // below the root); none without windows or when the window manager does not
    // reparent.
    std::optional<xcb_window_t> managedFrame();

    XcbConnection& conn_;
    X11Keyboard keyboard_;
    bool keyboardReady_ = false;
    bool probedAFrame_ = false;
};

} // namespace kelo::platform::x11
