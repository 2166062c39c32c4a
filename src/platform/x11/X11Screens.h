#pragma once

#include "platform/Screens.h"
#include "platform/x11/StrutGeometry.h"
#include "platform/x11/X11WindowSystem.h"
#include "platform/x11/XcbConnection.h"

#include <unordered_map>

namespace kelo::platform::x11 {

// Monitors from RandR 1.5 (the root window when RandR is missing), their visible
// frames less the clients' struts, and whether a compositing manager owns the
// _NET_WM_CM_S<n> selection.
class X11Screens final : public Screens {
    Q_OBJECT
public:
    X11Screens(XcbConnection& conn, X11WindowSystem& windows, QObject* parent = nullptr);

    std::vector<ScreenInfo> screens() override;
    std::optional<ScreenInfo> mainScreen() override;
    bool compositingActive() override;

private:
    struct Monitor {
        QString name;
        Rect frame; // top-left root coordinates
        bool primary = false;
    };
    std::vector<Monitor> monitors();
    std::vector<Strut> struts();
    std::optional<Rect> workArea();
    void onEvent(const xcb_generic_event_t& ev);
    // Whether the event can change a monitor, a strut or the work area.
    bool changesScreens(const xcb_generic_event_t& ev) const;
    bool movesMonitors(const xcb_generic_event_t& ev) const;
    void checkStruts();
    static double pixelRatioFor(const QString& name, const Rect& frame);

    XcbConnection& conn_;
    X11WindowSystem& windows_;
    bool hasMonitors_ = false;
    std::optional<std::uint8_t> randrEvent_;
    std::optional<std::uint8_t> fixesEvent_;
    xcb_atom_t cmSelection_ = XCB_NONE;
    bool compositing_ = false;
    std::vector<std::uint32_t> lastStruts_; // flattened, to notice changes
    // Each listed client's struts as last read, while it reports its property
    // changes: a change of either strut drops its entry, and a client that leaves
    // the list goes with the next read.
    struct KnownStruts {
        std::vector<std::uint32_t> partial, plain;
    };
    std::unordered_map<xcb_window_t, KnownStruts> strutsOf_;
    // The screens as last read, until an event may have changed them.
    std::optional<std::vector<ScreenInfo>> cached_;
    std::optional<std::vector<Monitor>> monitors_; // until RandR or the root says otherwise
};

} // namespace kelo::platform::x11
