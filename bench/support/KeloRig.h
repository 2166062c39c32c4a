#pragma once

#include "Desktop.h"

#include <xcb/xcb.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include <poll.h>

namespace kelo::bench {

// A private desktop with the real kelo running on it, and an X connection of
// the benchmark's own for XTEST keys and server reads. Made once per program.
struct KeloRig {
    std::unique_ptr<e2e::Desktop> desktop;
    std::unique_ptr<e2e::KeloApp> kelo;
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    QString error; // empty once everything runs
    double firstOpenMs = 0;

    ~KeloRig();

    // Starts the desktop, lets `openClients` open the clients (false: failed),
    // then starts kelo and waits for its launch. False with `error` set.
    // $KELO_BUILD_DIR picks another build's kelo (for a before/after figure).
    bool start(const std::function<bool(e2e::Desktop&)>& openClients,
               e2e::KeloOptions options = {});

    // An XTEST key press or release (XCB_KEY_PRESS / XCB_KEY_RELEASE).
    void key(uint8_t type, xcb_keycode_t code);
    // Presses the keys in order and releases them in reverse, then flushes.
    void chord(std::initializer_list<xcb_keycode_t> codes);

    // Opens a panel with `open`, learns its window by `title` once it has the
    // focus, and closes it with `close`. 0, with `error` set, when it failed.
    // `firstOpenMs` is then the time from the keys to that focus: the panel's
    // first opening, which may build its window (an upper bound, as every poll
    // reads the window list).
    xcb_window_t learnPanel(const QString& title, std::initializer_list<xcb_keycode_t> open,
                            xcb_keycode_t close);

    // The window with the keyboard focus, as the server has it now.
    xcb_window_t focusWindow();
    bool viewable(xcb_window_t window);
};

// Polls until `pred` holds; false after 3 s. `pauseMs` between polls keeps a
// heavy probe (a screen read) from starving the server.
template <typename Pred> bool pollUntil(Pred pred, int pauseMs = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
        if (pred())
            return true;
        ::poll(nullptr, 0, pauseMs);
    }
    return false;
}

double medianOf(std::vector<double> values);
// The value that `share` (0.9: nine in ten) of the values do not exceed (nearest rank).
double percentileOf(std::vector<double> values, double share);

} // namespace kelo::bench
