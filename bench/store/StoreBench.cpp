// The store's two hot paths: recording one clipboard item with its own save (the
// clipboard capture does this on every copy) and loading the whole history newest
// first (every reload of the history panel).
#include "Smoke.h"
#include "store/Persistence.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kelo::store;

namespace {

constexpr int kItems = 10'000;

std::unique_ptr<ClipboardItem> item(int i) {
    return std::make_unique<ClipboardItem>(
        ClipboardItem::Kind::Text,
        QStringLiteral("clipboard text number %1, a line of prose").arg(i), std::nullopt,
        QList<QByteArray>{}, QStringLiteral("org.example.Editor"), QStringLiteral("Editor"));
}

void fill(StoreContext& ctx) {
    for (int i = 0; i < kItems; ++i) {
        ctx.insert(item(i));
        ctx.save();
    }
}

void BM_InsertWithOneSaveEach(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        auto store = std::make_unique<Persistence>(Persistence::Options{dir.filePath("Kelo"), {}});
        state.ResumeTiming();
        fill(store->context());
        state.PauseTiming();
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_InsertWithOneSaveEach)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(kelo::bench::runs(3))
    ->ReportAggregatesOnly(true);

struct FilledStore {
    QTemporaryDir dir;
    FilledStore() {
        Persistence store(Persistence::Options{dir.filePath("Kelo"), {}});
        fill(store.context());
    }
    std::unique_ptr<Persistence> open() {
        return std::make_unique<Persistence>(Persistence::Options{dir.filePath("Kelo"), {}});
    }
};

FilledStore& filled() {
    static FilledStore store;
    return store;
}

// A fresh context each time: every row becomes a new object.
void BM_FetchAllNewestFirstCold(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto store = filled().open();
        state.ResumeTiming();
        auto items = store->context().fetchClipboardItems();
        benchmark::DoNotOptimize(items);
        state.PauseTiming();
        if (items.size() != kItems)
            state.SkipWithError("wrong number of items");
        store.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_FetchAllNewestFirstCold)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kelo::bench::runs(5))
    ->ReportAggregatesOnly(true);

// The same context again, as in the history panel's reloads: rows map to the
// objects already loaded.
void BM_FetchAllNewestFirstWarm(benchmark::State& state) {
    auto store = filled().open();
    store->context().fetchClipboardItems();
    for (auto _ : state) {
        auto items = store->context().fetchClipboardItems();
        benchmark::DoNotOptimize(items);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_FetchAllNewestFirstWarm)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(kelo::bench::runs(5))
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
