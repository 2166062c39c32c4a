// How long a key combination takes to move a window, as a user feels it: from the
// XTEST key-down of Ctrl+Alt+Super+← / → to the window's ConfigureNotify, with the real kelo
// on a private Xvfb + openbox. Printed beside a bare _NET_MOVERESIZE_WINDOW request
// sent from here, the floor any window mover has on this server, measured in the
// same run under the same conditions.
//
// Each measurement starts on an idle desktop, as a user's press does. Presses sent
// back to back time something else: each one lands while kelo is still placing the
// previous press's partner and drawing its 0.7 s preview flash, so the figure is
// mostly queueing (about 20 ms here); and a bare request sent back to back runs on
// a server and window manager that never went idle, which is faster than the first
// request after a pause (about 0.9 ms against 1.9 ms here). Both together made the
// ratio look about 20 times the floor.
//
// Also timed in the same run: the least listen-only hotkey daemon
// (kelo-listen-only-key-daemon: raw key presses on the root, one move request on
// Ctrl+Alt+Super+F10 / F11, which nothing else binds), through the same key-downs. Kelo
// takes its combinations with a passive grab as well as watching raw keys; that
// figure against the daemon's says what Kelo's path costs over the floor of a
// key-driven mover. Timestamps on that path (loaded machine, two cores) put the raw
// press reaching kelo as late as it reaches the daemon, and the grab's KeyPress only
// after the move (the raw press acts); between the raw press and the request kelo
// spent 1.7 ms, 1.1 of it naming every running app three times over; the front app
// is now named from its own windows, and the partner's lookup waits for the request.
//
// KELO_BENCH_PROGRAM runs another kelo build (an older commit's) on the same rig,
// and KELO_BENCH_CONFIG names a settings file for it (a shortcutMap giving it the
// combinations pressed here), so that two builds compare in one session.

#include "ClipboardOwner.h"
#include "KeloRig.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <vector>

using namespace kelo::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// Evdev keycodes of the server's default map.
constexpr xcb_keycode_t kControl = 37, kAlt = 64, kSuper = 133, kLeft = 113, kRight = 114;
constexpr xcb_keycode_t kF12 = 96;            // bound to nothing
constexpr xcb_keycode_t kF10 = 76, kF11 = 95; // the daemon's left and right

struct Rig : kelo::bench::KeloRig {
    std::unique_ptr<TestClient> back, front;
    xcb_atom_t moveResize = 0;
    std::unique_ptr<QProcess> daemon;
    ~Rig() {
        if (daemon) {
            daemon->kill();
            daemon->waitForFinished(2000);
        }
    }
};

// Starts the daemon for the front window; false when it does not listen within 5 s.
bool startDaemon(Rig& r) {
    r.daemon = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : r.desktop->environment())
        env.insert(name, value);
    r.daemon->setProcessEnvironment(env);
    r.daemon->start(
        QStringLiteral(KELO_KEY_DAEMON),
        {QString::number(r.front->window()), QString::number(kF10), QString::number(kF11)});
    if (!r.daemon->waitForReadyRead(5000))
        return false;
    return r.daemon->readAllStandardOutput().contains("ready");
}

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
        // Another build in kelo's place (an older commit's), timed on the same rig;
        // its settings file gives it the combinations pressed here.
        if (qEnvironmentVariableIsSet("KELO_BENCH_PROGRAM"))
            k.program = qEnvironmentVariable("KELO_BENCH_PROGRAM");
        if (qEnvironmentVariableIsSet("KELO_BENCH_CONFIG")) {
            QFile f(qEnvironmentVariable("KELO_BENCH_CONFIG"));
            if (f.open(QIODevice::ReadOnly))
                k.configIni = QString::fromUtf8(f.readAll());
        }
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
        if (!startDaemon(*r)) {
            r->error = QStringLiteral("the listen-only key daemon did not start");
            return r;
        }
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

// Lets everything from the previous measurement end (the partner placement, the
// preview's flash and fade) while the event loop keeps running.
void settle(Rig& r) {
    auto until = Clock::now() + 1200ms;
    while (Clock::now() < until) {
        QCoreApplication::processEvents();
        pollfd p{xcb_get_file_descriptor(r.conn), POLLIN, 0};
        ::poll(&p, 1, 10);
    }
    drain(r);
}

// One bare request: NorthWest gravity, x y w h given, from a pager (source 2).
bool bareMove(Rig& r, int x, double* ms) {
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = r.front->window();
    m.type = r.moveResize;
    m.data.data32[0] = 1 | (0xF << 8) | (2 << 12);
    m.data.data32[1] = uint32_t(x);
    m.data.data32[2] = 8;
    m.data.data32[3] = 946;
    m.data.data32[4] = 1038;
    xcb_send_event(r.conn, 0, r.root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&m));
    xcb_flush(r.conn);
    auto t0 = Clock::now();
    bool moved = awaitConfigure(r, r.front->window());
    *ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    return moved;
}

// The key-down of Ctrl+Alt+Super and an arrow; the time until the window's ConfigureNotify.
bool hotkeyMove(Rig& r, xcb_keycode_t arrow, double* ms) {
    r.key(XCB_KEY_PRESS, kControl);
    r.key(XCB_KEY_PRESS, kAlt);
    r.key(XCB_KEY_PRESS, kSuper);
    r.key(XCB_KEY_PRESS, arrow);
    xcb_flush(r.conn);
    auto t0 = Clock::now();
    bool moved = awaitConfigure(r, r.front->window());
    *ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    r.key(XCB_KEY_RELEASE, arrow);
    r.key(XCB_KEY_RELEASE, kSuper);
    r.key(XCB_KEY_RELEASE, kAlt);
    r.key(XCB_KEY_RELEASE, kControl);
    xcb_flush(r.conn);
    return moved;
}

// Takes the window to the other half with a bare request, then times the key press
// that snaps it back to the `left` (else the right) half, each after an idle pause:
// kelo's arrows, or the daemon's keys. What went wrong, or nothing.
const char* pressFromTheOtherHalf(Rig& r, bool left, double* ms, xcb_keycode_t leftKey = kLeft,
                                  xcb_keycode_t rightKey = kRight) {
    settle(r);
    if (!bareMove(r, left ? 964 : 8, ms))
        return "no ConfigureNotify for the bare request";
    settle(r);
    if (!hotkeyMove(r, left ? leftKey : rightKey, ms))
        return "the window did not move on the key press";
    return nullptr;
}

// Each iteration: an idle pause, the bare request; an idle pause, the bare request
// while Ctrl+Alt+Super+F12 (bound to nothing) goes down, which is the floor with the key events'
// own cost to the server and window manager; an idle pause, the daemon's key press;
// an idle pause, kelo's key press. The iteration time is kelo's key press's; the
// medians and the ratios are printed.
void BM_KeyDownToFrame(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    std::vector<double> bare, bareWithKeys, daemonKey, hotkey;
    int i = 0;
    for (auto _ : state) {
        // Alternate halves so that every move really moves the window; the bare
        // request takes it to the other half first, so the key press moves it back.
        const bool left = i++ % 2;
        double ms = 0;
        settle(r);
        if (!bareMove(r, left ? 964 : 8, &ms)) {
            state.SkipWithError("no ConfigureNotify for the bare request");
            return;
        }
        bare.push_back(ms);
        settle(r);
        r.key(XCB_KEY_PRESS, kControl);
        r.key(XCB_KEY_PRESS, kAlt);
        r.key(XCB_KEY_PRESS, kSuper);
        r.key(XCB_KEY_PRESS, kF12);
        const bool moved = bareMove(r, left ? 8 : 964, &ms);
        r.key(XCB_KEY_RELEASE, kF12);
        r.key(XCB_KEY_RELEASE, kSuper);
        r.key(XCB_KEY_RELEASE, kAlt);
        r.key(XCB_KEY_RELEASE, kControl);
        xcb_flush(r.conn);
        if (!moved) {
            state.SkipWithError("no ConfigureNotify for the bare request with keys down");
            return;
        }
        bareWithKeys.push_back(ms);
        if (const char* error = pressFromTheOtherHalf(r, left, &ms, kF10, kF11)) {
            state.SkipWithError(error);
            return;
        }
        daemonKey.push_back(ms);
        if (const char* error = pressFromTheOtherHalf(r, left, &ms)) {
            state.SkipWithError(error);
            return;
        }
        hotkey.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    const double b = kelo::bench::medianOf(bare), bk = kelo::bench::medianOf(bareWithKeys),
                 d = kelo::bench::medianOf(daemonKey), h = kelo::bench::medianOf(hotkey);
    state.counters["bare_median_ms"] = b;
    state.counters["bare_keys_down_median_ms"] = bk;
    state.counters["daemon_median_ms"] = d;
    state.counters["hotkey_median_ms"] = h;
    if (b > 0)
        state.counters["ratio_to_bare"] = h / b;
    if (d > 0)
        state.counters["ratio_to_daemon"] = h / d;
    std::printf("key-down to frame (median of %zu): kelo %.2f ms; listen-only daemon %.2f ms "
                "(kelo %.2fx it); bare request %.2f ms (%.2fx), with keys down %.2f ms (%.2fx)\n",
                hotkey.size(), h, d, d > 0 ? h / d : 0.0, b, b > 0 ? h / b : 0.0, bk,
                bk > 0 ? h / bk : 0.0);
}

BENCHMARK(BM_KeyDownToFrame)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

// The slowest of a run of key presses, on a quiet desktop (0) and beside a clipboard
// owner that trickles its copies (1): 16-byte chunks a quarter of a second apart, a
// new copy every second, so that kelo is in the middle of a clipboard read at every
// press. Each press starts from an idle pause, as in BM_KeyDownToFrame.
void BM_SlowestKeyDownToFrame(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    const bool trickling = state.range(0) != 0;
    std::unique_ptr<ClipboardOwner> owner;
    if (trickling) {
        owner = ClipboardOwner::start(
            *r.desktop,
            {"--incr-chunk", "16", "--chunk-delay-ms", "250", "--interval-ms", "1000", "--copies",
             "0", "--target", "UTF8_STRING=" + QStringLiteral("trickled copy %n ").repeated(8)});
        if (!owner || !owner->waitFor("chunk 1 UTF8_STRING")) {
            state.SkipWithError("the trickling owner was not read");
            return;
        }
    }
    std::vector<double> presses;
    int i = 0;
    for (auto _ : state) {
        double ms = 0;
        if (const char* error = pressFromTheOtherHalf(r, i++ % 2, &ms)) {
            state.SkipWithError(error);
            return;
        }
        presses.push_back(ms);
        state.SetIterationTime(ms / 1000);
    }
    const double slowest = *std::max_element(presses.begin(), presses.end());
    const double median = kelo::bench::medianOf(presses);
    state.counters["slowest_ms"] = slowest;
    state.counters["median_ms"] = median;
    if (!trickling) {
        std::printf(
            "key-down to frame on a quiet desktop: slowest of %zu %.2f ms, median %.2f ms\n",
            presses.size(), slowest, median);
        return;
    }
    const QStringList log = owner->log();
    const auto chunks = std::count_if(log.begin(), log.end(),
                                      [](const QString& l) { return l.startsWith("chunk "); });
    std::printf("key-down to frame beside a trickling clipboard owner: slowest of %zu %.2f ms, "
                "median %.2f ms (%lld chunks served to kelo meanwhile)\n",
                presses.size(), slowest, median, static_cast<long long>(chunks));
}

BENCHMARK(BM_SlowestKeyDownToFrame)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(9)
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
