/*
 * Runs scheduling on Qt's main-thread event loop: the clocks read std::chrono directly, each timer
 * handle owns a QTimer that starts as soon as it is made, and post queues a call on the
 * application object.
 */
#include "platform/linux/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace kelo::platform {

namespace {
class QtTimer final : public Timer {
public:
    QtTimer(Millis interval, bool repeat, std::function<void()> fn) {
        timer_ = new QTimer;
        timer_->setTimerType(Qt::PreciseTimer);
        timer_->setSingleShot(!repeat);
        timer_->setInterval(static_cast<int>(interval.count()));
        // The QTimer itself is the connection's context, so fn runs on the timer's thread and can
        // no longer fire once the handle deletes the timer.
        QObject::connect(timer_, &QTimer::timeout, timer_, std::move(fn));
        timer_->start();
    }
    ~QtTimer() override { delete timer_; }
    void cancel() override { timer_->stop(); }
    bool isActive() const override { return timer_->isActive(); }

private:
    QTimer* timer_;
};
} // namespace

std::chrono::steady_clock::time_point QtScheduler::now() const {
    return std::chrono::steady_clock::now();
}

std::chrono::system_clock::time_point QtScheduler::wallNow() const {
    return std::chrono::system_clock::now();
}

std::unique_ptr<Timer> QtScheduler::singleShot(Millis delay, std::function<void()> fn) {
    return std::make_unique<QtTimer>(delay, false, std::move(fn));
}

std::unique_ptr<Timer> QtScheduler::repeating(Millis interval, std::function<void()> fn) {
    return std::make_unique<QtTimer>(interval, true, std::move(fn));
}

void QtScheduler::post(std::function<void()> fn) {
    // A queued connection defers fn to a later turn of the application object's event loop, even
    // when post is called from that loop itself.
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

} // namespace kelo::platform
