// How long Alt+Space takes to bring up the app switcher: from the XTEST key-down
// to the panel being mapped with the keyboard focus, with the real kelo on a
// private Xvfb + openbox desktop holding 30 client windows. Printed beside the
// keyboard snap latency (⌃⌥← to the window's ConfigureNotify) of the same run.

#include "Desktop.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <poll.h>
#include <vector>

using namespace kelo::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// Evdev keycodes of the server's default map.
constexpr xcb_keycode_t kControl = 37, kAlt = 64, kSpace = 65, kEscape = 9, kLeft = 113,
                        kRight = 114;
constexpr int kWindows = 30;

struct Rig {
    std::unique_ptr<Desktop> desktop;
    std::vector<std::unique_ptr<TestClient>> clients;
    std::unique_ptr<KeloApp> kelo;
    xcb_connection_t* conn = nullptr;
    xcb_window_t root = 0;
    xcb_window_t panel = 0;
    QString error;

    ~Rig() {
        if (conn)
            xcb_disconnect(conn);
    }
};

void key(Rig& r, uint8_t type, xcb_keycode_t code) {
    xcb_test_fake_input(r.conn, type, code, XCB_CURRENT_TIME, r.root, 0, 0, 0);
}

void chord(Rig& r, std::initializer_list<xcb_keycode_t> codes) {
    for (auto c : codes)
        key(r, XCB_KEY_PRESS, c);
    for (auto it = std::rbegin(codes); it != std::rend(codes); ++it)
        key(r, XCB_KEY_RELEASE, *it);
    xcb_flush(r.conn);
}

xcb_window_t focusWindow(Rig& r) {
    auto* reply = xcb_get_input_focus_reply(r.conn, xcb_get_input_focus(r.conn), nullptr);
    xcb_window_t w = reply ? reply->focus : 0;
    free(reply);
    return w;
}

bool viewable(Rig& r, xcb_window_t w) {
    auto* a =
        xcb_get_window_attributes_reply(r.conn, xcb_get_window_attributes(r.conn, w), nullptr);
    bool v = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
    free(a);
    return v;
}

// Polls the server until `pred` holds; false after 3 s.
template <typename Pred> bool pollUntil(Pred pred) {
    auto deadline = Clock::now() + 3s;
    while (Clock::now() < deadline) {
        if (pred())
            return true;
        ::poll(nullptr, 0, 0);
    }
    return false;
}

Rig& rig() {
    static std::unique_ptr<Rig> made = [] {
        auto r = std::make_unique<Rig>();
        if (auto missing = Desktop::missingPrerequisite()) {
            r->error = *missing;
            return r;
        }
        if (KeloApp::binaryPath().isEmpty()) {
            r->error = "kelo is not built";
            return r;
        }
        r->desktop = Desktop::start({}, &r->error);
        if (!r->desktop)
            return r;
        for (int i = 0; i < kWindows; ++i) {
            ClientOptions o;
            o.title = QStringLiteral("Window %1").arg(i);
            o.wmClass = QStringLiteral("App%1").arg(i);
            o.position = std::pair{40 + 20 * i, 40 + 15 * i};
            o.width = 500;
            o.height = 350;
            auto c = r->desktop->openClient(o);
            if (!c) {
                r->error = "clients did not open";
                return r;
            }
            r->clients.push_back(std::move(c));
        }
        KeloOptions k;
        k.env["QT_LOGGING_RULES"] = "kelo.app.debug=true";
        r->kelo = r->desktop->startKelo(k);
        if (!r->kelo || !waitUntil(
                            [&] {
                                return r->kelo->stderrText().contains("listening") &&
                                       r->kelo->stderrText().contains("Kelo is running");
                            },
                            10s)) {
            r->error = "kelo did not start";
            return r;
        }
        r->conn = xcb_connect(qPrintable(r->desktop->display()), nullptr);
        if (xcb_connection_has_error(r->conn)) {
            r->error = "no connection to the test display";
            return r;
        }
        r->root = xcb_setup_roots_iterator(xcb_get_setup(r->conn)).data->root;
        // One opening to learn the panel's window.
        chord(*r, {kAlt, kSpace});
        if (!waitUntil(
                [&] {
                    for (auto w : r->desktop->probe().clientList())
                        if (r->desktop->probe().title(w) == QStringLiteral("App Switcher"))
                            r->panel = w;
                    return r->panel != 0 && focusWindow(*r) == r->panel;
                },
                10s)) {
            r->error = "the switcher did not open";
            return r;
        }
        chord(*r, {kEscape});
        if (!pollUntil([&] { return !viewable(*r, r->panel); }))
            r->error = "the switcher did not close";
        return r;
    }();
    return *made;
}

double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_AltSpaceToFocusedSwitcher(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        key(r, XCB_KEY_PRESS, kAlt);
        key(r, XCB_KEY_PRESS, kSpace);
        xcb_flush(r.conn);
        auto t0 = Clock::now();
        bool open = pollUntil([&] { return focusWindow(r) == r.panel && viewable(r, r.panel); });
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        key(r, XCB_KEY_RELEASE, kSpace);
        key(r, XCB_KEY_RELEASE, kAlt);
        xcb_flush(r.conn);
        if (!open) {
            state.SkipWithError("the switcher did not open with the focus");
            return;
        }
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
        chord(r, {kEscape});
        if (!pollUntil([&] { return !viewable(r, r.panel); })) {
            state.SkipWithError("the switcher did not close");
            return;
        }
    }
    state.counters["median_ms"] = median(ms);
}

void BM_SnapHotkeyToConfigureNotify(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    // The window in front after the switcher runs moves.
    TestClient* active = nullptr;
    waitUntil(
        [&] {
            auto w = r.desktop->probe().activeWindow();
            for (auto& c : r.clients)
                if (w && c->window() == *w)
                    active = c.get();
            return active != nullptr;
        },
        5s);
    if (!active) {
        state.SkipWithError("no client window is active");
        return;
    }
    TestClient& front = *active;
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        auto before = front.frame();
        xcb_keycode_t arrow = (i++ % 2) ? kLeft : kRight;
        key(r, XCB_KEY_PRESS, kControl);
        key(r, XCB_KEY_PRESS, kAlt);
        key(r, XCB_KEY_PRESS, arrow);
        xcb_flush(r.conn);
        auto t0 = Clock::now();
        bool moved = pollUntil([&] { return front.frame() != before; });
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        key(r, XCB_KEY_RELEASE, arrow);
        key(r, XCB_KEY_RELEASE, kAlt);
        key(r, XCB_KEY_RELEASE, kControl);
        xcb_flush(r.conn);
        if (!moved) {
            state.SkipWithError("the window did not move");
            return;
        }
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    state.counters["median_ms"] = median(ms);
}

BENCHMARK(BM_AltSpaceToFocusedSwitcher)
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapHotkeyToConfigureNotify)
    ->Iterations(20)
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
