#pragma once

#include "platform/Geometry.h"
#include "platform/Scheduler.h"
#include "platform/WindowSystem.h"

#include <functional>
#include <memory>

namespace kelo::dragsnap {

// Moves and resizes one window from `start` to `end` over 0.18 s with a cubic
// ease-out, one frame request per display refresh, then runs its completion once.
// Frames are requested without waiting for the window manager to confirm them.
// Held by shared_ptr: the running timer keeps it alive until its last step.
class SnapAnimator final : public std::enable_shared_from_this<SnapAnimator> {
public:
    static constexpr double duration = 0.18; // seconds

    SnapAnimator(platform::WindowSystem& windows, platform::Scheduler& scheduler,
                 platform::WindowId window, Rect start, Rect end, std::function<void()> completion);
    ~SnapAnimator();

    // Starts stepping every `interval` (the screen's refresh period).
    void start(platform::Millis interval);
    // Stops without running the completion.
    void cancel();
    bool isRunning() const;

    platform::WindowId window() const { return window_; }
    Rect startFrame() const { return start_; }
    Rect endFrame() const { return end_; }

    // The eased frame at elapsed time `seconds` (capped at the end).
    static Rect frameAt(const Rect& start, const Rect& end, double seconds);

    // One step at the scheduler's current time.
    void step();

private:
    void stopTimer();

    platform::WindowSystem& windows_;
    platform::Scheduler& scheduler_;
    platform::WindowId window_;
    Rect start_;
    Rect end_;
    std::chrono::steady_clock::time_point startTime_;
    std::function<void()> completion_;
    std::unique_ptr<platform::Timer> timer_;
    bool finished_ = false;
};

// The refresh period of the screen with this name (about 16 ms at 60 Hz).
platform::Millis refreshInterval(const QString& screenName);

} // namespace kelo::dragsnap
