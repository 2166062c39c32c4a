#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace kelo::dashboard {

class MotionClock;

// A number the dashboard draws that eases (in and out) to each new `target`
// over `duration` on the shared MotionClock (the one its view's context holds,
// unless `clock` is set). `value` changes only by at least
// `resolution` (what one pixel of the widget stands for) or when it arrives,
// so a step no one could see draws nothing. Its first target is taken at once:
// a widget's first appearance is not animated. Main thread only.
class AnimatedValue : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject* clock READ clock WRITE setClock NOTIFY clockChanged)
    Q_PROPERTY(double target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(double resolution READ resolution WRITE setResolution NOTIFY resolutionChanged)
    Q_PROPERTY(double value READ value NOTIFY valueChanged)
public:
    explicit AnimatedValue(QObject* parent = nullptr);

    QObject* clock() const;
    void setClock(QObject* clock);
    double target() const { return target_; }
    // A target that is not a number counts as 0.
    void setTarget(double target);
    int duration() const { return duration_; }
    void setDuration(int ms);
    double resolution() const { return resolution_; }
    void setResolution(double resolution);
    double value() const { return value_; }
    bool isMoving() const { return moving_; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void clockChanged();
    void targetChanged();
    void durationChanged();
    void resolutionChanged();
    void valueChanged();

private:
    void step();
    void jump(double to);
    void show(double v);

    QPointer<MotionClock> clock_;
    double target_ = 0;
    int duration_ = 0;
    double resolution_ = 0;
    double value_ = 0;   // what is drawn
    double current_ = 0; // where the motion is, drawn or not
    double from_ = 0;
    double startedAt_ = 0;
    bool complete_ = false;
    bool moving_ = false;
};

} // namespace kelo::dashboard
