// How long Alt+Super+Space takes to bring up the command palette over 100
// windows: from the XTEST key-down to the palette being mapped with the keyboard
// focus (its rows are listed before it maps), and to the first window picture
// drawn in it (the selected app's windows have a colour of their own, looked for
// in the palette's pixels on screen). The real kelo on a private Xvfb + openbox
// desktop. `first_open_ms` is the first opening, which also makes the palette's
// window and view.

#include "KeloRig.h"
#include "Smoke.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <vector>

using namespace kelo::e2e;
using Clock = std::chrono::steady_clock;

namespace {

// Evdev keycodes of the server's default map.
constexpr xcb_keycode_t kAlt = 64, kSuper = 133, kSpace = 65, kEscape = 9;
constexpr int kApps = 20;
constexpr int kWindowsPerApp = 5;
constexpr QRgb kFirstAppColor = 0xd03080;

struct Rig : kelo::bench::KeloRig {
    std::vector<std::unique_ptr<TestClient>> clients;
    xcb_window_t panel = 0;
};

template <class T> std::unique_ptr<T, decltype(&std::free)> own(T* p) {
    return {p, &std::free};
}

// Whether the palette's area of the screen shows a pixel of the first app's colour.
bool pictureShown(Rig& r) {
    auto g = own(xcb_get_geometry_reply(r.conn, xcb_get_geometry(r.conn, r.panel), nullptr));
    auto t = own(xcb_translate_coordinates_reply(
        r.conn, xcb_translate_coordinates(r.conn, r.panel, r.root, 0, 0), nullptr));
    if (!g || !t)
        return false;
    auto image =
        own(xcb_get_image_reply(r.conn,
                                xcb_get_image(r.conn, XCB_IMAGE_FORMAT_Z_PIXMAP, r.root, t->dst_x,
                                              t->dst_y, g->width, g->height, ~0u),
                                nullptr));
    if (!image || xcb_get_image_data_length(image.get()) < int(g->width) * g->height * 4)
        return false;
    const auto* px = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    for (int i = 0; i < int(g->width) * g->height; ++i)
        if ((px[i] & 0xffffff) == kFirstAppColor)
            return true;
    return false;
}

using kelo::bench::pollUntil;

void press(Rig& r) {
    r.key(XCB_KEY_PRESS, kAlt);
    r.key(XCB_KEY_PRESS, kSuper);
    r.key(XCB_KEY_PRESS, kSpace);
    xcb_flush(r.conn);
}
void release(Rig& r) {
    r.key(XCB_KEY_RELEASE, kSpace);
    r.key(XCB_KEY_RELEASE, kSuper);
    r.key(XCB_KEY_RELEASE, kAlt);
    xcb_flush(r.conn);
}

Rig& rig() {
    static std::unique_ptr<Rig> made = [] {
        auto r = std::make_unique<Rig>();
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.switching.debug=true";
        bool started = r->start(
            [&](Desktop& d) {
                // Each app one process; its other windows declare the first's.
                for (int a = 0; a < kApps; ++a) {
                    long appPid = 0;
                    for (int w = 0; w < kWindowsPerApp; ++w) {
                        ClientOptions o;
                        o.title = QStringLiteral("Document %1 of app %2").arg(w).arg(a);
                        o.wmClass = QStringLiteral("App%1").arg(a);
                        // The first app's windows lie outside the palette's area, so
                        // its colour there can only be a picture.
                        const int i = a * kWindowsPerApp + w;
                        o.position = a == 0 ? std::pair{1320 + 10 * w, 720 + 10 * w}
                                            : std::pair{20 + 13 * (i % 40), 30 + 9 * (i % 50)};
                        o.width = 640;
                        o.height = 420;
                        o.color = a == 0 ? kFirstAppColor : 0x304050 + 0x030201 * a;
                        if (w > 0)
                            o.pid = appPid;
                        auto c = d.openClient(o);
                        if (!c)
                            return false;
                        if (w == 0)
                            appPid = c->pid();
                        r->clients.push_back(std::move(c));
                    }
                }
                return true;
            },
            options);
        if (!started)
            return r;
        // The first app is the one the user comes from: its group opens first.
        r->desktop->xdotool(
            {"windowactivate", "--sync", QString::number(r->clients.front()->window())});
        pumpFor(300ms);
        r->panel =
            r->learnPanel(QStringLiteral("Command Palette"), {kAlt, kSuper, kSpace}, kEscape);
        return r;
    }();
    return *made;
}

// One opening; false when it did not come up. `shownSeconds` the time to the
// map with focus, `pictureSeconds` to the first picture.
bool openOnce(Rig& r, double& shownSeconds, double& pictureSeconds) {
    QCoreApplication::processEvents();
    press(r);
    const auto t0 = Clock::now();
    bool open = pollUntil([&] { return r.focusWindow() == r.panel && r.viewable(r.panel); });
    shownSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    release(r);
    bool picture = open && pollUntil([&] { return pictureShown(r); }, 2);
    pictureSeconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.chord({kEscape});
    pollUntil([&] { return !r.viewable(r.panel); });
    if (!open || !picture)
        fprintf(stderr, "open %d, picture %d\n%s\n", open, picture,
                qPrintable(r.kelo->stderrText().right(1500)));
    return open && picture;
}

// `toPicture`: time to the first picture, else to the map with focus.
void BM_AltSuperSpace(benchmark::State& state, bool toPicture) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        double shown = 0, picture = 0;
        if (!openOnce(r, shown, picture)) {
            state.SkipWithError("the palette did not open with its pictures");
            return;
        }
        const double s = toPicture ? picture : shown;
        ms.push_back(s * 1000);
        state.SetIterationTime(s);
    }
    state.counters["median_ms"] = kelo::bench::medianOf(ms);
    state.counters["first_open_ms"] = r.firstOpenMs;
    state.counters["windows"] = kApps * kWindowsPerApp;
}

BENCHMARK_CAPTURE(BM_AltSuperSpace, to_palette_shown, false)
    ->Iterations(kelo::bench::runs(15))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AltSuperSpace, to_first_thumbnail, true)
    ->Iterations(kelo::bench::runs(15))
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
