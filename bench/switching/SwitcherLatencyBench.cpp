// How long Ctrl+Alt+Super+Space takes to bring up the app switcher: from the XTEST key-down
// to the panel being mapped with the keyboard focus, with the real kelo on a
// private Xvfb + openbox desktop holding 30 client windows. Printed beside the
// keyboard snap latency (Ctrl+Alt+Super+← to the window's ConfigureNotify) of the same run.
// `first_open_ms` is the first opening, which also makes the panel's window and view.

#include "KeloRig.h"
#include "Smoke.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <poll.h>
#include <vector>

using namespace kelo::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// Evdev keycodes of the server's default map.
constexpr xcb_keycode_t kControl = 37, kAlt = 64, kSuper = 133, kSpace = 65, kEscape = 9,
                        kLeft = 113, kRight = 114;
constexpr int kWindows = 30;

struct Rig : kelo::bench::KeloRig {
    std::vector<std::unique_ptr<TestClient>> clients;
    xcb_window_t panel = 0;
};

using kelo::bench::pollUntil;

Rig& rig() {
    static std::unique_ptr<Rig> made = [] {
        auto r = std::make_unique<Rig>();
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.app.debug=true\nkelo.windows.debug=true";
        bool started = r->start(
            [&](Desktop& d) {
                for (int i = 0; i < kWindows; ++i) {
                    ClientOptions o;
                    o.title = QStringLiteral("Window %1").arg(i);
                    o.wmClass = QStringLiteral("App%1").arg(i);
                    o.position = std::pair{40 + 20 * i, 40 + 15 * i};
                    o.width = 500;
                    o.height = 350;
                    auto c = d.openClient(o);
                    if (!c)
                        return false;
                    r->clients.push_back(std::move(c));
                }
                return true;
            },
            options);
        if (!started)
            return r;
        // One opening to learn the panel's window.
        r->panel = r->learnPanel(QStringLiteral("App Switcher"), {kControl, kAlt, kSuper, kSpace},
                                 kEscape);
        return r;
    }();
    return *made;
}

void BM_SwitcherKeyToFocusedSwitcher(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        r.key(XCB_KEY_PRESS, kControl);
        r.key(XCB_KEY_PRESS, kAlt);
        r.key(XCB_KEY_PRESS, kSuper);
        r.key(XCB_KEY_PRESS, kSpace);
        xcb_flush(r.conn);
        auto t0 = Clock::now();
        bool open = pollUntil([&] { return r.focusWindow() == r.panel && r.viewable(r.panel); });
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        r.key(XCB_KEY_RELEASE, kSpace);
        r.key(XCB_KEY_RELEASE, kSuper);
        r.key(XCB_KEY_RELEASE, kAlt);
        r.key(XCB_KEY_RELEASE, kControl);
        xcb_flush(r.conn);
        if (!open) {
            state.SkipWithError("the switcher did not open with the focus");
            return;
        }
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
        r.chord({kEscape});
        if (!pollUntil([&] { return !r.viewable(r.panel); })) {
            state.SkipWithError("the switcher did not close");
            return;
        }
    }
    state.counters["median_ms"] = kelo::bench::medianOf(ms);
    state.counters["first_open_ms"] = r.firstOpenMs;
}

void BM_SnapHotkeyToConfigureNotify(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    // The frontmost client moves; activated as a user would, so that the focus
    // the closed switcher handed back has settled.
    TestClient& front = *r.clients.back();
    r.desktop->xdotool({"windowactivate", "--sync", QString::number(front.window())});
    pumpFor(300ms);
    std::vector<double> ms;
    int i = 0;
    for (auto _ : state) {
        auto before = front.frame();
        xcb_keycode_t arrow = (i++ % 2) ? kLeft : kRight;
        r.key(XCB_KEY_PRESS, kControl);
        r.key(XCB_KEY_PRESS, kAlt);
        r.key(XCB_KEY_PRESS, kSuper);
        r.key(XCB_KEY_PRESS, arrow);
        xcb_flush(r.conn);
        auto t0 = Clock::now();
        bool moved = pollUntil([&] { return front.frame() != before; });
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        r.key(XCB_KEY_RELEASE, arrow);
        r.key(XCB_KEY_RELEASE, kSuper);
        r.key(XCB_KEY_RELEASE, kAlt);
        r.key(XCB_KEY_RELEASE, kControl);
        xcb_flush(r.conn);
        if (!moved) {
            // What kelo made of the key, for the record.
            fprintf(stderr, "%s\n", qPrintable(r.kelo->stderrText().right(800)));
            state.SkipWithError("the window did not move");
            return;
        }
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    state.counters["median_ms"] = kelo::bench::medianOf(ms);
}

BENCHMARK(BM_SwitcherKeyToFocusedSwitcher)
    ->Iterations(kelo::bench::runs(20))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SnapHotkeyToConfigureNotify)
    ->Iterations(kelo::bench::runs(20))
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
