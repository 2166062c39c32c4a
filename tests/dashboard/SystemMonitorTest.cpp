// The sampler's timing and hand-over on a scripted clock, with the worker's
// queue run by hand.

#include "FakePlatform.h"

#include "dashboard/SystemMonitor.h"

#include <gtest/gtest.h>

#include <deque>

using namespace kelo;
using namespace std::chrono_literals;
using dashboard::SystemMonitor;

namespace {

class ManualQueue final : public dashboard::SampleQueue {
public:
    std::deque<std::function<void()>> items;
    bool stopped = false;
    void run(std::function<void()> work) override {
        if (!stopped)
            items.push_back(std::move(work));
    }
    // Delivered with the rest of the work, as the main thread would pick it up.
    std::vector<std::function<void()>> delivered;
    void deliver(std::function<void()> onMain) override { delivered.push_back(std::move(onMain)); }
    void deliverAll() {
        auto d = std::move(delivered);
        delivered.clear();
        for (auto& f : d)
            f();
    }
    void stop() override {
        stopped = true;
        items.clear();
    }
    // Runs what is queued, as the worker would.
    void drain() {
        while (!items.empty()) {
            auto w = std::move(items.front());
            items.pop_front();
            w();
        }
    }
};

struct Monitor : ::testing::Test {
    test::FakePlatform p;
    ManualQueue* queue = nullptr;
    std::unique_ptr<SystemMonitor> monitor;
    int published = 0;

    void SetUp() override {
        p.counters.cpuReading = platform::CpuReading{{10, 10, 80, 0}, {{0, {10, 10, 80, 0}}}};
        p.counters.physical = 1 << 30;
        auto q = std::make_unique<ManualQueue>();
        queue = q.get();
        monitor = std::make_unique<SystemMonitor>(p.clock, p.counters, std::move(q));
        QObject::connect(monitor.get(), &SystemMonitor::statusChanged, [this] { ++published; });
    }
    // Lets time pass with the worker keeping up.
    void advance(std::chrono::milliseconds by) {
        for (auto step = 0ms; step < by; step += 100ms) {
            p.clock.advance(100ms);
            queue->drain();
            queue->deliverAll();
        }
    }
    void settle() {
        queue->drain();
        queue->deliverAll();
    }
};

TEST_F(Monitor, SamplesAtOnceAfterAMomentThenEveryTwoSeconds) {
    monitor->start();
    settle();
    EXPECT_EQ(p.counters.reads, 1);
    EXPECT_EQ(published, 1);
    EXPECT_EQ(monitor->status().cpuPercent, 20.0);
    advance(600ms);
    EXPECT_EQ(p.counters.reads, 2);
    advance(1400ms); // 2 s
    EXPECT_EQ(p.counters.reads, 3);
    advance(2000ms); // 4 s
    EXPECT_EQ(p.counters.reads, 4);
    EXPECT_EQ(published, 4); // also when a sample equals the previous one
}

TEST_F(Monitor, ASecondStartTakesNoExtraSampleAndStartsNoSecondTimer) {
    monitor->start();
    std::size_t timers = p.clock.activeTimerCount();
    monitor->start();
    settle();
    EXPECT_EQ(p.counters.reads, 1);
    EXPECT_EQ(p.clock.activeTimerCount(), timers);
}

TEST_F(Monitor, NothingIsReadWhileStoppedAndALateResultIsDropped) {
    monitor->start();
    settle();
    advance(2000ms);
    int reads = p.counters.reads;
    dashboard::SystemStatus shown = monitor->status();
    // A reading is on its way when the popover closes.
    p.clock.advance(2000ms);
    monitor->stop();
    p.counters.cpuReading->total = {100, 10, 80, 0};
    settle();
    EXPECT_EQ(monitor->status(), shown);
    int publishedBefore = published;
    advance(10000ms);
    EXPECT_EQ(p.counters.reads, reads + 1);
    EXPECT_EQ(published, publishedBefore);
    EXPECT_EQ(p.clock.activeTimerCount(), 0u);
}

TEST_F(Monitor, AReadingOfAnEarlierOpeningNeverShowsInTheNextOne) {
    monitor->start();
    settle();
    p.clock.advance(2000ms); // queued, not yet run
    monitor->stop();
    monitor->start(); // reopened at once: a fresh baseline and a fresh sample
    p.counters.cpuReading->total = {30, 30, 40, 0};
    int before = published;
    queue->drain();
    queue->deliverAll();
    EXPECT_EQ(published, before + 1);
    // Only the new opening's sample shows: the load since boot of the
    // rewritten counters, not the interval against the earlier baseline.
    EXPECT_EQ(monitor->status().cpuPercent, 60.0);
}

TEST_F(Monitor, ShutdownEndsTheQueue) {
    monitor->start();
    monitor->shutdown();
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_TRUE(queue->stopped);
}

} // namespace
