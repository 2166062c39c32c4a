// One sample of every reading on this machine, and the dashboard's first
// frame after it shows with a sample in hand. Figures are printed only.

#include "dashboard/DashboardQml.h"
#include "dashboard/MonitorControlService.h"
#include "dashboard/StatusPopoverView.h"
#include "dashboard/SystemMonitor.h"
#include "dashboard/SystemStatusFetcher.h"
#include "platform/Settings.h"
#include "platform/linux/IniSettingsBackend.h"
#include "platform/linux/LinuxHostInfo.h"
#include "platform/linux/ProcSystemCounters.h"
#include "platform/linux/PulseAudioOutput.h"
#include "platform/linux/QtScheduler.h"
#include "platform/linux/SysfsBacklight.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

using namespace kelo;

namespace {

void BM_OneSample(benchmark::State& state) {
    platform::ProcSystemCounters counters;
    // The fetcher reads `counters` and stamps each sample with the steady clock. The untimed fetch
    // before the loop means every timed fetch follows an earlier one on the same fetcher.
    dashboard::SystemStatusFetcher fetcher(counters,
                                           [] { return std::chrono::steady_clock::now(); });
    fetcher.fetch();
    for (auto _ : state)
        benchmark::DoNotOptimize(fetcher.fetch());
    // The label is printed beside the figure as given. The code here does not check it.
    state.SetLabel("every second sample also reads the disks");
}
BENCHMARK(BM_OneSample)->Unit(benchmark::kMicrosecond);

// Runs the work and its delivery at once on the calling thread. `monitor.start()` therefore has
// its first sample in hand before `window.show()`, and `stop` has nothing queued to stop.
class InlineQueue final : public dashboard::SampleQueue {
public:
    void run(std::function<void()> work) override { work(); }
    void deliver(std::function<void()> onMain) override { onMain(); }
    void stop() override {}
};

// Show → first frame drawn, with the dashboard made once and reused, as the
// popover is.
void BM_DashboardShowToFirstFrame(benchmark::State& state) {
    platform::ProcSystemCounters counters;
    platform::LinuxHostInfo host;
    platform::PulseAudioOutput audio;
    platform::SysfsBacklight backlight;
    platform::QtScheduler scheduler;
    QTemporaryDir dir;
    platform::IniSettingsBackend backend(dir.filePath("Kelo.conf"));
    Settings settings(backend);
    // The inline queue makes sampling synchronous, so the timed span includes the sample itself.
    dashboard::SystemMonitor monitor(scheduler, counters, std::make_unique<InlineQueue>());
    dashboard::MonitorControlService controls(audio, backlight);
    dashboard::StatusPopoverView view(settings, scheduler, host, {});

    QQmlEngine engine;
    dashboard::installDashboardQml(*engine.rootContext(), scheduler);
    QQmlComponent component(&engine, dashboard::statusPopoverViewUrl());
    // The view, monitor and controls are set as initial properties, so they are already bound when
    // the QML first evaluates. A null result, from a load error or a root that is not a
    // `QQuickItem`, skips the benchmark.
    auto* root = qobject_cast<QQuickItem*>(component.createWithInitialProperties(
        {{"view", QVariant::fromValue<QObject*>(&view)},
         {"monitor", QVariant::fromValue<QObject*>(&monitor)},
         {"controls", QVariant::fromValue<QObject*>(&controls)}}));
    if (!root) {
        state.SkipWithError("the dashboard did not load");
        return;
    }
    QQuickWindow window;
    window.resize(380, 600);
    // The root gets only a visual parent here, not an owning QObject parent, which is why it is
    // deleted by hand at the end.
    root->setParentItem(window.contentItem());

    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
        // Each iteration ends on the first swapped frame or after 2000 ms. A frame that never
        // comes shows up as about 2 s instead of a hang.
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        monitor.start(); // the first sample, then the window, as the delegate does
        controls.refreshVolume();
        window.show();
        loop.exec();
        // Hiding, stopping and draining pending events are kept out of the timed span. Each shown
        // iteration then starts from a hidden window with the monitor stopped.
        state.PauseTiming();
        window.hide();
        monitor.stop();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    // The root is deleted before the window, engine and objects it refers to leave scope.
    delete root;
}
// Wall-clock time is used because most of each iteration is spent waiting in the event loop, not
// on the CPU.
BENCHMARK(BM_DashboardShowToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used unless the caller chose one. The software scene graph is
    // always forced.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    // The application object must exist before any benchmark builds QML or Quick objects.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
