// Later openings of the app switcher (Ctrl+Alt+Super+Space) and the command
// palette (Alt+Super+Space) as the desktop holds more windows: 10, 30 and 100
// client windows, each its own app, on three private Xvfb + openbox desktops
// with the real kelo on each. Two figures per opening: from the XTEST key-down
// to the panel mapped with the keyboard focus, and to its first repaint read back
// from the server (its damage). The desktops take turns opening by opening, so a
// busy machine slows them alike; the first opening (which builds the panel) is
// left out. Printed: the median and the 10th and 90th percentiles.
//
// With --benchmark_min_time (the smoke run) only the 10-window desktop opens each
// panel once. $KELO_COMPARE_BUILD_DIR adds another build's kelo (three desktops
// of its own) to the turns, for a before/after figure in one run.

#include "KeloRig.h"
#include "Repaints.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

using namespace kelo::e2e;
using kelo::bench::Repaints;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Evdev keycodes of the server's default map.
constexpr xcb_keycode_t kControl = 37, kAlt = 64, kSuper = 133, kSpace = 65, kEscape = 9;
bool smoke = false;

struct Figures {
    std::vector<double> shown, painted;
    QString error;
};

struct PanelKeys {
    const char* name;
    QString title;
    std::vector<xcb_keycode_t> keys;
};

const PanelKeys kPanels[] = {
    {"switcher", QStringLiteral("App Switcher"), {kControl, kAlt, kSuper, kSpace}},
    {"palette", QStringLiteral("Command Palette"), {kAlt, kSuper, kSpace}},
};

struct Desk : kelo::bench::KeloRig {
    QString label = QStringLiteral("kelo");
    QString program; // empty: this build's kelo
    int windows = 0;
    std::vector<std::unique_ptr<TestClient>> clients;
    xcb_window_t panels[2] = {0, 0};
    std::unique_ptr<Repaints> paints[2];
    Figures figures[2];

    bool setUp(int n) {
        windows = n;
        KeloOptions options;
        options.program = program;
        bool started = start(
            [&](Desktop& d) {
                for (int i = 0; i < n; ++i) {
                    ClientOptions o;
                    o.title = QStringLiteral("Document %1").arg(i);
                    o.wmClass = QStringLiteral("App%1").arg(i);
                    o.position = std::pair{20 + 13 * (i % 40), 30 + 9 * (i % 50)};
                    o.width = 640;
                    o.height = 420;
                    o.color = 0x304050 + 0x010203 * (i % 60);
                    auto c = d.openClient(o);
                    if (!c)
                        return false;
                    clients.push_back(std::move(c));
                }
                return true;
            },
            options);
        if (!started)
            return false;
        if (!Repaints::available(conn)) {
            error = "the server has no DAMAGE extension";
            return false;
        }
        for (int p = 0; p < 2; ++p) {
            const auto& k = kPanels[p];
            xcb_window_t w = 0;
            if (k.keys.size() == 4)
                w = learnPanel(k.title, {k.keys[0], k.keys[1], k.keys[2], k.keys[3]}, kEscape);
            else
                w = learnPanel(k.title, {k.keys[0], k.keys[1], k.keys[2]}, kEscape);
            if (!w)
                return false;
            panels[p] = w;
            paints[p] = std::make_unique<Repaints>(conn, w);
        }
        return true;
    }

    void open(int p) {
        Figures& f = figures[p];
        if (!f.error.isEmpty())
            return;
        const auto& keys = kPanels[p].keys;
        paints[p]->drain();
        for (auto c : keys)
            key(XCB_KEY_PRESS, c);
        xcb_flush(conn);
        const auto t0 = Clock::now();
        auto painted = paints[p]->first(3s);
        const bool open = kelo::bench::pollUntil(
            [&] { return focusWindow() == panels[p] && viewable(panels[p]); });
        const auto shownAt = Clock::now();
        for (auto it = keys.rbegin(); it != keys.rend(); ++it)
            key(XCB_KEY_RELEASE, *it);
        xcb_flush(conn);
        if (!open || !painted) {
            f.error = QStringLiteral("the %1 did not open").arg(kPanels[p].name);
            return;
        }
        // The focus is polled after the repaint is seen: a focus that came first
        // is only known then.
        f.shown.push_back(std::chrono::duration<double, std::milli>(shownAt - t0).count());
        f.painted.push_back(std::chrono::duration<double, std::milli>(*painted - t0).count());
        paints[p]->waitQuiet(250ms, 3s); // its fade-in
        chord({kEscape});
        kelo::bench::pollUntil([&] { return !viewable(panels[p]); });
        ::poll(nullptr, 0, 100);
    }
};

std::vector<std::unique_ptr<Desk>>& desks() {
    static std::vector<std::unique_ptr<Desk>> made;
    return made;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

void report(benchmark::State& state, const Desk& d, int p, bool painted) {
    const Figures& f = d.figures[p];
    const auto& v = painted ? f.painted : f.shown;
    for (auto _ : state) {
        if (!d.error.isEmpty() || (!f.error.isEmpty() && v.empty())) {
            state.SkipWithError(qPrintable(d.error.isEmpty() ? f.error : d.error));
            return;
        }
        state.SetIterationTime(percentile(v, 0.5) / 1000);
    }
    state.counters["median_ms"] = percentile(v, 0.5);
    state.counters["p10_ms"] = percentile(v, 0.1);
    state.counters["p90_ms"] = percentile(v, 0.9);
    state.counters["openings"] = double(v.size());
    state.counters["windows"] = d.windows;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_min_time", 20) == 0)
            smoke = true;
    ensureCoreApplication();
    benchmark::Initialize(&argc, argv);

    const QString other = qEnvironmentVariable("KELO_COMPARE_BUILD_DIR");
    for (bool compared : {false, true})
        for (int n : smoke ? std::vector<int>{10} : std::vector<int>{10, 30, 100}) {
            if (compared && other.isEmpty())
                continue;
            auto d = std::make_unique<Desk>();
            if (compared) {
                d->label = QStringLiteral("kelo_compared");
                d->program = other + QStringLiteral("/src/kelo");
            }
            d->setUp(n);
            desks().push_back(std::move(d));
        }
    const int rounds = smoke ? 1 : 15;
    for (int round = 0; round < rounds; ++round)
        for (int p = 0; p < 2; ++p)
            for (auto& d : desks())
                if (d->error.isEmpty())
                    d->open(p);
    for (int p = 0; p < 2; ++p)
        for (bool painted : {false, true})
            for (auto& d : desks())
                benchmark::RegisterBenchmark(
                    qPrintable(QStringLiteral("BM_LaterOpening/%1/%2/%3/%4")
                                   .arg(d->label, kPanels[p].name)
                                   .arg(painted ? "to_first_repaint" : "to_shown_with_focus")
                                   .arg(d->windows)),
                    [&d = *d, p, painted](benchmark::State& st) { report(st, d, p, painted); })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    desks().clear();
    return 0;
}
