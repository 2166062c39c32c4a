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

TEST(StrutGeometry, TheWorkAreaBoundsWhatTheStrutsDoNotExplain) {
    const Size one{1920, 1080};
    const Rect full{0, 0, 1920, 1080};
    Strut tray = topPanel(24, 0, 1919);
    Strut sidePanel = topPanel(30, 1920, 3199); // the right monitor's top only
    const Size tallRoot{3840, 1200};
    const Rect tallRight{1920, 0, 1920, 1200};
    const Size stackedRoot{1920, 2160};
    const Rect below{0, 1080, 1920, 1080};
    struct Case {
        const char* what;
        Rect visible, monitor, workArea;
        std::vector<Strut> struts;
        Size screen;
        Rect expected;
        std::vector<Rect> monitors; // the layout; the one full monitor or left and right
    };
    std::vector<Case> cases = {
        // A taskbar the window manager draws itself: no strut, only the work area.
        {"bottom taskbar", full, full, {0, 0, 1920, 1054}, {}, one, {0, 0, 1920, 1054}},
        {"strut and work area agree",
         {0, 24, 1920, 1056},
         full,
         {0, 24, 1920, 1056},
         {tray},
         one,
         {0, 24, 1920, 1056}},
        {"strut above, toolbar below",
         {0, 24, 1920, 1056},
         full,
         {0, 24, 1920, 1020},
         {tray},
         one,
         {0, 24, 1920, 1020}},
        // Two monitors. A strut on the right monitor's top lowers the one work area
        // for both; the left monitor keeps its top.
        {"left monitor beside a strut on the right one",
         left,
         left,
         {0, 30, 3200, 1050},
         {sidePanel},
         root,
         left},
        // A taskbar along the bottom: the shorter right monitor's bottom is an inner edge.
        {"right monitor, inner bottom", right, right, {0, 0, 3200, 1054}, {}, root, right},
        {"left monitor, outer bottom",
         left,
         left,
         {0, 0, 3200, 1054},
         {},
         root,
         {0, 0, 1920, 1054}},
        {"left monitor's right edge is inner", left, left, {0, 0, 1800, 1080}, {}, root, left},
        {"right monitor's right edge is outer",
         right,
         right,
         {0, 0, 3150, 1080},
         {},
         root,
         {1920, 0, 1230, 1024}},
        {"a work area beside the monitor", right, right, {0, 0, 1900, 1080}, {}, root, right},
        {"an empty work area", left, left, {0, 0, 0, 0}, {}, root, left},
        // icewm's taskbar along the bottom of a primary monitor shorter than its
        // neighbour: the root reaches lower, but nothing lies below the primary.
        {"taskbar on the shorter primary",
         left,
         left,
         {0, 0, 3840, 1054},
         {},
         tallRoot,
         {0, 0, 1920, 1054},
         {left, tallRight}},
        {"the taller neighbour follows the published area",
         tallRight,
         tallRight,
         {0, 0, 3840, 1054},
         {},
         tallRoot,
         {1920, 0, 1920, 1054},
         {left, tallRight}},
        // One monitor above another: the upper one's bottom is an edge between them.
        {"upper monitor's bottom is inner",
         left,
         left,
         {0, 0, 1920, 2134},
         {},
         stackedRoot,
         left,
         {left, below}},
        {"lower monitor's bottom is outer",
         below,
         below,
         {0, 0, 1920, 2134},
         {},
         stackedRoot,
         {0, 1080, 1920, 1054},
         {left, below}},
    };
    for (const auto& c : cases) {
        std::vector<Rect> monitors = c.monitors;
        if (monitors.empty())
            monitors = c.screen == one ? std::vector<Rect>{full} : std::vector<Rect>{left, right};
        EXPECT_EQ(withinWorkArea(c.visible, c.monitor, c.workArea, c.struts, c.screen, monitors),
                  c.expected)
            << c.what;
    }
}

TEST(StrutGeometry, TheCurrentDesktopsWorkArea) {
    const std::vector<std::uint32_t> two{0, 0, 1920, 1054, 0, 30, 1920, 1050};
    EXPECT_EQ(workAreaOf(two, 1), (Rect{0, 30, 1920, 1050}));
    EXPECT_EQ(workAreaOf(two, 0), (Rect{0, 0, 1920, 1054}));
    EXPECT_EQ(workAreaOf(two, std::nullopt), (Rect{0, 0, 1920, 1054}));
    EXPECT_EQ(workAreaOf(two, 7), (Rect{0, 0, 1920, 1054})); // no such desktop: the first
    EXPECT_EQ(workAreaOf({0, 0, 1920}, 0), std::nullopt);
    EXPECT_EQ(workAreaOf({0, 0, 0, 1054}, 0), std::nullopt);
    EXPECT_EQ(workAreaOf({}, 0), std::nullopt);
}
