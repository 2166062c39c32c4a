#pragma once

#include "platform/Scheduler.h"

#include <map>
#include <memory>
#include <vector>

namespace kelo::test {

// Scripted time: nothing runs until the test advances the clock or drains the
// posted work. Timers fire in due order; work posted while running is run too.
class FakeScheduler final : public platform::Scheduler {
public:
    std::chrono::steady_clock::time_point now() const override { return start_ + elapsed_; }
    std::chrono::system_clock::time_point wallNow() const override { return wallStart + elapsed_; }
    std::unique_ptr<platform::Timer> singleShot(platform::Millis delay,
                                                std::function<void()> fn) override;
    std::unique_ptr<platform::Timer> repeating(platform::Millis interval,
                                               std::function<void()> fn) override;
    void post(std::function<void()> fn) override { posted_.push_back(std::move(fn)); }

    // Runs posted work (and what it posts) until none is left.
    void runPosted();
    // Moves time forward, firing due timers in order and draining posted work
    // after each.
    void advance(platform::Millis by);
    std::size_t activeTimerCount() const;
    std::size_t postedCount() const { return posted_.size(); }

    std::chrono::system_clock::time_point wallStart{std::chrono::hours(24 * 365 * 56)};

private:
    struct Entry {
        std::chrono::nanoseconds due;
        platform::Millis interval;
        bool repeat;
        std::function<void()> fn;
        bool active = true;
    };
    friend class FakeTimer;
    std::chrono::steady_clock::time_point start_{};
    std::chrono::nanoseconds elapsed_{0};
    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::function<void()>> posted_;
    std::shared_ptr<Entry> add(platform::Millis interval, bool repeat, std::function<void()> fn);
};

} // namespace kelo::test
