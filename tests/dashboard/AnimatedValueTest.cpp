// The dashboard's moving values on a scripted clock: they ease in on the one
// shared frame clock, draw only steps worth a pixel, and leave nothing
// running once they have arrived.

#include "FakeScheduler.h"

#include "dashboard/AnimatedValue.h"
#include "dashboard/MotionClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace kelo;
using namespace std::chrono_literals;
using dashboard::AnimatedValue;
using dashboard::MotionClock;

namespace {

struct Motion : ::testing::Test {
    test::FakeScheduler clock;
    MotionClock motion{clock};

    std::unique_ptr<AnimatedValue> make(double first, int duration, double resolution = 0) {
        auto v = std::make_unique<AnimatedValue>();
        v->setClock(&motion);
        v->setDuration(duration);
        v->setResolution(resolution);
        v->setTarget(first);
        v->componentComplete();
        return v;
    }
    // Every value drawn, in order.
    static std::shared_ptr<std::vector<double>> record(AnimatedValue& v) {
        auto drawn = std::make_shared<std::vector<double>>();
        QObject::connect(&v, &AnimatedValue::valueChanged, &v,
                         [drawn, &v] { drawn->push_back(v.value()); });
        return drawn;
    }
};

TEST_F(Motion, TheFirstValueIsShownAtOnce) {
    auto v = make(0.7, 500);
    EXPECT_EQ(v->value(), 0.7);
    EXPECT_FALSE(motion.isRunning());
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(Motion, ANewValueEasesInOutAndTheClockStopsWhenItArrives) {
    auto v = make(0, 400);
    v->setTarget(1);
    EXPECT_EQ(v->value(), 0); // nothing moves before the first frame
    EXPECT_TRUE(motion.isRunning());
    // Frames fall every 40 ms: at 80 ms a fifth of the way in time, at 200 ms
    // half of it, on the in-and-out quadratic curve.
    clock.advance(80ms);
    EXPECT_NEAR(v->value(), 2 * 0.2 * 0.2, 1e-9);
    clock.advance(120ms);
    EXPECT_NEAR(v->value(), 0.5, 1e-9);
    clock.advance(200ms);
    EXPECT_EQ(v->value(), 1);
    EXPECT_FALSE(v->isMoving());
    // Between samples nothing wakes.
    EXPECT_FALSE(motion.isRunning());
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

TEST_F(Motion, EveryValueStepsOnTheSameFrame) {
    auto ring = make(0, 500);
    auto bar = make(0, 450);
    auto core = make(0, 400);
    int frames = 0;
    QObject::connect(&motion, &MotionClock::ticked, [&] { ++frames; });
    ring->setTarget(1);
    clock.advance(20ms);
    bar->setTarget(1);
    core->setTarget(1);
    EXPECT_EQ(clock.activeTimerCount(), 1u); // one clock for all three
    clock.advance(1s);
    EXPECT_EQ(ring->value(), 1);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(core->value(), 1);
    // 25 frames a second until the first frame after the longest is due (500 ms).
    EXPECT_EQ(frames, 13);
    EXPECT_FALSE(motion.isRunning());
}

TEST_F(Motion, OnlyStepsWorthAPixelAreDrawn) {
    // A 120 px arc: a value of 1/120 is one pixel.
    const double pixel = 1.0 / 120;
    auto v = make(0, 500, pixel);
    auto drawn = record(*v);
    v->setTarget(3 * pixel);
    clock.advance(600ms);
    ASSERT_FALSE(drawn->empty());
    EXPECT_LE(drawn->size(), 4u); // three pixels to go, and the arrival
    EXPECT_EQ(drawn->back(), 3 * pixel);
    // Each step on the way is a pixel or more; only the arrival may be less.
    for (std::size_t i = 1; i + 1 < drawn->size(); ++i)
        EXPECT_GE(std::abs((*drawn)[i] - (*drawn)[i - 1]), pixel - 1e-12);

    // Less than a pixel: taken at once, nothing drawn, no clock started.
    drawn->clear();
    v->setTarget(3.4 * pixel);
    EXPECT_TRUE(drawn->empty());
    EXPECT_FALSE(motion.isRunning());
    // Many such changes still never leave the drawn value a pixel behind.
    for (int i = 1; i <= 10; ++i)
        v->setTarget((3.4 + 0.3 * i) * pixel);
    clock.advance(600ms);
    EXPECT_LT(std::abs(v->value() - v->target()), pixel);
}

TEST_F(Motion, ANewTargetOnTheWayGoesOnFromWhereItIs) {
    auto v = make(0, 400);
    v->setTarget(1);
    clock.advance(200ms);
    const double halfway = v->value();
    auto drawn = record(*v);
    v->setTarget(0);
    clock.advance(40ms);
    ASSERT_FALSE(drawn->empty());
    EXPECT_LT(drawn->front(), halfway);
    EXPECT_GT(drawn->front(), 0.4); // no jump back to where the first one began
    clock.advance(400ms);
    EXPECT_EQ(v->value(), 0);
    EXPECT_FALSE(motion.isRunning());
}

TEST_F(Motion, AValueThatIsNotANumberCountsAsZero) {
    auto v = make(0.5, 0);
    v->setTarget(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(v->value(), 0);
    v->setTarget(std::numeric_limits<double>::infinity());
    EXPECT_EQ(v->value(), 0);
    EXPECT_FALSE(motion.isRunning());
}

} // namespace
