#pragma once

#include "platform/Scheduler.h"

namespace kelo::platform {

// Scheduler on the Qt event loop of the main thread.
class QtScheduler final : public Scheduler {
public:
    std::chrono::steady_clock::time_point now() const override;
    std::chrono::system_clock::time_point wallNow() const override;
    std::unique_ptr<Timer> singleShot(Millis delay, std::function<void()> fn) override;
    std::unique_ptr<Timer> repeating(Millis interval, std::function<void()> fn) override;
    void post(std::function<void()> fn) override;
};

} // namespace kelo::platform
