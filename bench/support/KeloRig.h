#pragma once

#include "Desktop.h"

#include <xcb/xcb.h>

#include <functional>
#include <memory>
#include <vector>

namespace kelo::bench {

// A private desktop with the real kelo running on it, and an X connection of
// the benchmark's own for XTEST keys and server reads. Made once per program.
struct KeloRig {
    std::unique_ptr<e2e::Desktop> desktop;
    std::unique_ptr<e2e::KeloApp> kelo;
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    QString error; // empty once everything runs

    ~KeloRig();

    // Starts the desktop, lets `openClients` open the clients (false: failed),
    // then starts kelo and waits for its launch. False with `error` set.
    bool start(const std::function<bool(e2e::Desktop&)>& openClients,
               e2e::KeloOptions options = {});

    // An XTEST key press or release (XCB_KEY_PRESS / XCB_KEY_RELEASE).
    void key(uint8_t type, xcb_keycode_t code);
    // Presses the keys in order and releases them in reverse, then flushes.
    void chord(std::initializer_list<xcb_keycode_t> codes);
};

double medianOf(std::vector<double> values);

} // namespace kelo::bench
