#pragma once

#include <cstdint>

namespace kelo::platform::x11 {

// Asks the window manager to keep one of Kelo's own mapped panels out of the
// taskbar and the pager and on every desktop (EWMH client messages; Qt sets
// only the above state and the utility type). Sent on Qt's own connection, the
// panel's; answers false off X11. Main thread only.
bool markAsPanel(std::uint32_t window);

// Sends what Qt's own connection has queued for the server (a panel's keyboard
// ungrab) without reading or handling any event, so that it can be called from
// inside an event handler. Does nothing off X11.
void sendToolkitRequests();

} // namespace kelo::platform::x11
