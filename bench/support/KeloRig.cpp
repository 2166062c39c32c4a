/*
 * Brings up a private desktop, optionally opens test clients, starts kelo and opens the
 * benchmark's own XCB connection. Each step sets `error` and stops at the first failure. With the
 * connection made, `key` and `chord` inject XTEST input, and `learnPanel` drives a panel open and
 * shut by keys while timing its first opening through `focusWindow` and `viewable`, each one
 * server round trip. `medianOf` and `percentileOf` sort copies of the timings they are given.
 */
#include "KeloRig.h"

#include <xcb/xtest.h>

#include <algorithm>
#include <cmath>

namespace kelo::bench {

KeloRig::~KeloRig() {
    // `conn` stays null if `start` failed before connecting. A connection that came back with an
    // error is still disconnected.
    if (conn)
        xcb_disconnect(conn);
}

bool KeloRig::start(const std::function<bool(e2e::Desktop&)>& openClients,
                    e2e::KeloOptions options) {
    if (auto missing = e2e::Desktop::missingPrerequisite()) {
        error = *missing;
        return false;
    }
    if (e2e::KeloApp::binaryPath().isEmpty()) {
        error = "kelo is not built";
        return false;
    }
    // Another build's kelo, for a before/after figure.
    if (options.program.isEmpty() && !qEnvironmentVariableIsEmpty("KELO_BUILD_DIR"))
        options.program = qEnvironmentVariable("KELO_BUILD_DIR") + QStringLiteral("/src/kelo");
    desktop = e2e::Desktop::start({}, &error);
    if (!desktop)
        return false;
    if (openClients && !openClients(*desktop)) {
        error = "clients did not open";
        return false;
    }
    kelo = desktop->startKelo(options);
    if (!kelo || !kelo->waitUntilLaunched()) {
        error = "kelo did not start";
        return false;
    }
    // Opened only after kelo has launched, on the test desktop's display.
    conn = xcb_connect(qPrintable(desktop->display()), nullptr);
    if (xcb_connection_has_error(conn)) {
        error = "no connection to the test display";
        return false;
    }
    // The root of the display's first screen is the window every faked key is sent to.
    root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    return true;
}

void KeloRig::key(uint8_t type, xcb_keycode_t code) {
    xcb_test_fake_input(conn, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
}

// For example, {A, B} sends press A, press B, release B, release A, with one flush at the end.
void KeloRig::chord(std::initializer_list<xcb_keycode_t> codes) {
    for (auto c : codes)
        key(XCB_KEY_PRESS, c);
    for (auto it = std::rbegin(codes); it != std::rend(codes); ++it)
        key(XCB_KEY_RELEASE, *it);
    xcb_flush(conn);
}

xcb_window_t KeloRig::learnPanel(const QString& title, std::initializer_list<xcb_keycode_t> open,
                                 xcb_keycode_t close) {
    chord(open);
    const auto t0 = std::chrono::steady_clock::now();
    xcb_window_t panel = 0;
    // Scans the whole client list on every poll for up to 10 s. If several windows share the
    // title, the last one wins. The panel counts as open only once it holds the focus.
    if (!e2e::waitUntil(
            [&] {
                for (auto w : desktop->probe().clientList())
                    if (desktop->probe().title(w) == title)
                        panel = w;
                return panel != 0 && focusWindow() == panel;
            },
            std::chrono::seconds(10))) {
        error = title + " did not open";
        return 0;
    }
    // Measured from just after the keys were flushed, so it includes the polling granularity.
    firstOpenMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    chord({close});
    // A window that reports no attributes also counts as not viewable here.
    if (!pollUntil([&] { return !viewable(panel); })) {
        error = title + " did not close";
        return 0;
    }
    return panel;
}

xcb_window_t KeloRig::focusWindow() {
    auto* reply = xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr);
    // 0 when the server gives no reply.
    xcb_window_t w = reply ? reply->focus : 0;
    free(reply);
    return w;
}

bool KeloRig::viewable(xcb_window_t window) {
    auto* a =
        xcb_get_window_attributes_reply(conn, xcb_get_window_attributes(conn, window), nullptr);
    bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return v;
}

double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With an even count, this takes the upper of the two middle values: {1, 2, 3, 4} gives 3.
    return values[values.size() / 2];
}

double percentileOf(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // For example, share 0.9 with 10 values gives rank 9, the 9th smallest. A share of 0 clamps to
    // rank 1, the smallest, and a share above 1 clamps to the largest.
    const auto rank = std::size_t(std::ceil(share * double(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

} // namespace kelo::bench
