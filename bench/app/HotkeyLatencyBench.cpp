// How long a key combination takes to move a window, as a user feels it: from the
// XTEST key-down of Ctrl+Alt+Super+← / → to the window's ConfigureNotify, with the real kelo
// on a private Xvfb + openbox. Timed in the same run, taking turns with kelo's presses
// under the same conditions: the least listen-only hotkey daemon
// (kelo-listen-only-key-daemon: raw key presses on the root, one move request on
// Ctrl+Alt+Super+F10 / F11, which nothing else binds), the floor of a key-driven
// mover; and a bare _NET_MOVERESIZE_WINDOW request sent from here, the floor any
// window mover has on this server. Kelo's figure against the daemon's says what
// Kelo's path costs over that floor.
//
// The presses come 60 ms apart (one combination after another: each may land while
// kelo still places the previous press's partner and draws its 0.7 s flash) and 1 s
// apart, as a person presses them, each from a desktop that went idle: a server and
// window manager that never went idle answer faster than the first request after a
// pause (about 0.9 ms against 1.9 ms here), so only presses timed in turns compare.
// Each figure is printed as a median and a 90th percentile.
//
// Timestamps on that path (a loaded machine, presses 1 s apart) put the raw press
// reaching kelo as late as it reaches the daemon (0.6-1.1 ms after the key-down), and
// kelo's move request 0.24 ms after it with no round trip to the server; the grab's
// KeyPress reaches kelo through Qt's connection 0.14 ms (p90 0.22) after the raw press.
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
#include <string>
#include <utility>
#include <vector>

using namespace kelo::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// Evdev keycodes of the server's default map.
constexpr xcb_keycode_t kControl = 37, kAlt = 64, kSuper = 133, kLeft = 113, kRight = 114;
constexpr xcb_keycode_t kF10 = 76, kF11 = 95; // the daemon's left and right

struct Rig : kelo::bench::KeloRig {
    std::unique_ptr<TestClient> back, front;
    xcb_atom_t moveResize = 0;
    std::unique_ptr<QProcess> daemon;
    bool windowLeft = false; // the front window is on the left half, else the right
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

bool bareMove(Rig& r, int x, double* ms);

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
        double ms = 0;
        if (!bareMove(*r, 964, &ms))
            r->error = QStringLiteral("no ConfigureNotify for the first bare request");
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
std::chrono::milliseconds settleTime = 1200ms;
void settle(Rig& r) {
    auto until = Clock::now() + settleTime;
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
    if (moved)
        r.windowLeft = x < 964;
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
    if (moved)
        r.windowLeft = arrow == kLeft || arrow == kF10;
    return moved;
}

// Takes the window to the other half with a bare request, then times kelo's key
// press that snaps it back, each after an idle pause. What went wrong, or nothing.
const char* pressFromTheOtherHalf(Rig& r, double* ms) {
    const bool left = r.windowLeft;
    settle(r);
    if (!bareMove(r, left ? 964 : 8, ms))
        return "no ConfigureNotify for the bare request";
    settle(r);
    if (!hotkeyMove(r, left ? kLeft : kRight, ms))
        return "the window did not move on the key press";
    return nullptr;
}

// Who moves the window in one timed press: kelo through its arrows, the daemon
// through its keys, or the bench itself with a bare request.
enum class Mover { kelo, daemon, bare };

// One timed move of the front window to the `left` (else the right) half.
bool timedMove(Rig& r, Mover who, bool left, double* ms) {
    switch (who) {
    case Mover::kelo:
        return hotkeyMove(r, left ? kLeft : kRight, ms);
    case Mover::daemon:
        return hotkeyMove(r, left ? kF10 : kF11, ms);
    case Mover::bare:
        return bareMove(r, left ? 8 : 964, ms);
    }
    return false;
}

// Runs the event loop and drains the bench's connection for `gap`.
void pause(Rig& r, std::chrono::milliseconds gap) {
    const auto until = Clock::now() + gap;
    while (Clock::now() < until) {
        QCoreApplication::processEvents();
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{xcb_get_file_descriptor(r.conn), POLLIN, 0};
        ::poll(&p, 1, int(std::clamp<long long>(left, 0, 10)));
    }
    drain(r);
}

std::string figures(std::vector<double> v) {
    char line[64];
    std::snprintf(line, sizeof line, "median %.2f ms, p90 %.2f ms", kelo::bench::medianOf(v),
                  kelo::bench::percentileOf(v, 0.9));
    return line;
}

// The rig, once kelo has moved the window each way: the first press makes the
// preview flash's view, which no later press pays for again.
Rig& warmRig() {
    static bool warmed = false;
    Rig& r = rig();
    for (int i = 0; i < 2 && !warmed && r.error.isEmpty(); ++i) {
        double ms = 0;
        settle(r);
        if (!hotkeyMove(r, r.windowLeft ? kRight : kLeft, &ms))
            r.error = QStringLiteral("the window did not move on the first key presses");
    }
    warmed = true;
    return r;
}

// Kelo, the daemon and the bare request take turns, each move `gap` after the
// previous one's frame (and its keys' release), so that all three see the same
// desktop: after a 1 s gap every press starts from an idle desktop, as a person's
// does; after 60 ms kelo may still be placing the previous press's partner and
// drawing its flash, as when a person presses one combination after another.
// Each iteration is one move of each, every move taking the window to the other
// half: kelo left, daemon right, bare left, then the same to the other sides. The
// iteration time is kelo's; medians, 90th percentiles and ratios are printed.
void BM_KeyDownToFrame(benchmark::State& state) {
    Rig& r = warmRig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    const std::chrono::milliseconds gap(state.range(0));
    std::vector<double> bare, daemonKey, hotkey;
    for (auto _ : state) {
        for (Mover who : {Mover::kelo, Mover::daemon, Mover::bare}) {
            double ms = 0;
            pause(r, gap);
            if (!timedMove(r, who, !r.windowLeft, &ms)) {
                state.SkipWithError(who == Mover::bare
                                        ? "no ConfigureNotify for the bare request"
                                        : "the window did not move on the key press");
                return;
            }
            (who == Mover::kelo ? hotkey : who == Mover::daemon ? daemonKey : bare).push_back(ms);
            if (who == Mover::kelo)
                state.SetIterationTime(ms / 1000);
        }
    }
    using kelo::bench::medianOf;
    using kelo::bench::percentileOf;
    const double h = medianOf(hotkey), d = medianOf(daemonKey), b = medianOf(bare);
    const double h90 = percentileOf(hotkey, 0.9), d90 = percentileOf(daemonKey, 0.9);
    state.counters["hotkey_median_ms"] = h;
    state.counters["hotkey_p90_ms"] = h90;
    state.counters["daemon_median_ms"] = d;
    state.counters["daemon_p90_ms"] = d90;
    state.counters["bare_median_ms"] = b;
    if (d > 0)
        state.counters["ratio_to_daemon"] = h / d;
    if (d90 > 0)
        state.counters["p90_ratio_to_daemon"] = h90 / d90;
    std::printf("key-down to frame, %lld ms gap, %zu presses each: kelo %s; listen-only daemon %s "
                "(kelo %.2fx its median, %.2fx its p90); bare request %s\n",
                static_cast<long long>(gap.count()), hotkey.size(), figures(hotkey).c_str(),
                figures(daemonKey).c_str(), d > 0 ? h / d : 0.0, d90 > 0 ? h90 / d90 : 0.0,
                figures(bare).c_str());
    std::fflush(stdout);
}

// The slowest of a run of key presses, on a quiet desktop (0) and beside a clipboard
// owner that trickles its copies (1): 16-byte chunks a quarter of a second apart, a
// new copy every second, so that kelo is in the middle of a clipboard read at every
// press. Each press starts from an idle pause, as in BM_KeyDownToFrame.
void BM_SlowestKeyDownToFrame(benchmark::State& state) {
    Rig& r = warmRig();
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
    for (auto _ : state) {
        double ms = 0;
        if (const char* error = pressFromTheOtherHalf(r, &ms)) {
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

} // namespace

// A smoke run (scripts/bench.sh --smoke asks for a short minimum time) presses a
// few times only: it proves the rig works, not a figure.
bool smokeRun(int argc, char** argv) {
    const std::string flag = "--benchmark_min_time=";
    for (int i = 1; i < argc; ++i)
        if (std::string arg = argv[i]; arg.rfind(flag, 0) == 0)
            return std::strtod(arg.c_str() + flag.size(), nullptr) < 0.5;
    return false;
}

int main(int argc, char** argv) {
    ensureCoreApplication();
    const bool smoke = smokeRun(argc, argv);
    if (smoke)
        settleTime = 300ms;
    // Presses 60 ms apart, then 1 s apart as a person presses (enough for a 90th
    // percentile; a smoke run leaves those out, as they take a second each).
    for (int gapMs : {60, 1000})
        if (!smoke || gapMs < 1000)
            benchmark::RegisterBenchmark("BM_KeyDownToFrame", BM_KeyDownToFrame)
                ->Arg(gapMs)
                ->Iterations(smoke ? 3 : 40)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SlowestKeyDownToFrame", BM_SlowestKeyDownToFrame)
        ->Arg(0)
        ->Arg(1)
        ->Iterations(smoke ? 1 : 9)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
