/*
 * Watches one window's DAMAGE reports and turns them into arrival times. The constructor creates a
 * raw-rectangle damage object and then drains the queue. next is the only reader of events;
 * settled, waitQuiet and first loop over it, and every other event they read is freed. Without the
 * extension damage_ stays 0 and next only ever times out.
 */
#include "Repaints.h"

#include <xcb/damage.h>

#include <cstdlib>
#include <poll.h>

namespace kelo::bench {

bool Repaints::available(xcb_connection_t* conn) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_damage_id);
    return ext && ext->present;
}

Repaints::Repaints(xcb_connection_t* conn, xcb_window_t window) : conn_(conn) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn, &xcb_damage_id);
    if (!ext || !ext->present)
        return;
    firstEvent_ = ext->first_event;
    free(xcb_damage_query_version_reply(conn, xcb_damage_query_version(conn, 1, 1), nullptr));
    damage_ = xcb_generate_id(conn);
    // Every drawing reported as it happens, with no need to acknowledge it.
    xcb_damage_create(conn, damage_, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(conn);
    // Anything queued before the damage object existed is dropped, so the first next() counts only
    // later drawing.
    drain();
}

Repaints::~Repaints() {
    if (damage_) {
        xcb_damage_destroy(conn_, damage_);
        xcb_flush(conn_);
    }
}

std::optional<Repaints::Clock::time_point> Repaints::next(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    for (;;) {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
            // The damage id tells this window's notifies apart from another damage object's on the
            // same connection; 0x7f drops the sent-event bit.
            const bool ours = damage_ &&
                              (ev->response_type & 0x7f) == firstEvent_ + XCB_DAMAGE_NOTIFY &&
                              reinterpret_cast<xcb_damage_notify_event_t*>(ev)->damage == damage_;
            free(ev);
            if (ours)
                return Clock::now();
        }
        // The remaining time is truncated to whole milliseconds: with 0.9 ms left the wait ends,
        // and with 1.7 ms left poll waits 2 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0 || xcb_connection_has_error(conn_))
            return std::nullopt;
        pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
        ::poll(&p, 1, int(left) + 1);
    }
}

void Repaints::drain() {
    xcb_flush(conn_);
    // The reply comes after every event the server sent before it, so all of those are queued when
    // the loop frees them.
    free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr)); // a round trip
    while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_))
        free(ev);
}

std::optional<Repaints::Clock::time_point> Repaints::settled(Clock::time_point since,
                                                             std::chrono::milliseconds quiet,
                                                             std::chrono::milliseconds deadline) {
    std::optional<Clock::time_point> last;
    const auto until = since + deadline;
    // After the first repaint each wait shrinks to quiet. With repaints at 100 and 180 ms and
    // quiet at 250 ms, this returns the 180 ms stamp at 430 ms.
    while (Clock::now() < until) {
        auto t = next(
            last ? quiet
                 : std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
        if (!t)
            break;
        last = t;
    }
    return last;
}

void Repaints::waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline) {
    const auto until = Clock::now() + deadline;
    while (Clock::now() < until && next(quiet)) {
    }
}

std::optional<Repaints::Clock::time_point> Repaints::first(std::chrono::milliseconds deadline) {
    return next(deadline);
}

} // namespace kelo::bench
