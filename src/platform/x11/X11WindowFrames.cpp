// X11WindowSystem: frame reads and writes, and the wait for the window
// manager's answer to a write.
#include "platform/x11/X11WindowSystem.h"

#include "platform/x11/RootMessage.h"

namespace kelo::platform::x11 {

namespace {
// _NET_MOVERESIZE_WINDOW flags: x, y, width and height are all given.
constexpr std::uint32_t moveResizeXYWH = (1u << 8) | (1u << 9) | (1u << 10) | (1u << 11);
} // namespace

std::optional<Rect> X11WindowSystem::frame(WindowId window) {
    if (const ClientFacts* known = snapshotFacts(window))
        return known->outer();
    auto f = reader_.readOne(window, ClientReader::Geometry);
    if (!f)
        return std::nullopt;
    return f->outer();
}

WindowSystem::Extents X11WindowSystem::frameExtents(WindowId window) {
    auto f = reader_.readOne(window, ClientReader::Geometry);
    if (!f)
        return {};
    // Measured from the client's edge to the visible outer frame; client-side
    // shadows make these smaller (negative for a window that draws its own frame).
    return {double(f->wmExtents.left - f->gtkExtents.left),
            double(f->wmExtents.right - f->gtkExtents.right),
            double(f->wmExtents.top - f->gtkExtents.top),
            double(f->wmExtents.bottom - f->gtkExtents.bottom)};
}

void X11WindowSystem::sendMoveResize(xcb_window_t window, const MoveResize& m) {
    sendRootMessage(window, conn_.atom(Atom::NET_MOVERESIZE_WINDOW),
                    {m.gravity | moveResizeXYWH | (sourcePager << 12), std::uint32_t(m.x),
                     std::uint32_t(m.y), std::uint32_t(m.width), std::uint32_t(m.height)});
    conn_.flush();
}

void X11WindowSystem::correctFrame(xcb_window_t window) {
    auto it = placed_.find(window);
    if (it == placed_.end())
        return;
    PlacedFrame& p = it->second;
    auto f = reader_.readOne(window, ClientReader::Geometry | ClientReader::State);
    if (!f || std::chrono::steady_clock::now() > p.until) {
        placed_.erase(it);
        return;
    }
    if (isMaximized(*f))
        return; // the window manager has not yet taken the state away
    if (f->wmExtents == p.wm && f->gtkExtents == p.gtk) {
        // Sized with the extents that hold: the window manager's own answer
        // (a size step, a minimum) stands from here on.
        placed_.erase(it);
        return;
    }
    // Twice at most: a window manager that keeps changing its extents is not chased.
    auto m = moveResizeFor(p.outer, f->wmExtents, f->gtkExtents, f->winGravity);
    if (!m || ++p.corrections > 2) {
        placed_.erase(it);
        return;
    }
    p.wm = f->wmExtents;
    p.gtk = f->gtkExtents;
    sendMoveResize(window, *m);
}

bool X11WindowSystem::requestFrame(WindowId window, const Rect& outer) {
    if (!outer.isFinite())
        return false;
    placed_.erase(window); // an earlier request's correction would undo this one
    std::optional<ClientFacts> f;
    if (const ClientFacts* known = snapshotFacts(window))
        f = *known;
    else
        f = reader_.readOne(window, ClientReader::Geometry | ClientReader::State);
    if (!f)
        return false;
    auto m = moveResizeFor(outer, f->wmExtents, f->gtkExtents, f->winGravity);
    if (!m)
        return false;
    watch(window);
    if (isMaximized(*f)) {
        // The frame's extents differ while maximized (no borders): the client is
        // sized with the extents it has once the state is gone.
        f = leaveMaximized(window, *f);
        if (!f)
            return false;
        m = moveResizeFor(outer, f->wmExtents, f->gtkExtents, f->winGravity);
        if (!m)
            return false;
    }
    sendMoveResize(window, *m);
    // The extents may still change (under load the wait for the state to go ends
    // first); the next configure or extents change then corrects the size once.
    placed_[window] = {outer, f->wmExtents, f->gtkExtents, 0,
                       std::chrono::steady_clock::now() + std::chrono::seconds(10)};
    return true;
}

bool X11WindowSystem::isMaximized(const ClientFacts& f) const {
    return f.hasState(conn_.atom(Atom::NET_WM_STATE_MAXIMIZED_VERT)) ||
           f.hasState(conn_.atom(Atom::NET_WM_STATE_MAXIMIZED_HORZ)) ||
           f.hasState(conn_.atom(Atom::NET_WM_STATE_FULLSCREEN));
}

std::optional<ClientFacts> X11WindowSystem::leaveMaximized(xcb_window_t window,
                                                           const ClientFacts& f) {
    const xcb_atom_t netState = conn_.atom(Atom::NET_WM_STATE);
    const xcb_atom_t vert = conn_.atom(Atom::NET_WM_STATE_MAXIMIZED_VERT);
    const xcb_atom_t horz = conn_.atom(Atom::NET_WM_STATE_MAXIMIZED_HORZ);
    const xcb_atom_t full = conn_.atom(Atom::NET_WM_STATE_FULLSCREEN);
    std::uint32_t stateSent = 0;
    if (f.hasState(vert) || f.hasState(horz))
        stateSent = sendRootMessage(window, netState, {0, vert, horz, sourcePager, 0});
    if (f.hasState(full))
        stateSent = sendRootMessage(window, netState, {0, full, 0, sourcePager, 0});
    auto cleared = [&] {
        auto now = reader_.readOne(window, ClientReader::State);
        return !now || !isMaximized(*now);
    };
    // The window manager's whole answer: after leaving the state openbox
    // restores the frame the window had before, and the move must come after
    // that, never race it. A window manager that answers no round trip is
    // taken as done once the state is gone and the extents are back (openbox
    // writes the state first and the new extents after it).
    const std::uint64_t trip = roundTrips_.send();
    bool stateGone = false, extentsChanged = false;
    const xcb_atom_t extents = conn_.atom(Atom::NET_FRAME_EXTENTS);
    conn_.waitForEvent(
        [&](const xcb_generic_event_t& ev) {
            if (roundTrips_.answered(trip))
                return true;
            if (roundTrips_.windowManagerAnswers() ||
                (ev.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                return false;
            auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
            // Only the window manager's answer counts, not the changes it made
            // when the window was maximized, still unread (an event carries the
            // sequence of the last request processed before it).
            if (p.window != window || std::int32_t(ev.full_sequence - stateSent) < 0)
                return false;
            if (p.atom == netState && !stateGone)
                stateGone = cleared();
            if (p.atom == extents && stateGone)
                extentsChanged = true;
            return stateGone && extentsChanged;
        },
        std::chrono::milliseconds(300));
    return reader_.readOne(window, ClientReader::Geometry | ClientReader::State);
}

bool X11WindowSystem::frameSettled(xcb_window_t window) {
    auto f = reader_.readOne(window, ClientReader::Geometry);
    auto top = topLevelOf(window);
    if (!f || !top || *top == window)
        return true;
    const GetGeometry g(conn_.raw(), *top);
    if (!g)
        return true;
    // The window manager moves its frame and the client in separate requests;
    // until both are done the client does not sit inside the frame's extents.
    const FrameExtents& e = f->wmExtents;
    Rect frame{double(g->x), double(g->y), double(g->width + 2 * g->border_width),
               double(g->height + 2 * g->border_width)};
    return frame == outerFrame(f->clientRect, e, {});
}

std::optional<WindowSystem::FrameAnswer>
X11WindowSystem::awaitFrameAnswer(WindowId window, std::chrono::milliseconds timeout) {
    if (!exists(window))
        return std::nullopt;
    watch(window);
    const std::uint64_t trip = roundTrips_.send();
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    bool gone = false;
    bool configured = false;
    auto progress = [&](const xcb_generic_event_t& ev) {
        int type = ev.response_type & 0x7f;
        if (type == XCB_CONFIGURE_NOTIFY) {
            auto& c = reinterpret_cast<const xcb_configure_notify_event_t&>(ev);
            if (c.window == window || clientOfWatched(c.window) == window) {
                configured = true;
                return true;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            auto& d = reinterpret_cast<const xcb_destroy_notify_event_t&>(ev);
            gone = gone || d.window == window;
            return d.window == window;
        }
        return roundTrips_.answered(trip);
    };
    for (;;) {
        if (gone)
            return std::nullopt;
        // Done once the window manager has answered the round trip sent after
        // the requests (so its configures for them have all been read); one that
        // answers none is taken at its word once it moved the window. Either way
        // the frame must have settled: openbox configures the frame and the
        // client in separate requests.
        const bool dealtWith =
            roundTrips_.answered(trip) || (!roundTrips_.windowManagerAnswers() && configured);
        if (dealtWith && frameSettled(window)) {
            if (auto f = frame(window))
                return FrameAnswer{*f, true};
            return std::nullopt;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || !conn_.waitForEvent(progress, left))
            break;
    }
    if (gone)
        return std::nullopt;
    if (auto f = frame(window))
        return FrameAnswer{*f, false};
    return std::nullopt;
}

} // namespace kelo::platform::x11
