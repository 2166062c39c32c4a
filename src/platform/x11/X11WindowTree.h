#pragma once

#include <xcb/xcb.h>

#include <optional>
#include <vector>

namespace kelo::platform::x11 {

// The windows from `window` up to the root's child, `window` first: its own
// ancestors, then the window manager's frame (or `window` alone when it sits
// straight under the root). Empty when the walk does not reach the root: the
// window has gone, it is the root itself, or its tree is deeper than any real one.
std::vector<xcb_window_t> windowsUpToRoot(xcb_connection_t* c, xcb_window_t root,
                                          xcb_window_t window);

// The root's child that holds `window`: the window manager's frame around it, or
// the window itself when nothing frames it.
std::optional<xcb_window_t> topLevelOf(xcb_connection_t* c, xcb_window_t root, xcb_window_t window);

} // namespace kelo::platform::x11
