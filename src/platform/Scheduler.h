#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace kelo::platform {

using Millis = std::chrono::milliseconds;

// A timer handle. Destroying it cancels the timer.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Time and deferred work on the main thread, injectable so that a 0.7 s fade or a
// 14-day prune is tested without waiting.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Monotonic time since an arbitrary start.
    virtual std::chrono::steady_clock::time_point now() const = 0;
    // Wall-clock time (for records that are stored).
    virtual std::chrono::system_clock::time_point wallNow() const = 0;
    virtual std::unique_ptr<Timer> singleShot(Millis delay, std::function<void()> fn) = 0;
    virtual std::unique_ptr<Timer> repeating(Millis interval, std::function<void()> fn) = 0;
    // Runs `fn` on the main loop after the current event (asynchronous dispatch).
    virtual void post(std::function<void()> fn) = 0;
};

} // namespace kelo::platform
