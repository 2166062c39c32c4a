#pragma once

#include "platform/TrayHost.h"
#include "platform/x11/XcbConnection.h"

#include <optional>

namespace kelo::platform::x11 {

// The system tray host of this screen: whoever owns the _NET_SYSTEM_TRAY_S<n>
// selection, followed through XFixes as hosts start, stop and replace each other.
class X11TrayHost final : public TrayHost {
    Q_OBJECT
public:
    explicit X11TrayHost(XcbConnection& conn, QObject* parent = nullptr);

    bool isPresent() override { return owner_ != XCB_NONE; }

private:
    void onEvent(const xcb_generic_event_t& ev);

    XcbConnection& conn_;
    xcb_atom_t selection_ = XCB_NONE;
    std::optional<std::uint8_t> fixesEvent_;
    xcb_window_t owner_ = XCB_NONE;
};

} // namespace kelo::platform::x11
