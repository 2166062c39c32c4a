#include "dashboard/MotionClock.h"

namespace kelo::dashboard {

MotionClock::MotionClock(platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler), epoch_(scheduler.now()), until_(epoch_) {}

MotionClock::~MotionClock() = default;

double MotionClock::now() const {
    return std::chrono::duration<double, std::milli>(scheduler_.now() - epoch_).count();
}

void MotionClock::run(platform::Millis duration) {
    until_ = std::max(until_, scheduler_.now() + duration);
    if (!timer_)
        timer_ = scheduler_.repeating(kFrameInterval, [this] { tick(); });
}

void MotionClock::tick() {
    // Stopped before the last frame is handed out: a value that starts again
    // from it starts the clock again.
    if (scheduler_.now() >= until_)
        timer_.reset();
    emit ticked();
}

} // namespace kelo::dashboard
