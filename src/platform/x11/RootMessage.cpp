/*
 * Builds a 32-bit EWMH client message and sends it to the root window through xcb, answering the
 * request's sequence number.
 */
#include "platform/x11/RootMessage.h"

#include <algorithm>

namespace kelo::platform::x11 {

std::uint32_t sendRootMessage(xcb_connection_t* c, xcb_window_t root, xcb_window_t window,
                              xcb_atom_t type, const std::array<std::uint32_t, 5>& data) {
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = window;
    ev.type = type;
    std::copy(data.begin(), data.end(), ev.data.data32);
    // The substructure masks deliver the event to the client redirecting the root's substructure,
    // which is the window manager.
    return xcb_send_event(c, 0, root,
                          XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                          reinterpret_cast<const char*>(&ev))
        .sequence;
}

} // namespace kelo::platform::x11
