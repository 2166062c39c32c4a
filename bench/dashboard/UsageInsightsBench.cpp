// Today's usage and the most switched pair over a day of 10,000 activations:
// the computation alone, and the whole refresh the popover runs when it opens
// (the fetch of today's events from the store file, then both computations).

#include "dashboard/UsageInsights.h"
#include "dashboard/WorkflowInsightsService.h"

#include "store/Persistence.h"
#include "store/StoreClock.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kelo;
using namespace kelo::dashboard;

namespace {

constexpr int kEvents = 10'000;
// 12 distinct ids, `org.example.App0` to `org.example.App11`.
constexpr int kApps = 12;

// Reduces `i` modulo `kApps`, so any integer maps to one of the 12 ids.
QString appId(int i) {
    return QStringLiteral("org.example.App%1").arg(i % kApps);
}

// Mostly back and forth between two apps, with the others mixed in.
int appAt(int i) {
    // For `i` = 0..9 this gives 0, 1, 0, 1, 4, 1, 0, 1, 0, 3. Four in five activations alternate
    // between apps 0 and 1, and every fifth, where `i % 5 == 4`, is `(i * 7) % 12`.
    return (i % 5 == 4) ? (i * 7) % kApps : i % 2;
}

// Records are 5 s apart from `startMs`, so 10,000 of them span 49,995,000 ms, about 13.9 h. Each
// record carries the app of the one before it as `previous`, and the first has none.
std::vector<UsageRecord> records(std::int64_t startMs) {
    std::vector<UsageRecord> out;
    out.reserve(kEvents);
    for (int i = 0; i < kEvents; ++i) {
        std::optional<QString> previous;
        if (i > 0)
            previous = appId(appAt(i - 1));
        out.push_back({appId(appAt(i)), QStringLiteral("App %1").arg(appAt(i)),
                       startMs + std::int64_t(i) * 5'000, previous});
    }
    return out;
}

void BM_TodayUsageAndSuggestion(benchmark::State& state) {
    const auto day = records(0);
    // The last record is at 49,995,000 ms, so `now` falls 5 s after it.
    const std::int64_t now = std::int64_t(kEvents) * 5'000;
    for (auto _ : state) {
        auto usage = UsageInsights::computeTodayUsage(day, now);
        // The identity lambda hands the ids through unchanged as the second argument.
        auto pair = UsageInsights::computeSuggestion(day, [](const QString& id) { return id; });
        benchmark::DoNotOptimize(usage);
        benchmark::DoNotOptimize(pair);
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_TodayUsageAndSuggestion)->Unit(benchmark::kMillisecond);

void BM_TodayUsageOnly(benchmark::State& state) {
    const auto day = records(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            UsageInsights::computeTodayUsage(day, std::int64_t(kEvents) * 5'000));
}
BENCHMARK(BM_TodayUsageOnly)->Unit(benchmark::kMillisecond);

void BM_SuggestionOnly(benchmark::State& state) {
    const auto day = records(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            UsageInsights::computeSuggestion(day, [](const QString& id) { return id; }));
}
BENCHMARK(BM_SuggestionOnly)->Unit(benchmark::kMillisecond);

// The same day of records is written to a store file in a temporary directory, starting at the
// start of today by the store's clock. It is saved once before timing starts.
void BM_RefreshFromTheStore(benchmark::State& state) {
    QTemporaryDir dir;
    store::Persistence persistence({dir.filePath("Kelo"), {}});
    auto& ctx = persistence.context();
    const QDateTime start = store::startOfDay(ctx.now());
    for (const UsageRecord& r : records(store::toStored(start))) {
        auto e = std::make_unique<store::AppUsageEvent>(r.bundleID, r.appName, r.previousBundleID);
        e->setTimestamp(store::fromStored(r.timestampMs));
        ctx.insert(std::move(e));
    }
    ctx.save();
    WorkflowInsightsService service(&ctx, nullptr);
    for (auto _ : state)
        service.refresh();
    // The counter reports how many entries `todayUsage()` held after the last refresh.
    state.counters["apps"] = double(service.todayUsage().size());
    state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_RefreshFromTheStore)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
