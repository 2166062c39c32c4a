#include "dashboard/AnimatedValue.h"

#include "dashboard/MotionClock.h"

#include <QEasingCurve>
#include <QQmlContext>
#include <QQmlEngine>

#include <cmath>

namespace kelo::dashboard {

AnimatedValue::AnimatedValue(QObject* parent) : QObject(parent) {}

QObject* AnimatedValue::clock() const {
    return clock_.data();
}

void AnimatedValue::setClock(QObject* clock) {
    auto* c = qobject_cast<MotionClock*>(clock);
    if (c == clock_)
        return;
    jump(target_); // a motion on the old clock ends where it was going
    clock_ = c;
    emit clockChanged();
}

void AnimatedValue::setDuration(int ms) {
    if (ms == duration_)
        return;
    duration_ = ms;
    emit durationChanged();
}

void AnimatedValue::setResolution(double resolution) {
    if (!std::isfinite(resolution) || resolution < 0)
        resolution = 0;
    if (resolution == resolution_)
        return;
    resolution_ = resolution;
    emit resolutionChanged();
}

void AnimatedValue::setTarget(double target) {
    if (!std::isfinite(target))
        target = 0;
    if (target == target_)
        return;
    target_ = target;
    emit targetChanged();
    if (!complete_ || !clock_ || duration_ <= 0) {
        jump(target_);
        return;
    }
    // A change no one could see is taken at once: it starts no motion, and so
    // wakes no clock.
    if (!moving_ && std::abs(target_ - value_) < resolution_) {
        current_ = target_;
        return;
    }
    // From wherever it is now, also in the middle of an earlier motion.
    from_ = current_;
    startedAt_ = clock_->now();
    if (!moving_) {
        moving_ = true;
        connect(clock_, &MotionClock::ticked, this, &AnimatedValue::step);
    }
    clock_->run(platform::Millis(duration_));
}

void AnimatedValue::componentComplete() {
    // A value made in a view without a clock of its own steps on the clock of
    // the view's context.
    for (QQmlContext* context = qmlContext(this); !clock_ && context;
         context = context->parentContext())
        setClock(context->contextProperty(MotionClock::kContextName).value<QObject*>());
    complete_ = true;
    jump(target_);
}

void AnimatedValue::step() {
    const double t = (clock_->now() - startedAt_) / double(duration_);
    // The clock stops on the frame the last motion is due: that frame ends it.
    if (t >= 1 || !clock_->isRunning()) {
        jump(target_);
        return;
    }
    static const QEasingCurve easeInOut(QEasingCurve::InOutQuad);
    current_ = from_ + (target_ - from_) * easeInOut.valueForProgress(std::max(t, 0.0));
    if (std::abs(current_ - value_) >= resolution_)
        show(current_);
}

void AnimatedValue::jump(double to) {
    if (moving_) {
        moving_ = false;
        if (clock_)
            disconnect(clock_, &MotionClock::ticked, this, &AnimatedValue::step);
    }
    current_ = to;
    show(to);
}

void AnimatedValue::show(double v) {
    if (v == value_)
        return;
    value_ = v;
    emit valueChanged();
}

} // namespace kelo::dashboard
