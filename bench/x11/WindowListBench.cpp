// windowList() on a private Xvfb + openbox desktop with 50 client windows: the
// cost of a listing that reads the server (one pipelined batch of property reads,
// plus X-Resource), and of the further listings within one burst of work (one key
// press), which the snapshot answers.

#include "Desktop.h"
#include "Smoke.h"

#include "platform/x11/X11Platform.h"

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace kelo;

namespace {
constexpr int clientCount = 50;

// Everything the three benchmarks share: the desktop, its client windows, the environment that
// points this process at the desktop, and the platform connected to it.
struct Scene {
    std::unique_ptr<e2e::Desktop> desktop;
    std::vector<std::unique_ptr<e2e::TestClient>> clients;
    std::unique_ptr<e2e::ScopedEnv> env;
    std::unique_ptr<platform::x11::X11Platform> platform;
};

Scene* scene() {
    // Built on the first call and held through a raw static pointer, so static destruction never
    // runs this teardown; main resets the members itself. On any failure it returns early with
    // platform null, and each benchmark checks for that and skips.
    static Scene* s = [] {
        auto* sc = new Scene;
        if (auto missing = e2e::Desktop::missingPrerequisite()) {
            std::fprintf(stderr, "no desktop: %s\n", qPrintable(*missing));
            return sc;
        }
        e2e::ensureCoreApplication();
        QString error;
        sc->desktop = e2e::Desktop::start({}, &error);
        if (!sc->desktop) {
            std::fprintf(stderr, "no desktop: %s\n", qPrintable(error));
            return sc;
        }
        for (int i = 0; i < clientCount; ++i) {
            e2e::ClientOptions o;
            o.title = QStringLiteral("Window %1").arg(i);
            o.wmClass = QStringLiteral("BenchApp%1").arg(i % 10);
            // Lays the clients out in rows of ten at 150-pixel steps; for example, window 23 sits
            // at (450, 300).
            o.position = {{(i % 10) * 150, (i / 10) * 150}};
            o.width = 300;
            o.height = 200;
            if (i % 3 == 0)
                o.pid = 0; // some owners only known through X-Resource
            // A client that fails to open is left out, so clients can hold fewer than clientCount
            // windows.
            if (auto c = sc->desktop->openClient(o))
                sc->clients.push_back(std::move(c));
        }
        sc->env = std::make_unique<e2e::ScopedEnv>(e2e::inProcessEnv(*sc->desktop));
        // Without a connection, platform stays null and every benchmark skips.
        if (auto conn = platform::x11::XcbConnection::open())
            sc->platform = std::make_unique<platform::x11::X11Platform>(
                std::move(conn), sc->desktop->scratchDir() + "/Kelo.conf");
        return sc;
    }();
    return s;
}

void BM_WindowList50(benchmark::State& state) {
    Scene* s = scene();
    if (!s->platform) {
        state.SkipWithError("no test desktop");
        return;
    }
    std::size_t listed = 0;
    auto& windows = static_cast<platform::x11::X11WindowSystem&>(s->platform->windows());
    for (auto _ : state) {
        // Dropping the snapshot first makes each listing read the server, which is the difference
        // from BM_WindowList50WithinOneKeyPress.
        windows.dropSnapshot();
        auto list = windows.windowList();
        // A failed listing counts as zero. The counter reports the size from the last iteration
        // only.
        listed = list ? list->size() : 0;
        benchmark::DoNotOptimize(list);
    }
    state.counters["windows"] = double(listed);
}
BENCHMARK(BM_WindowList50)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(kelo::bench::runs(5))
    ->ReportAggregatesOnly(true);

void BM_WindowList50WithinOneKeyPress(benchmark::State& state) {
    Scene* s = scene();
    if (!s->platform) {
        state.SkipWithError("no test desktop");
        return;
    }
    // No dropSnapshot here, so after the first iteration each listing is answered from the
    // snapshot.
    for (auto _ : state)
        benchmark::DoNotOptimize(s->platform->windows().windowList());
}
BENCHMARK(BM_WindowList50WithinOneKeyPress)->Unit(benchmark::kMicrosecond);

void BM_Frame(benchmark::State& state) {
    Scene* s = scene();
    // Needs at least one client, since it times the frame of the first one.
    if (!s->platform || s->clients.empty()) {
        state.SkipWithError("no test desktop");
        return;
    }
    auto w = s->clients.front()->window();
    auto& windows = static_cast<platform::x11::X11WindowSystem&>(s->platform->windows());
    for (auto _ : state) {
        windows.dropSnapshot(); // a read from the server, not from the snapshot
        benchmark::DoNotOptimize(windows.frame(w));
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Tear the desktop down before static destruction.
    Scene* s = scene();
    // Reset in reverse order of making, so the platform's connection and the client windows go
    // before the desktop they run on.
    s->platform.reset();
    s->env.reset();
    s->clients.clear();
    s->desktop.reset();
    return 0;
}
