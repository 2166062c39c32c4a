/*
 * Checks the test scheduler, whose clock moves only when advance is called: timers fire in due
 * order, dropping the handle a timer call returned cancels that timer, and posted work waits for
 * runPosted.
 */
#include "FakeScheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kelo::test::FakeScheduler;

TEST(FakeScheduler, FiresTimersInDueOrderAndCancelsOnDestruction) {
    FakeScheduler s;
    std::vector<int> fired;
    auto a = s.singleShot(700ms, [&] { fired.push_back(700); });
    auto b = s.singleShot(150ms, [&] { fired.push_back(150); });
    auto c = s.repeating(500ms, [&] { fired.push_back(500); });
    s.advance(600ms);
    EXPECT_EQ(fired, (std::vector<int>{150, 500}));
    // With c dropped, its repeat due at 1000 ms never fires, so only the 700 ms single shot is
    // added.
    c.reset();
    s.advance(1000ms);
    EXPECT_EQ(fired, (std::vector<int>{150, 500, 700}));
    EXPECT_FALSE(a->isActive());
}

TEST(FakeScheduler, PostedWorkRunsAfterTheCurrentStepOnly) {
    FakeScheduler s;
    int n = 0;
    s.post([&] {
        // The inner post is made while the outer work runs, and it still runs within the same
        // runPosted call, since n reaches 2.
        s.post([&] { ++n; });
        ++n;
    });
    EXPECT_EQ(n, 0);
    s.runPosted();
    EXPECT_EQ(n, 2);
}
