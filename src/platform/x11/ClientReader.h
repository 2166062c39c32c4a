#pragma once

#include "platform/WindowSystem.h"
#include "platform/x11/X11Properties.h"
#include "platform/x11/XcbConnection.h"

#include <memory>
#include <optional>
#include <vector>

namespace kelo::platform::x11 {

// How a window presents itself, from _NET_WM_WINDOW_TYPE.
enum class WindowKind { Normal, Dialog, Desktop, Dock, Other };

// What one client window tells about itself, read in one pipelined batch.
struct ClientFacts {
    xcb_window_t window = 0;
    bool exists = false;
    bool viewable = false;
    Rect clientRect; // the client's own area in root coordinates
    FrameExtents wmExtents;
    FrameExtents gtkExtents;
    std::uint32_t winGravity = gravityNorthWest; // from WM_NORMAL_HINTS
    std::vector<xcb_atom_t> states;
    WindowKind kind = WindowKind::Normal;
    std::optional<std::uint32_t> desktop;
    std::optional<Pid> pid; // _NET_WM_PID, else the X-Resource client pid
    std::optional<QString> title;
    WmClass wmClass;
    QString gtkApplicationId;
    QString kdeDesktopFile;
    std::vector<std::uint32_t> strutPartial; // 12 values when set
    std::vector<std::uint32_t> strut;        // 4 values when set

    Rect outer() const { return outerFrame(clientRect, wmExtents, gtkExtents); }
    bool hasState(xcb_atom_t a) const;
};

// Reads many windows' facts with every request sent before the first reply is
// read, so a batch costs one round trip (two when some pids come from X-Resource).
class ClientReader {
public:
    enum Field : unsigned {
        Position = 1, // viewable, client rectangle (no property)
        State = 2,    // _NET_WM_STATE, type, desktop
        Identity = 4, // pid, WM_CLASS, application ids
        Title = 8,
        Struts = 16,
        Extents = 32, // _NET_FRAME_EXTENTS, _GTK_FRAME_EXTENTS, the win_gravity
        Geometry = Position | Extents,
        // What a window's properties tell (everything but its position).
        Properties = State | Identity | Title | Extents,
        All = 63,
    };

    explicit ClientReader(XcbConnection& conn);

    // Requests sent and not yet answered; `receive` reads the replies. Several
    // batches sent before the first is received cost one round trip together.
    struct Pending;
    std::shared_ptr<Pending> send(const std::vector<xcb_window_t>& windows, unsigned fields);
    std::vector<ClientFacts> receive(Pending& pending);

    std::vector<ClientFacts> read(const std::vector<xcb_window_t>& windows, unsigned fields);
    std::optional<ClientFacts> readOne(xcb_window_t window, unsigned fields);

    // The pid the X-Resource extension knows for the client that made `window`.
    std::optional<Pid> resourcePid(xcb_window_t window);

    // Root properties.
    // None when the root does not carry the property.
    std::optional<std::vector<xcb_window_t>> windowListProperty(Atom property);
    std::optional<std::uint32_t> cardinalProperty(xcb_window_t window, Atom property);
    bool hasWmState(xcb_window_t window);

private:
    WindowKind kindOf(const std::vector<std::uint32_t>& types) const;

    XcbConnection& conn_;
    bool hasRes_ = false;
};

} // namespace kelo::platform::x11
