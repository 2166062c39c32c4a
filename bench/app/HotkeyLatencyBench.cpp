// How long a key combination takes to move a window: from the XTEST key-down of
// ⌃⌥← / ⌃⌥→ to the window's ConfigureNotify, with the real kelo on a private
// Xvfb + openbox. Printed beside the same figure for a bare _NET_MOVERESIZE_WINDOW
// request sent from here, the floor any window mover has on this server.

#include "KeloRig.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <vector>

using namespace kelo::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// Evdev keycodes of the server's default map.
constexpr xcb_keycode_t kControl = 37, kAlt = 64, kLeft = 113, kRight = 114;

struct Rig : kelo::bench::KeloRig {
    std::unique_ptr<TestClient> back, front;
    xcb_atom_t moveResize = 0;
    double bareMedianMs = 0;
};

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : 0;
    free(r);
    return a;
}

Rig& rig() {
    static std::unique_ptr<Rig> made = [] {
        auto r = std::make_unique<Rig>();
        KeloOptions k;
        k.env["QT_LOGGING_RULES"] = "kelo.app.debug=true";
        bool started = r->start(
            [&](Desktop& d) {
                ClientOptions b;
                b.title = "Back";
                b.wmClass = "BackApp";
                r->back = d.openClient(b);
                ClientOptions f;
                f.title = "Front";
                f.wmClass = "FrontApp";
                r->front = d.openClient(f);
                return r->front && r->back &&
                       d.xdotool({"windowactivate", "--sync", QString::number(r->front->window())});
            },
            k);
        if (!started)
            return r;
        r->moveResize = internAtom(r->conn, "_NET_MOVERESIZE_WINDOW");
        uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(r->conn, r->front->window(), XCB_CW_EVENT_MASK, &mask);
        xcb_flush(r->conn);
        return r;
    }();
    return *made;
}

// Waits for the next ConfigureNotify of `window`; false after 2 s.
bool awaitConfigure(Rig& r, xcb_window_t window) {
    auto deadline = Clock::now() + 2s;
    while (Clock::now() < deadline) {
        while (auto* ev = xcb_poll_for_event(r.conn)) {
            bool hit = (ev->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY &&
                       reinterpret_cast<xcb_configure_notify_event_t*>(ev)->window == window;
            free(ev);
            if (hit)
                return true;
        }
        pollfd p{xcb_get_file_descriptor(r.conn), POLLIN, 0};
        ::poll(&p, 1, 50);
    }
    return false;
}

void drain(Rig& r) {
    QCoreApplication::processEvents();
    while (auto* ev = xcb_poll_for_event(r.conn))
        free(ev);
}

void BM_BareMoveResize(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        drain(r);
        // NorthWest gravity, x y w h given, from a pager (source 2).
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = r.front->window();
        m.type = r.moveResize;
        m.data.data32[0] = 1 | (0xF << 8) | (2 << 12);
        m.data.data32[1] = (i++ % 2) ? 8 : 964;
        m.data.data32[2] = 8;
        m.data.data32[3] = 946;
        m.data.data32[4] = 1038;
        xcb_send_event(r.conn, 0, r.root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&m));
        xcb_flush(r.conn);
        auto t0 = Clock::now();
        if (!awaitConfigure(r, r.front->window())) {
            state.SkipWithError("no ConfigureNotify");
            return;
        }
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    r.bareMedianMs = kelo::bench::medianOf(ms);
    state.counters["median_ms"] = r.bareMedianMs;
}

void BM_HotkeyToConfigureNotify(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        drain(r);
        // Alternate halves so that every press really moves the window.
        xcb_keycode_t arrow = (i++ % 2) ? kLeft : kRight;
        r.key(XCB_KEY_PRESS, kControl);
        r.key(XCB_KEY_PRESS, kAlt);
        r.key(XCB_KEY_PRESS, arrow);
        xcb_flush(r.conn);
        auto t0 = Clock::now();
        bool moved = awaitConfigure(r, r.front->window());
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        r.key(XCB_KEY_RELEASE, arrow);
        r.key(XCB_KEY_RELEASE, kAlt);
        r.key(XCB_KEY_RELEASE, kControl);
        xcb_flush(r.conn);
        if (!moved) {
            state.SkipWithError("the window did not move");
            return;
        }
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    double m = kelo::bench::medianOf(ms);
    state.counters["median_ms"] = m;
    if (r.bareMedianMs > 0)
        state.counters["ratio_to_bare"] = m / r.bareMedianMs;
}

// The bare request first: the hotkey figure is reported as a ratio to it.
BENCHMARK(BM_BareMoveResize)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HotkeyToConfigureNotify)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    ensureCoreApplication();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
