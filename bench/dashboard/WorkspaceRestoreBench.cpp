// Restoring a workspace of 20 running windows on a real desktop (Xvfb with
// openbox), from the call to the last frame placed, beside the floor: the same
// 20 frames requested one by one with nothing else done.
#include "Smoke.h"
#include "dashboard/WorkspaceService.h"

#include "store/Persistence.h"
#include "store/Workspace.h"

#include "platform/x11/LinuxPlatform.h"

#include "Desktop.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

using namespace kelo;

namespace {

// Also the number of clients opened and the count the saved workspace must hold.
constexpr int kWindows = 20;

// Two grids of 5 × 4 frames: the saved one and the one the windows are moved
// to between restores.
Rect gridFrame(int i, int offset) {
    // A 5-column by 4-row grid with 360 px and 240 px steps. For example, `i` = 7 with `offset` 40
    // gives (780, 340, 300, 200), and the widest frame ends at x = 1760.
    return {double(20 + offset + (i % 5) * 360), double(60 + offset + (i / 5) * 240), 300, 200};
}

// Shared by both benchmarks. `error` names the first setup step that failed, and members after
// that step stay empty.
struct Rig {
    std::unique_ptr<e2e::Desktop> desktop;
    std::unique_ptr<e2e::ScopedEnv> env;
    std::unique_ptr<platform::Platform> platform;
    std::vector<std::unique_ptr<e2e::TestClient>> clients;
    QTemporaryDir dir;
    std::unique_ptr<store::Persistence> persistence;
    std::unique_ptr<dashboard::WorkspaceService> service;
    store::Workspace* workspace = nullptr;
    // Kept current by the `frameChanged` connection and seeded once from the platform after the
    // clients open.
    std::map<platform::WindowId, Rect> frames; // as the configure events report them
    QString error;

    // The order matters: the desktop first, then the environment built from it, then the core
    // application and platform, and only then the clients, the store and the service that reads
    // their windows.
    Rig() {
        if (auto missing = e2e::Desktop::missingPrerequisite()) {
            error = *missing;
            return;
        }
        desktop = e2e::Desktop::start({});
        if (!desktop) {
            error = "test desktop did not start";
            return;
        }
        env = std::make_unique<e2e::ScopedEnv>(e2e::inProcessEnv(*desktop));
        e2e::ensureCoreApplication();
        platform = platform::makeLinuxPlatform();
        if (!platform) {
            error = "no X11 platform";
            return;
        }
        // The platform is made current before any client opens or the service is built.
        platform::Platform::setCurrent(platform.get());
        for (int i = 0; i < kWindows; ++i) {
            e2e::ClientOptions o;
            o.title = QStringLiteral("Window %1").arg(i);
            o.wmClass = QStringLiteral("BenchApp");
            Rect f = gridFrame(i, 0);
            o.position = {{int(f.x), int(f.y)}};
            o.width = 298; // the client inside openbox's 1 + 1 px sides
            o.height = 175;
            auto c = desktop->openClient(o);
            if (!c) {
                error = "a client did not open";
                return;
            }
            clients.push_back(std::move(c));
        }
        // The connection is made before seeding, so a frame change arriving meanwhile still lands
        // in `frames`. A window whose frame the platform cannot report starts as an empty `Rect`.
        QObject::connect(&platform->windows(), &platform::WindowSystem::frameChanged,
                         [this](platform::WindowId w, Rect f) { frames[w] = f; });
        for (auto& c : clients)
            frames[c->window()] = platform->windows().frame(c->window()).value_or(Rect{});
        persistence = std::make_unique<store::Persistence>(
            store::Persistence::Options{dir.filePath("Kelo"), {}});
        service =
            std::make_unique<dashboard::WorkspaceService>(&persistence->context(), platform.get());
        // The layout saved here is the offset-0 grid the clients opened on, and it is what every
        // restore returns to.
        workspace = service->saveCurrentLayout("Bench");
        if (!workspace || workspace->windowCount() != kWindows)
            error = "the workspace did not hold every window";
    }
    // The service and store go before the clients, and the current platform is cleared before the
    // member destructors run, so no destructor runs with the current platform still set.
    ~Rig() {
        service.reset();
        persistence.reset();
        clients.clear();
        platform::Platform::setCurrent(nullptr);
    }

    // Pumps events until every window reports its frame on the grid.
    bool waitForGrid(int offset) {
        // The check uses exact equality with `gridFrame`, judged only by frames the configure
        // events have reported, and gives up after 5 s.
        return e2e::waitUntil(
            [&] {
                for (int i = 0; i < kWindows; ++i)
                    if (frames[clients[std::size_t(i)]->window()] != gridFrame(i, offset))
                        return false;
                return true;
            },
            std::chrono::seconds(5));
    }
    // Stops at the first request the window system refuses, so later windows are left where they
    // were.
    bool requestGrid(int offset) {
        for (int i = 0; i < kWindows; ++i)
            if (!platform->windows().requestFrame(clients[std::size_t(i)]->window(),
                                                  gridFrame(i, offset)))
                return false;
        return true;
    }
};

Rig& rig() {
    // Built on the first call and never freed, so both benchmarks reuse one desktop and one set of
    // clients.
    static Rig* r = new Rig; // kept to the end: the desktop goes with the process
    return *r;
}

using Clock = std::chrono::steady_clock;

// Each iteration first moves every window to the offset-40 grid outside the manual timer. It then
// times from the restore call until all 20 report their saved frames.
void BM_Restore20Windows(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    for (auto _ : state) {
        if (!r.requestGrid(40) || !r.waitForGrid(40)) {
            state.SkipWithError("the windows did not move away");
            return;
        }
        auto start = Clock::now();
        r.service->restore(*r.workspace);
        bool placed = r.waitForGrid(0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!placed) {
            state.SkipWithError("the restore did not place every window");
            return;
        }
    }
}

void BM_Bare20FrameRequests(benchmark::State& state) {
    Rig& r = rig();
    if (!r.error.isEmpty()) {
        state.SkipWithError(qPrintable(r.error));
        return;
    }
    int offset = 0;
    for (auto _ : state) {
        // Alternates the target, 40 then 0 then 40, so every timed request is a real move away
        // from where the windows stand.
        offset = offset == 0 ? 40 : 0;
        auto start = Clock::now();
        bool placed = r.requestGrid(offset) && r.waitForGrid(offset);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!placed) {
            state.SkipWithError("the frames were not placed");
            return;
        }
    }
}

// Registered, and so run, before the restore benchmark. Both report only the times they set
// themselves and only aggregates over the repetitions.
BENCHMARK(BM_Bare20FrameRequests)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kelo::bench::runs(20))
    ->Repetitions(kelo::bench::runs(3))
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Restore20Windows)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kelo::bench::runs(20))
    ->Repetitions(kelo::bench::runs(3))
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
