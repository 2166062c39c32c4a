#include "platform/x11/StrutGeometry.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::platform::x11;

namespace {
// Two monitors side by side: 1920x1080 at 0,0 and 1280x1024 at 1920,0.
const Size root{3200, 1080};
const Rect left{0, 0, 1920, 1080};
const Rect right{1920, 0, 1280, 1024};

Strut topPanel(double height, double fromX, double toX) {
    Strut s;
    s.top = height;
    s.topStartX = fromX;
    s.topEndX = toX;
    return s;
}
} // namespace

TEST(StrutGeometry, VisibleFramesPerMonitor) {
    Strut bottomOfRight; // 30 px dock at the bottom of the right, shorter monitor
    bottomOfRight.bottom = 1080 - 1024 + 30;
    bottomOfRight.bottomStartX = 1920;
    bottomOfRight.bottomEndX = 3199;
    Strut leftEdge; // a 48 px launcher on the left edge of the left monitor
    leftEdge.left = 48;
    leftEdge.leftStartY = 0;
    leftEdge.leftEndY = 1079;
    Strut everything; // claims the whole screen: ignored
    everything.left = 3200;
    everything.leftEndY = 1079;

    struct Case {
        const char* what;
        std::vector<Strut> struts;
        Rect monitor, expected;
    };
    std::vector<Case> cases = {
        {"no struts", {}, left, left},
        {"top panel on the left monitor, left", {topPanel(24, 0, 1919)}, left, {0, 24, 1920, 1056}},
        {"top panel on the left monitor, right", {topPanel(24, 0, 1919)}, right, right},
        {"top panel across both, right", {topPanel(24, 0, 3199)}, right, {1920, 24, 1280, 1000}},
        {"bottom dock of the shorter monitor", {bottomOfRight}, right, {1920, 0, 1280, 994}},
        {"bottom dock of the right monitor, left", {bottomOfRight}, left, left},
        {"two struts on one monitor",
         {topPanel(24, 0, 1919), leftEdge},
         left,
         {48, 24, 1872, 1056}},
        {"a strut covering the monitor", {everything}, left, left},
    };
    for (const auto& c : cases)
        EXPECT_EQ(visibleFrame(c.monitor, c.struts, root), c.expected) << c.what;
}

TEST(StrutGeometry, PlainStrutSpansTheWholeEdge) {
    auto s = strutsFrom({}, {0, 0, 24, 0}, root);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(visibleFrame(right, s, root), (Rect{1920, 24, 1280, 1000}));
    EXPECT_TRUE(strutsFrom({}, {}, root).empty());
    // The partial form wins when both are set.
    std::vector<std::uint32_t> partial{0, 0, 24, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
    EXPECT_EQ(visibleFrame(right, strutsFrom(partial, {0, 0, 24, 0}, root), root), right);
}
