/*
 * These tests drive a SnapAnimator against a fake window system and a fake clock. Each test
 * registers window 7, starts the animator with a refresh interval and advances the clock. It then
 * checks the recorded frame requests, the completion count and whether the animator is still
 * running. The cases cover the eased path, an unchanged target, a late first step, cancellation, a
 * vanished window and an owner that lets go.
 */
#include "dragsnap/SnapAnimator.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kelo::Rect;
using kelo::dragsnap::SnapAnimator;
using kelo::test::FakePlatform;

namespace {

struct SnapAnimatorTest : ::testing::Test {
    FakePlatform p;
    int completions = 0;
    // Window 7 is added at the start frame first, so the animator's requests have a window to land
    // on; the callback counts completions.
    std::shared_ptr<SnapAnimator> make(Rect from, Rect to) {
        p.windowSystem.add({.id = 7, .pid = 70, .ownerName = "App", .title = "w", .frame = from});
        return std::make_shared<SnapAnimator>(p.windowSystem, p.clock, 7, from, to,
                                              [this] { ++completions; });
    }
};

TEST_F(SnapAnimatorTest, StepsEaseOutEveryRefreshAndEndExactlyOnTarget) {
    const Rect from{0, 0, 200, 100};
    const Rect to{100, 50, 400, 300};
    auto a = make(from, to);
    a->start(16ms);
    p.clock.advance(400ms);
    const auto& req = p.windowSystem.frameRequests;
    // 16, 32, ... 176 ms are under 0.18 s; 192 ms caps at the end.
    ASSERT_EQ(req.size(), 12u);
    // The last request is left out of the loop because it lands exactly on the target rather than
    // on the curve.
    for (std::size_t i = 0; i + 1 < req.size(); ++i) {
        // Here t is elapsed time over the 0.18 s run and e is the cubic ease-out; at step 0, t ≈
        // 0.0889, so e ≈ 0.244, x ≈ 24.4 and height ≈ 148.7.
        const double t = 0.016 * double(i + 1) / 0.18;
        const double e = 1 - (1 - t) * (1 - t) * (1 - t);
        EXPECT_NEAR(req[i].frame.x, 100 * e, 1e-9) << i;
        EXPECT_NEAR(req[i].frame.height, 100 + 200 * e, 1e-9) << i;
        if (i >= 2) { // fast first, slowing down
            EXPECT_LT(req[i].frame.x - req[i - 1].frame.x, req[i - 1].frame.x - req[i - 2].frame.x);
        }
    }
    EXPECT_EQ(req.back().frame, to);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(p.clock.activeTimerCount(), 0u);
}

TEST_F(SnapAnimatorTest, UnchangedTargetStillRunsItsTimeThenCompletes) {
    const Rect r{10, 10, 300, 200};
    auto a = make(r, r);
    a->start(16ms);
    // At 100 ms the 0.18 s run is still going, while 200 ms is past its end, so completion arrives
    // only after the second advance.
    p.clock.advance(100ms);
    EXPECT_EQ(completions, 0);
    p.clock.advance(100ms);
    EXPECT_EQ(completions, 1);
    for (const auto& req : p.windowSystem.frameRequests)
        EXPECT_EQ(req.frame, r);
}

TEST_F(SnapAnimatorTest, LateFirstStepSetsTheEndAndCompletes) {
    auto a = make({0, 0, 200, 100}, {500, 0, 200, 100});
    // The first step comes after the whole 0.18 s run, so that single step clamps to the target.
    a->start(500ms); // a display that slept
    p.clock.advance(500ms);
    ASSERT_EQ(p.windowSystem.frameRequests.size(), 1u);
    EXPECT_EQ(p.windowSystem.frameRequests[0].frame, (Rect{500, 0, 200, 100}));
    EXPECT_EQ(completions, 1);
}

TEST_F(SnapAnimatorTest, CancelAndVanishedWindowStopWithoutCompletion) {
    auto a = make({0, 0, 200, 100}, {500, 0, 200, 100});
    a->start(16ms);
    p.clock.advance(40ms);
    a->cancel();
    p.clock.advance(400ms);
    // Only the steps at 16 and 32 ms come before the cancel at 40 ms.
    EXPECT_EQ(p.windowSystem.frameRequests.size(), 2u);
    EXPECT_EQ(completions, 0);

    auto b = std::make_shared<SnapAnimator>(p.windowSystem, p.clock, 7, Rect{},
                                            Rect{1, 1, 200, 100}, [this] { ++completions; });
    b->start(16ms);
    p.clock.advance(20ms);
    p.windowSystem.remove(7);
    p.clock.advance(400ms);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(b->isRunning());
}

TEST_F(SnapAnimatorTest, KeepsRunningWhenItsOwnerLetsGo) {
    auto a = make({0, 0, 200, 100}, {500, 0, 200, 100});
    a->start(16ms);
    // Even with the test's only pointer dropped, the glide still finishes and moves the window.
    a.reset();
    p.clock.advance(400ms);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(p.windowSystem.find(7)->frame, (Rect{500, 0, 200, 100}));
}

} // namespace
