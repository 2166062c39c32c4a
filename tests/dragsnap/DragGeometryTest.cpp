/*
 * Table-driven tests of the free drag-snap geometry helpers. They cover which screen lies under a
 * cursor, flipping rects between top-left and bottom-left, the printable-ASCII and
 * approximate-equality checks, the guide bar on a moved edge, and sorting a press on a window
 * frame into title bar, border edge or neither. Screen cases use a FakeScreens filled by
 * twoScreens. Each parameterised suite pairs an input with its expected result.
 */
#include "dragsnap/DragGeometry.h"

#include "FakeDesktop.h"

#include <gtest/gtest.h>

namespace {

using kelo::Point;
using kelo::Rect;
using namespace kelo::dragsnap;
using Edge = kelo::windows::SnapEngine::Edge;
using Movement = kelo::windows::SnapEngine::EdgeMovement;

// Primary 1440 x 900 with a 25 pt panel on top; a second 1920 x 1080 screen to
// its right whose bottom lines up with the primary's (bottom-left coordinates).
void twoScreens(kelo::test::FakeScreens& s) {
    // The right screen is 180 pt taller than the primary. With their bottoms aligned, its top sits
    // at y −180 in top-left terms, as the expected {1440, −180, 1920, 1080} shows. The primary's
    // visible {0, 0, 1440, 875} flips to top-left y 900 − 0 − 875 = 25.
    s.list = {{"primary", {0, 0, 1440, 900}, {0, 0, 1440, 875}, 1.0},
              {"right", {1440, 0, 1920, 1080}, {1440, 0, 1920, 1080}, 1.0}};
    // Makes "right" the fallback, which is why points on no screen, such as {−500, 300}, resolve
    // to it.
    s.mainIndex = 1;
}

struct ScreenCase {
    Point point; // top-left
    const char* screen;
    Rect visible; // top-left
};

class ScreenUnderCursor : public ::testing::TestWithParam<ScreenCase> {};

// The lookup must return a screen; a missing result fails the case before the fields are compared.
TEST_P(ScreenUnderCursor, FirstScreenHoldingThePointElseMain) {
    kelo::test::FakeScreens screens;
    twoScreens(screens);
    const auto& c = GetParam();
    auto found = screenUnderCursor(c.point, screens);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->screen.name, c.screen);
    EXPECT_EQ(found->visibleFrame, c.visible);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScreenUnderCursor,
    ::testing::Values(ScreenCase{{100, 100}, "primary", {0, 25, 1440, 875}},
                      ScreenCase{{2000, -100}, "right", {1440, -180, 1920, 1080}},
                      // A screen's top row and left column are its own, its bottom
                      // row is not.
                      ScreenCase{{100, 0}, "primary", {0, 25, 1440, 875}},
                      ScreenCase{{0, 899}, "primary", {0, 25, 1440, 875}},
                      ScreenCase{{100, 900}, "right", {1440, -180, 1920, 1080}},
                      ScreenCase{{1440, -180}, "right", {1440, -180, 1920, 1080}},
                      ScreenCase{{-500, 300}, "right", {1440, -180, 1920, 1080}}));

// With no screens, flippedRect flips against height 0: y = 0 − 2 − 4 = −6.
TEST(ScreenUnderCursor, NoScreensNoAnswer) {
    kelo::test::FakeScreens none;
    none.mainIndex.reset();
    EXPECT_FALSE(screenUnderCursor({0, 0}, none));
    EXPECT_EQ(flippedRect({1, 2, 3, 4}, none), (Rect{1, -6, 3, 4}));
}

TEST(DragGeometry, PrintableAsciiAndApproximateEquality) {
    // Space and tilde bound the printable range, so " ~aZ" passes. DEL, ESC, tab and a non-ASCII é
    // each fail it.
    EXPECT_FALSE(containsNonPrintableASCII(""));
    EXPECT_FALSE(containsNonPrintableASCII(" ~aZ"));
    EXPECT_TRUE(containsNonPrintableASCII("\x7f")); // forward Delete types DEL
    EXPECT_TRUE(containsNonPrintableASCII("\x1b"));
    EXPECT_TRUE(containsNonPrintableASCII("a\t"));
    EXPECT_TRUE(containsNonPrintableASCII(QString::fromUtf8("\xC3\xA9")));
    // Offsets of 1.99 are within the 2.0 tolerance. A width off by exactly 2.0 counts as unequal,
    // so the bound is strict.
    EXPECT_TRUE(rectsApproximatelyEqual({0, 0, 100, 100}, {1.99, -1.99, 101.99, 98.01}, 2.0));
    EXPECT_FALSE(rectsApproximatelyEqual({0, 0, 100, 100}, {0, 0, 102, 100}, 2.0));
}

// The bar is 4 pt thick and centred on the edge's new coordinate. For example, a left edge ending
// at 100 gives x 98. It spans the live rect's other axis. Only the first movement counts, and an
// empty list gives no bar.
TEST(DragGeometry, GuideBarOnTheFirstMovedEdge) {
    const Rect live{100, 50, 400, 300};
    EXPECT_FALSE(guideRect({}, live));
    EXPECT_EQ(guideRect({{Edge::left, 90, 100}}, live), (Rect{98, 50, 4, 300}));
    EXPECT_EQ(guideRect({{Edge::right, 480, 500}, {Edge::bottom, 330, 350}}, live),
              (Rect{498, 50, 4, 300}));
    EXPECT_EQ(guideRect({{Edge::top, 60, 50}}, live), (Rect{100, 48, 400, 4}));
    EXPECT_EQ(guideRect({{Edge::bottom, 330, 350}}, live), (Rect{100, 348, 400, 4}));
}

// openbox's frame of a plain client (extents 1, 1, 20, 5) and one with 4 px
// borders all round below a 24 px title bar (top extent 28).
using FrameEdge = kelo::platform::WindowSystem::FrameEdge;
// `what` names the case and also becomes its test name.
struct PressCase {
    const char* what;
    kelo::platform::WindowSystem::Extents extents;
    Point press;
    bool titleBar;
    std::optional<FrameEdge> edge;
};

class FramePressAt : public ::testing::TestWithParam<PressCase> {};

TEST_P(FramePressAt, TitleBarEdgeOrNeither) {
    const PressCase& c = GetParam();
    const Rect frame{100, 50, 400, 300}; // x 100..499, y 50..349
    const FramePress place = framePressAt(frame, c.extents, c.press);
    EXPECT_EQ(place.titleBar, c.titleBar) << c.what;
    EXPECT_EQ(place.edge, c.edge) << c.what;
}

// Fields run left, right, top, bottom. For openboxFrame, a 20-pt top extent puts client rows from
// y 70, and the 5-pt bottom extent makes y 345..349 the handle.
const kelo::platform::WindowSystem::Extents openboxFrame{1, 1, 20, 5};
const kelo::platform::WindowSystem::Extents wideBorders{4, 4, 28, 4};

INSTANTIATE_TEST_SUITE_P(
    Places, FramePressAt,
    ::testing::Values(
        PressCase{"title bar", openboxFrame, {300, 60}, true, std::nullopt},
        PressCase{"the title bar's last row", openboxFrame, {300, 69}, true, std::nullopt},
        PressCase{"client", openboxFrame, {300, 70}, false, std::nullopt},
        PressCase{"right border", openboxFrame, {499, 200}, false, FrameEdge::right},
        PressCase{"left border", openboxFrame, {100, 200}, false, FrameEdge::left},
        PressCase{"the border beside the title", openboxFrame, {499, 60}, false, FrameEdge::right},
        PressCase{"top border", openboxFrame, {300, 50}, false, FrameEdge::top},
        PressCase{"bottom handle", openboxFrame, {300, 345}, false, FrameEdge::bottom},
        PressCase{"bottom-right corner", openboxFrame, {499, 349}, false, FrameEdge::bottomRight},
        PressCase{"bottom-left corner", openboxFrame, {100, 347}, false, FrameEdge::bottomLeft},
        PressCase{"top-left corner", openboxFrame, {100, 50}, false, FrameEdge::topLeft},
        PressCase{"top-right corner", wideBorders, {497, 52}, false, FrameEdge::topRight},
        PressCase{"wide right border", wideBorders, {496, 200}, false, FrameEdge::right},
        PressCase{"below the wide top border", wideBorders, {300, 54}, true, std::nullopt},
        PressCase{"off the frame", openboxFrame, {500, 200}, false, std::nullopt},
        PressCase{"no decorations",
                  kelo::platform::WindowSystem::Extents{},
                  {300, 60},
                  false,
                  std::nullopt}),
    [](const ::testing::TestParamInfo<PressCase>& info) {
        // Keeps only the alphanumerics of `what`, so gtest gets a valid parameter name, e.g. "the
        // title bar's last row" becomes "thetitlebarslastrow". The cast to unsigned char keeps
        // std::isalnum defined for bytes above 127.
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            if (std::isalnum(static_cast<unsigned char>(*p)))
                name += *p;
        return name;
    });

} // namespace
