/*
 * Each timer is a shared Entry held by both the scheduler's list and its FakeTimer handle;
 * cancelling or destroying the handle marks the entry inactive, and advance() drops inactive
 * entries before each search.
 */
#include "FakeScheduler.h"

#include <algorithm>

namespace kelo::test {

class FakeTimer final : public platform::Timer {
public:
    explicit FakeTimer(std::shared_ptr<FakeScheduler::Entry> e) : entry_(std::move(e)) {}
    ~FakeTimer() override { entry_->active = false; }
    void cancel() override { entry_->active = false; }
    bool isActive() const override { return entry_->active; }

private:
    std::shared_ptr<FakeScheduler::Entry> entry_;
};

std::shared_ptr<FakeScheduler::Entry> FakeScheduler::add(platform::Millis interval, bool repeat,
                                                         std::function<void()> fn) {
    // The due time is absolute: with 100 ms elapsed, a 50 ms single shot is due at 150 ms.
    auto e = std::make_shared<Entry>(Entry{elapsed_ + interval, interval, repeat, std::move(fn)});
    entries_.push_back(e);
    return e;
}

std::unique_ptr<platform::Timer> FakeScheduler::singleShot(platform::Millis delay,
                                                           std::function<void()> fn) {
    return std::make_unique<FakeTimer>(add(delay, false, std::move(fn)));
}

std::unique_ptr<platform::Timer> FakeScheduler::repeating(platform::Millis interval,
                                                          std::function<void()> fn) {
    return std::make_unique<FakeTimer>(add(interval, true, std::move(fn)));
}

void FakeScheduler::runPosted() {
    while (!posted_.empty()) {
        auto fn = std::move(posted_.front());
        // The item is removed before it runs, so work it posts is appended and run by this same
        // loop.
        posted_.erase(posted_.begin());
        fn();
    }
}

void FakeScheduler::advance(platform::Millis by) {
    runPosted();
    // The target is fixed up front, so a timer added by a callback fires in this call only if it
    // falls due by the target.
    auto target = elapsed_ + std::chrono::nanoseconds(by);
    for (;;) {
        std::erase_if(entries_, [](const auto& e) { return !e->active; });
        std::shared_ptr<Entry> next;
        for (auto& e : entries_)
            if (e->due <= target && (!next || e->due < next->due))
                next = e;
        if (!next)
            break;
        elapsed_ = next->due;
        if (next->repeat)
            next->due += std::max(next->interval, platform::Millis(1));
        else
            next->active = false;
        auto fn = next->fn; // the callback may destroy its own timer
        fn();
        runPosted();
    }
    // Time reaches the target even when no timer fired.
    elapsed_ = target;
}

std::size_t FakeScheduler::activeTimerCount() const {
    return std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->active; });
}

} // namespace kelo::test
