// One move tick of a Super-drag among 50 windows, on the fakes: listing, picker
// candidates and order, free space and the preview update.
#include "Smoke.h"
#include "dragsnap/DragTargetPickerOverlay.h"
#include "dragsnap/WindowDragController.h"

#include "windows/SnapPreviewOverlay.h"

#include "FakePlatform.h"
#include "FakeSurfaces.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kelo;

// One dragged window, id 1 at (800, 400, 300, 200), sits among 50 others of 180 by 190 px on a 10
// by 5 grid. For example, `i` = 23 sits at (570, 424).
void BM_MoveTick50Windows(benchmark::State& st) {
    test::FakePlatform p;
    p.settings.setValue("dragSnapEnabled", true);
    p.settings.setValue("adjacentResizeEnabled", true);
    p.screenList.setSingle(1920, 1080, Rect{0, 0, 1920, 1056});
    windows::SnapPreviewOverlay preview(&p.clock, [](windows::SnapPreviewState&) {
        return std::make_unique<test::FakePreviewSurface>();
    });
    dragsnap::DragTargetPickerOverlay picker(&p.clock, &p.screenList,
                                             [](dragsnap::DragTargetPickerState&) {
                                                 return std::make_unique<test::FakePickerSurface>();
                                             });
    p.windowSystem.add(
        {.id = 1, .pid = 10, .ownerName = "Dragged", .title = "d", .frame = {800, 400, 300, 200}});
    for (std::uint32_t i = 0; i < 50; ++i) {
        const double x = (i % 10) * 190.0;
        const double y = 24 + (i / 10) * 200.0;
        p.windowSystem.add({.id = 100 + i,
                            .pid = static_cast<platform::Pid>(100 + i),
                            .ownerName = QStringLiteral("App %1").arg(i),
                            .title = QStringLiteral("Window %1").arg(i),
                            .frame = {x, y, 180, 190}});
    }
    dragsnap::WindowDragController c(p, preview, picker);
    // The press lands inside the dragged window before timing, so every timed tick is a drag move,
    // not a press.
    c.handleMouseDown({810, 410});
    double dx = 0;
    for (auto _ : st) {
        // `dx` runs 3, 6, … 402 and then wraps to 0, so the frame and cursor always change between
        // ticks.
        dx = dx > 400 ? 0 : dx + 3; // a new frame and cursor every tick
        p.windowSystem.moveBy(1, {800 + dx, 400, 300, 200});
        c.handleDrag({810 + dx, 410}, true);
        // Work posted to the fake clock is run inside the tick, so deferred updates are timed too.
        p.clock.runPosted();
    }
    benchmark::DoNotOptimize(c.session());
}
BENCHMARK(BM_MoveTick50Windows)->Repetitions(kelo::bench::runs(5))->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
