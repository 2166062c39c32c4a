#include "dragsnap/SnapAnimator.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace kelo::dragsnap {

SnapAnimator::SnapAnimator(platform::WindowSystem& windows, platform::Scheduler& scheduler,
                           platform::WindowId window, Rect start, Rect end,
                           std::function<void()> completion)
    : windows_(windows), scheduler_(scheduler), window_(window), start_(start), end_(end),
      startTime_(scheduler.now()), completion_(std::move(completion)) {}

SnapAnimator::~SnapAnimator() = default;

Rect SnapAnimator::frameAt(const Rect& start, const Rect& end, double seconds) {
    const double t = std::min(std::max(seconds, 0.0) / duration, 1.0);
    const double e = 1.0 - std::pow(1.0 - t, 3.0);
    auto lerp = [e](double a, double b) { return a + e * (b - a); };
    return {lerp(start.x, end.x), lerp(start.y, end.y), lerp(start.width, end.width),
            lerp(start.height, end.height)};
}

void SnapAnimator::start(platform::Millis interval) {
    if (finished_ || timer_)
        return;
    // The running timer keeps the animator alive, so an animation finishes even
    // when its owner lets go; stopping the timer breaks that cycle.
    std::shared_ptr<SnapAnimator> self = shared_from_this();
    timer_ =
        scheduler_.repeating(std::max(interval, platform::Millis(1)), [self] { self->step(); });
}

void SnapAnimator::cancel() {
    finished_ = true;
    stopTimer();
}

bool SnapAnimator::isRunning() const {
    return !finished_ && timer_ && timer_->isActive();
}

void SnapAnimator::step() {
    if (finished_)
        return;
    const double elapsed = std::chrono::duration<double>(scheduler_.now() - startTime_).count();
    const Rect frame = frameAt(start_, end_, elapsed);
    if (!windows_.requestFrame(window_, frame)) {
        // The window is gone: nothing to raise or activate.
        cancel();
        return;
    }
    if (elapsed / duration < 1.0)
        return;
    finished_ = true;
    stopTimer();
    // The completion may drop the last owner; a local copy survives that.
    auto completion = std::move(completion_);
    if (completion)
        completion();
}

void SnapAnimator::stopTimer() {
    if (!timer_)
        return;
    timer_->cancel();
    // Destroying a timer from inside its own callback is not safe with every
    // scheduler: retire it on the next turn.
    std::shared_ptr<platform::Timer> retired(std::move(timer_));
    scheduler_.post([retired] {});
}

platform::Millis refreshInterval(const QString& screenName) {
    double hz = 60.0;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        for (QScreen* s : QGuiApplication::screens())
            if (s->name() == screenName && s->refreshRate() >= 20.0) {
                hz = s->refreshRate();
                break;
            }
    }
    return platform::Millis(std::max<long>(1, std::lround(1000.0 / hz)));
}

} // namespace kelo::dragsnap
