// The clipboard history's hot paths with 10,000 entries in the store: one
// keystroke in the search field (the filter and the rows it rebuilds), and
// Alt+V to the panel shown (reload, rows, window mapped and laid out), with the
// resident memory once the panel is built. Offscreen, on the fake desktop.
#include "FakePanelSurface.h"
#include "FakePlatform.h"

#include "app/ClipboardPanelSurface.h"
#include "clipboard/ClipboardPanel.h"
#include "clipboard/ClipboardService.h"
#include "store/Persistence.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kelo;

namespace {

constexpr int kItems = 10'000;

qint64 residentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

struct Rig {
    test::FakePlatform platform;
    QTemporaryDir dir;
    store::Persistence persistence{{dir.filePath("Kelo"), {}}};
    std::unique_ptr<clipboard::ClipboardService> service;
    QQmlEngine engine;
    std::unique_ptr<clipboard::ClipboardPanel> panel;

    Rig() {
        platform.screenList.setSingle(1920, 1080);
        platform.apps.apps = {{7, "org.example.Editor", "Editor"}};
        auto& ctx = persistence.context();
        for (int i = 0; i < kItems; ++i) {
            platform.clock.advance(std::chrono::milliseconds(1));
            ctx.insert(std::make_unique<store::ClipboardItem>(
                store::ClipboardItem::Kind::Text,
                QStringLiteral("clipboard text number %1, a line of prose").arg(i), std::nullopt,
                QList<QByteArray>{}, QStringLiteral("org.example.Editor"),
                QStringLiteral("Editor")));
        }
        ctx.save();
        service = std::make_unique<clipboard::ClipboardService>(
            platform.clipboardFake, platform.apps, platform.clock, platform.settings, ctx);
        panel = std::make_unique<clipboard::ClipboardPanel>(platform, *service);
        panel->setupClipboardPanel(
            [this](clipboard::ClipboardService& s, clipboard::ClipboardHistoryModel& m) {
                return app::makeClipboardPanelSurface(engine, platform.screenList, s, m);
            });
    }
};

Rig& rig() {
    static Rig* r = new Rig;
    return *r;
}

// Resident memory with 10,000 entries loaded and the panel built and shown once
// (measured first, before the other benchmarks churn the rows).
void BM_ResidentWithPanelShown(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state) {
        r.panel->showClipboardPanel();
        QCoreApplication::processEvents();
        r.panel->hideClipboardPanel();
        r.platform.clock.advance(std::chrono::milliseconds(200));
    }
    state.counters["resident_MiB"] = double(residentKiB()) / 1024.0;
}
BENCHMARK(BM_ResidentWithPanelShown)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SearchKeystrokeOver10000(benchmark::State& state) {
    Rig& r = rig();
    // Typing a query one letter at a time, then clearing it.
    const QStringList steps = {"n", "nu", "num", "numb", "number 4", "number 42", "editor", ""};
    int i = 0;
    for (auto _ : state) {
        r.service->setSearchText(steps[i++ % steps.size()]);
        benchmark::DoNotOptimize(r.panel->model().count());
    }
}
BENCHMARK(BM_SearchKeystrokeOver10000)->Unit(benchmark::kMillisecond);

void BM_ShowHistoryWith10000(benchmark::State& state) {
    Rig& r = rig();
    for (auto _ : state) {
        r.panel->showClipboardPanel();
        QCoreApplication::processEvents();
        state.PauseTiming();
        r.panel->hideClipboardPanel();
        r.platform.clock.advance(std::chrono::milliseconds(200));
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowHistoryWith10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "kelo.*.debug=false;kelo.app.warning=false");
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toUtf8());
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
