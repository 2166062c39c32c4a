// One keyboard snap on a real desktop: the listing, the frame request and the
// wait for the window manager's answer, on a private Xvfb with openbox.
#include "Smoke.h"
#include "windows/WindowResizeService.h"

#include "platform/Settings.h"
#include "platform/x11/LinuxPlatform.h"

#include "Desktop.h"
#include "FakeDesktop.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace kelo;
using namespace kelo::windows;

namespace {

void BM_SnapRoundTrip(benchmark::State& state) {
    if (auto missing = e2e::Desktop::missingPrerequisite()) {
        state.SkipWithError(qPrintable(*missing));
        return;
    }
    e2e::DesktopOptions o;
    o.width = 1440;
    o.height = 900;
    auto desktop = e2e::Desktop::start(o);
    if (!desktop) {
        state.SkipWithError("test desktop did not start");
        return;
    }
    auto env = e2e::inProcessEnv(*desktop);
    e2e::ScopedEnv scoped(env);
    e2e::ensureCoreApplication();
    auto platform = platform::makeLinuxPlatform();
    if (!platform) {
        state.SkipWithError("no X11 platform");
        return;
    }
    platform::Platform::setCurrent(platform.get());
    test::MemorySettingsBackend store;
    Settings settings(store);
    settings.registerDefaults({{"edgeGap", 8.0}});
    Settings::setShared(&settings);
    auto client = desktop->openClient();
    if (!client ||
        !e2e::waitUntil([&] { return platform->windows().activeWindow().has_value(); })) {
        state.SkipWithError("no client window");
        return;
    }
    WindowResizeService service(platform.get());
    // Alternate so that every snap really moves the window.
    const WindowLayout layouts[] = {WindowLayout::leftHalf, WindowLayout::rightHalf};
    int i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.snap(layouts[i++ % 2]));
    client.reset();
    Settings::setShared(nullptr);
    platform::Platform::setCurrent(nullptr);
}
BENCHMARK(BM_SnapRoundTrip)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kelo::bench::runs(40))
    ->Repetitions(kelo::bench::runs(3))
    ->ReportAggregatesOnly(true); // mean, median, spread over the repetitions

} // namespace

BENCHMARK_MAIN();
