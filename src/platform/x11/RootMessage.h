#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>

namespace kelo::platform::x11 {

// Source indication of every request Kelo sends the window manager: a pager-like
// tool acting for the user, which window managers honour where they would ignore
// an application's own request (an activation that steals focus, a move).
constexpr std::uint32_t sourcePager = 2;

// A 32-bit client message about `window` sent to the root, where the window
// manager listens for EWMH requests (_NET_ACTIVE_WINDOW, _NET_WM_STATE,
// _NET_MOVERESIZE_WINDOW, ...). Not flushed. Answers the request's sequence
// number: an event the server sends after it carries a later one.
std::uint32_t sendRootMessage(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                              xcb_atom_t type, const std::array<std::uint32_t, 5>& data);

} // namespace kelo::platform::x11
