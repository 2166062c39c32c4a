// X11WindowSystem: requests to the window manager that change a window's state:
// activation, bringing a window back onto the screen, the start and end of the
// window manager's own interactive move; and Kelo's own hold of the pointer, for
// a move it carries on after the window manager's.
#include "platform/x11/X11WindowSystem.h"

#include "platform/x11/RootMessage.h"

#include <cmath>

namespace kelo::platform::x11 {

std::uint32_t X11WindowSystem::sendRootMessage(xcb_window_t window, xcb_atom_t type,
                                               const std::array<std::uint32_t, 5>& data) {
    return x11::sendRootMessage(conn_.raw(), conn_.root(), window, type, data);
}

bool X11WindowSystem::raise(WindowId window) {
    if (!exists(window))
        return false;
    xcb_timestamp_t time = conn_.serverTime();
    std::uint32_t current = lastActive_;
    sendRootMessage(window, conn_.atom(Atom::NET_ACTIVE_WINDOW),
                    {sourcePager, time, current, 0, 0});
    conn_.flush();
    return true;
}

bool X11WindowSystem::isOnScreen(const ClientFacts& f, std::optional<std::uint32_t> current) {
    if (!f.exists || !f.viewable || f.hasState(conn_.atom(Atom::NET_WM_STATE_HIDDEN)))
        return false;
    return !f.desktop || *f.desktop == 0xFFFFFFFFu || !current || *f.desktop == *current;
}

bool X11WindowSystem::bringOnScreen(WindowId window, std::chrono::milliseconds timeout) {
    constexpr unsigned fields = ClientReader::Position | ClientReader::State;
    auto f = reader_.readOne(window, fields);
    if (!f || !f->exists)
        return false;
    const auto current = currentDesktop();
    if (isOnScreen(*f, current))
        return true;
    watch(window);
    // First onto this desktop, so that the activation below restores it here
    // rather than taking the user to the desktop it was on.
    if (current && f->desktop && *f->desktop != 0xFFFFFFFFu && *f->desktop != *current)
        sendRootMessage(window, conn_.atom(Atom::NET_WM_DESKTOP), {*current, sourcePager, 0, 0, 0});
    // An activation from a pager is how a minimized window comes back.
    sendRootMessage(window, conn_.atom(Atom::NET_ACTIVE_WINDOW),
                    {sourcePager, conn_.serverTime(), lastActive_, 0, 0});
    conn_.flush();
    dropSnapshot();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    auto aboutIt = [&](const xcb_generic_event_t& ev) {
        switch (ev.response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            return reinterpret_cast<const xcb_map_notify_event_t&>(ev).window == window;
        case XCB_PROPERTY_NOTIFY:
            return reinterpret_cast<const xcb_property_notify_event_t&>(ev).window == window;
        case XCB_DESTROY_NOTIFY:
            return reinterpret_cast<const xcb_destroy_notify_event_t&>(ev).window == window;
        default:
            return false;
        }
    };
    for (;;) {
        f = reader_.readOne(window, fields);
        if (!f || !f->exists)
            return false;
        if (isOnScreen(*f, current))
            return true;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !conn_.waitForEvent(aboutIt, left))
            break;
    }
    f = reader_.readOne(window, fields);
    return f && isOnScreen(*f, current);
}

bool X11WindowSystem::beginInteractiveMove(WindowId window, Point rootPoint) {
    constexpr std::uint32_t moveDirection = 8;
    return beginMoveResize(window, rootPoint, moveDirection);
}

bool X11WindowSystem::beginInteractiveResize(WindowId window, Point rootPoint, FrameEdge edge) {
    // The directions 0 to 7 run clockwise from the top left, as FrameEdge does.
    return beginMoveResize(window, rootPoint, static_cast<std::uint32_t>(edge));
}

bool X11WindowSystem::beginMoveResize(WindowId window, Point rootPoint, std::uint32_t direction) {
    if (!exists(window))
        return false;
    // _NET_WM_MOVERESIZE: x_root, y_root, the direction, button 1, source 2 (a
    // pager-like tool acting for the user). The window manager takes over the
    // pointer from here and ends the move or resize when the button goes up.
    constexpr std::uint32_t leftButton = 1;
    const auto x = static_cast<std::int32_t>(std::lround(rootPoint.x));
    const auto y = static_cast<std::int32_t>(std::lround(rootPoint.y));
    sendRootMessage(window, conn_.atom(Atom::NET_WM_MOVERESIZE),
                    {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), direction,
                     leftButton, sourcePager});
    conn_.flush();
    return true;
}

bool X11WindowSystem::endInteractiveMove(WindowId window) {
    if (!exists(window))
        return false;
    // _NET_WM_MOVERESIZE with direction 11 (_NET_WM_MOVERESIZE_CANCEL). Measured on
    // these machines: openbox ends its move and puts the window back where the
    // move began, fluxbox ends it where the window is; icewm goes on with its move
    // and keeps the pointer and the keyboard until the button goes up; xfwm4 keeps
    // them as long, but stops moving the window at the next motion.
    constexpr std::uint32_t cancelDirection = 11;
    sendRootMessage(window, conn_.atom(Atom::NET_WM_MOVERESIZE),
                    {0, 0, cancelDirection, 0, sourcePager});
    conn_.flush();
    return true;
}

bool X11WindowSystem::holdPointer() {
    if (holdingPointer_)
        return true;
    // No events asked for: the listen-only monitor reads the pointer on its own
    // connection, under this grab as under anyone's. The cursor stays the one of
    // the window under it.
    const GrabPointer reply(conn_.raw(), 0, conn_.root(), 0, XCB_GRAB_MODE_ASYNC,
                            XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, XCB_CURRENT_TIME);
    holdingPointer_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    return holdingPointer_;
}

void X11WindowSystem::releasePointer() {
    if (!holdingPointer_)
        return;
    holdingPointer_ = false;
    xcb_ungrab_pointer(conn_.raw(), XCB_CURRENT_TIME);
    conn_.flush();
}

} // namespace kelo::platform::x11
