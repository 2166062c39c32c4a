#pragma once

#include "platform/Scheduler.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kelo::dashboard {

// The one clock the dashboard's moving values step on. It ticks at a steady
// frame rate only while some value is on its way and stops when the last one
// arrives, so every running animation moves in the same frame and nothing
// wakes between samples. Main thread only.
class MotionClock final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Kelo makes the clock")
public:
    // 25 frames a second: smooth enough for a gauge easing in over half a
    // second, and a fifth of the frames the software scene graph draws when it
    // animates unthrottled (about 120 a second on an X server without vsync).
    static constexpr platform::Millis kFrameInterval{40};
    // The name a view's context holds its clock by; the view's moving values
    // find it there.
    static inline const QString kContextName = QStringLiteral("Motion");

    explicit MotionClock(platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~MotionClock() override;

    // Milliseconds since the clock was made.
    double now() const;
    // Keeps ticking for at least `duration` from now.
    void run(platform::Millis duration);
    bool isRunning() const { return timer_ != nullptr; }

signals:
    // One frame: every value on its way takes its next step.
    void ticked();

private:
    void tick();

    platform::Scheduler& scheduler_;
    std::chrono::steady_clock::time_point epoch_;
    std::chrono::steady_clock::time_point until_;
    std::unique_ptr<platform::Timer> timer_;
};

} // namespace kelo::dashboard
