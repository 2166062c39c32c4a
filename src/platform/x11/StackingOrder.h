#pragma once

#include <xcb/xproto.h>

#include <optional>
#include <unordered_map>
#include <vector>

namespace kelo::platform::x11 {

// The managed windows front to back, as the window manager's lists give them:
// `stacking` (_NET_CLIENT_LIST_STACKING, bottom to top) reversed, else `clients`
// (_NET_CLIENT_LIST, oldest first) newest first with the active window in front.
// None when the window manager publishes neither list.
std::optional<std::vector<xcb_window_t>>
windowManagerOrder(const std::optional<std::vector<xcb_window_t>>& stacking,
                   const std::optional<std::vector<xcb_window_t>>& clients, xcb_window_t active);

// `order` (front to back) made to follow the server's own stacking of the windows
// that hold the clients: `serverStacking` is the root's children bottom to top
// (QueryTree), `topLevels` each client's child of the root (its frame, or the
// client itself). Not every window manager keeps its stacking list in step with
// what it raises (fluxbox keeps it in the order the windows were mapped); the
// server's stacking is always what the user sees. Clients whose top-level the
// server does not stack (not known, or gone) keep their places; clients that
// share a frame (tabs) keep the window manager's order among themselves. An
// order that already follows the server comes back as it was.
std::vector<xcb_window_t>
followServerStacking(std::vector<xcb_window_t> order,
                     const std::vector<xcb_window_t>& serverStacking,
                     const std::unordered_map<xcb_window_t, xcb_window_t>& topLevels);

} // namespace kelo::platform::x11
