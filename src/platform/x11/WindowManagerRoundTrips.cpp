/*
 * Numbers round trips through the window manager. send asks for the helper window's frame extents
 * and counts the trip. observe takes each new _NET_FRAME_EXTENTS on that window as the oldest
 * unanswered trip's answer. A change of _NET_SUPPORTING_WM_CHECK on the root writes off every
 * outstanding trip.
 */
#include "platform/x11/WindowManagerRoundTrips.h"

#include "platform/x11/RootMessage.h"

namespace kelo::platform::x11 {

std::uint64_t WindowManagerRoundTrips::send() {
    sendRootMessage(conn_.raw(), conn_.root(), conn_.helperWindow(),
                    conn_.atom(Atom::NET_REQUEST_FRAME_EXTENTS), {0, 0, 0, 0, 0});
    conn_.flush();
    return ++sent_;
}

bool WindowManagerRoundTrips::observe(const xcb_generic_event_t& ev) {
    // The 0x7f mask clears the sent-event bit, so synthetic events match too.
    if ((ev.response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    auto& p = reinterpret_cast<const xcb_property_notify_event_t&>(ev);
    if (p.window == conn_.helperWindow()) {
        if (p.atom == conn_.atom(Atom::NET_FRAME_EXTENTS) && p.state == XCB_PROPERTY_NEW_VALUE &&
            answered_ < sent_) {
            ++answered_;
            windowManagerAnswers_ = true;
        }
        return true;
    }
    if (p.window == conn_.root() && p.atom == conn_.atom(Atom::NET_SUPPORTING_WM_CHECK)) {
        // Another window manager: it will not answer what was sent to the last one.
        answered_ = sent_;
        windowManagerAnswers_ = false;
    }
    return false;
}

} // namespace kelo::platform::x11
