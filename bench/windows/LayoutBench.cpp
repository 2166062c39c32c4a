// Pure geometry: the layout frames and the drag's free-space search.
#include "windows/SnapEngine.h"
#include "windows/WindowResizeService.h"

#include "FakeDesktop.h"

#include "platform/Settings.h"

#include <benchmark/benchmark.h>

using namespace kelo;
using namespace kelo::windows;

namespace {

// Registers an edgeGap default of 8 in a memory-backed store and makes that Settings the shared
// one, so a Gap must stay alive while the benchmark loop runs.
struct Gap {
    test::MemorySettingsBackend store;
    Settings settings{store};
    Gap() {
        settings.registerDefaults({{"edgeGap", 8.0}});
        Settings::setShared(&settings);
    }
};

void BM_LayoutFrame(benchmark::State& state) {
    Gap gap;
    WindowResizeService service(nullptr);
    const platform::ScreenInfo screen{"bench", {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1};
    int i = 0;
    for (auto _ : state) {
        // Cycles through the first ten entries of allCases(), so successive iterations time
        // different layouts.
        Rect r = service.layoutFrame(allCases()[i++ % 10], screen);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_LayoutFrame);

void BM_AvailableRect(benchmark::State& state) {
    std::vector<Rect> obstacles;
    // Places 300x200 obstacles from the index; for example, i=2 gives x=74 and y=25+106=131.
    for (int i = 0; i < state.range(0); ++i)
        obstacles.push_back({double(i * 37 % 1300), double(25 + i * 53 % 800), 300, 200});
    const Rect screen{0, 25, 1440, 875};
    for (auto _ : state) {
        Rect r = SnapEngine::availableRect({724, 400}, obstacles, screen);
        benchmark::DoNotOptimize(r);
    }
}
// Runs with 4 and then 32 obstacles, to show how the search grows with their count.
BENCHMARK(BM_AvailableRect)->Arg(4)->Arg(32);

} // namespace

BENCHMARK_MAIN();
