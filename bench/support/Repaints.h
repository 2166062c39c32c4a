#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <optional>

namespace kelo::bench {

// What a window draws, as the server sees it: the damage its drawing leaves, read
// on the benchmark's own connection. A Qt window draws through its backing store
// into its own X window, so every repaint that reaches the screen shows here.
class Repaints {
public:
    using Clock = std::chrono::steady_clock;

    // False when the server has no DAMAGE extension.
    static bool available(xcb_connection_t* conn);

    Repaints(xcb_connection_t* conn, xcb_window_t window);
    ~Repaints();
    Repaints(const Repaints&) = delete;
    Repaints& operator=(const Repaints&) = delete;

    // Forgets what was drawn so far.
    void drain();
    // The time of the last repaint that came after `since`, once the window has
    // drawn nothing for `quiet`; nothing when it drew nothing within `deadline`.
    std::optional<Clock::time_point> settled(Clock::time_point since,
                                             std::chrono::milliseconds quiet,
                                             std::chrono::milliseconds deadline);
    // Waits until the window draws nothing for `quiet` (a fade that ends), at most
    // `deadline`.
    void waitQuiet(std::chrono::milliseconds quiet, std::chrono::milliseconds deadline);
    // The time of the first repaint from now on; nothing within `deadline`.
    std::optional<Clock::time_point> first(std::chrono::milliseconds deadline);

private:
    // One repaint event read within `timeout`: its arrival time.
    std::optional<Clock::time_point> next(std::chrono::milliseconds timeout);

    xcb_connection_t* conn_;
    std::uint32_t damage_ = 0;
    std::uint8_t firstEvent_ = 0;
};

} // namespace kelo::bench
