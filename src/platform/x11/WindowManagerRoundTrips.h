#pragma once

#include "platform/x11/XcbConnection.h"

#include <cstdint>

namespace kelo::platform::x11 {

// Round trips through the window manager: it is asked for the frame extents of
// our own unmapped window (_NET_REQUEST_FRAME_EXTENTS) and answers by setting
// them, after it has dealt with every request sent before, so its answer says
// that it has answered those too. Answers come in order, so counting them tells
// which trips are answered. openbox, icewm and xfwm4 answer; fluxbox answers none.
class WindowManagerRoundTrips {
public:
    explicit WindowManagerRoundTrips(XcbConnection& conn) : conn_(conn) {}

    // Sends one trip (flushed); answers its number.
    std::uint64_t send();
    bool answered(std::uint64_t trip) const { return answered_ >= trip; }
    // Whether the running window manager has answered one.
    bool windowManagerAnswers() const { return windowManagerAnswers_; }

    // Counts an answer, or forgets the trips a replaced window manager will never
    // answer. True for an event about our own window, which tells of nothing
    // anyone lists.
    bool observe(const xcb_generic_event_t& ev);

private:
    XcbConnection& conn_;
    std::uint64_t sent_ = 0;
    std::uint64_t answered_ = 0;
    bool windowManagerAnswers_ = false;
};

} // namespace kelo::platform::x11
