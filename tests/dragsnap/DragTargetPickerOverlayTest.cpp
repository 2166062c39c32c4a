/*
 * Tests the drag-target picker overlay. The static placement function turns a cursor and content
 * size into a bottom-left origin inside the screen. The instance tests run on a fake clock, screen
 * list and keyboard-grab recorder, and a factory stores the fake surface it made. They check that
 * show places the list and fades it in, that hide resets the state at once but orders the window
 * out only after the fade, that a show during the fade keeps the window, that offsets scale with
 * the pixel ratio, and how the keyboard is held and given back.
 */
#include "dragsnap/DragTargetPickerOverlay.h"

#include "FakePlatform.h"
#include "FakeSurfaces.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using kelo::Point;
using kelo::Rect;
using kelo::Size;
using kelo::dragsnap::DragTargetPickerOverlay;
using kelo::test::FakePickerSurface;
using kelo::test::FakePlatform;

namespace {

struct PlacementCase {
    Point cursor;
    Point origin; // bottom-left
};

class PickerPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The origin is the cursor plus 28 pt in x, centred vertically on the cursor. For (400, 300): x =
// 428, and flipped y 900 − 300 = 600 minus half of 140 gives 530. Results are clamped 8 pt inside
// the screen.
TEST_P(PickerPlacement, SitsBesideTheCursorInsideTheScreen) {
    const auto& c = GetParam();
    // A 1440 x 900 primary screen; the list is 280 x 140.
    EXPECT_EQ(DragTargetPickerOverlay::placement(c.cursor, {280, 140}, {0, 0, 1440, 900}, 900),
              c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PickerPlacement,
    ::testing::Values(PlacementCase{{400, 300}, {428, 530}},
                      // Near the right edge: left of cursor + 28, 8 pt from the edge.
                      PlacementCase{{1300, 300}, {1152, 530}},
                      // Near the bottom (top-left y large): pushed up to 8 pt.
                      PlacementCase{{400, 890}, {428, 8}}, PlacementCase{{400, 5}, {428, 752}}));

// On a 200-pt screen, the lower clamp of 8 and the upper clamp of 200 − 280 − 8 = −88 conflict,
// and −88 is the result.
TEST(PickerPlacement, NarrowScreenUpperClampWins) {
    EXPECT_EQ(DragTargetPickerOverlay::placement({50, 100}, {280, 140}, {0, 0, 200, 900}, 900).x,
              200 - 280 - 8);
}

// `surface` stays null until the overlay first builds a window.
struct PickerOverlayTest : ::testing::Test {
    FakePlatform p;
    FakePickerSurface* surface = nullptr;
    DragTargetPickerOverlay overlay{&p.clock, &p.screenList,
                                    [this](auto&) {
                                        auto s = std::make_unique<FakePickerSurface>();
                                        surface = s.get();
                                        return s;
                                    },
                                    &p.grabs};
    void SetUp() override { p.screenList.setSingle(1440, 900); }
};

TEST_F(PickerOverlayTest, ShowPlacesFadesInAndHideResetsAndOrdersOut) {
    overlay.show({400, 300}, p.screenList.list[0]);
    ASSERT_TRUE(surface);
    // Bottom-left (428, 530) is top-left (428, 230).
    EXPECT_EQ(surface->frame, (Rect{428, 230, 280, 140}));
    EXPECT_TRUE(surface->shown);
    EXPECT_EQ(surface->alpha, 0);
    // Alpha is above 0.5 at 60 ms and reaches exactly 1 by 160 ms.
    p.clock.advance(60ms);
    EXPECT_GT(surface->alpha, 0.5); // ease-out
    p.clock.advance(100ms);
    EXPECT_EQ(surface->alpha, 1);

    overlay.state().setCandidates({{1, 2, "A", "a", {}}});
    // The state is cleared at once, but the window stays shown until the fade-out ends.
    overlay.hide();
    EXPECT_TRUE(overlay.state().candidates().empty());
    EXPECT_TRUE(surface->shown);
    p.clock.advance(200ms);
    EXPECT_FALSE(surface->shown);
    EXPECT_EQ(surface->alpha, 0);

    overlay.state().appendSearchText("x");
    overlay.hide(); // already ordered out: only the reset
    EXPECT_TRUE(overlay.state().searchText().isEmpty());
    EXPECT_EQ(surface->orderOuts, 1);
}

// The show at 200 ms is fully faded in. The hide is 50 ms into its fade-out when the second show
// arrives. The window is reused without an order-out and moves to 500 + 28 = 528.
TEST_F(PickerOverlayTest, ShowWithinTheFadeOutKeepsTheWindow) {
    overlay.show({400, 300}, p.screenList.list[0]);
    p.clock.advance(200ms);
    overlay.hide();
    p.clock.advance(50ms);
    overlay.show({500, 300}, p.screenList.list[0]);
    p.clock.advance(500ms);
    EXPECT_TRUE(surface->shown);
    EXPECT_EQ(surface->alpha, 1);
    EXPECT_EQ(surface->orderOuts, 0);
    EXPECT_EQ(surface->frame.x, 528);
}

// A hide before any show builds no surface.
TEST_F(PickerOverlayTest, HideWithoutWindowOnlyResets) {
    overlay.state().appendSearchText("a");
    overlay.hide();
    EXPECT_FALSE(surface);
    EXPECT_TRUE(overlay.state().searchText().isEmpty());
}

} // namespace

namespace {
// Offsets and sizes are scaled by the ratio. x = 800 + 2 × 28 = 856, y = 600 − 280 / 2 = 460, and
// the list is 560 x 280 pixels.
TEST_F(PickerOverlayTest, OnAScreenOfTwoPixelsAPointTheListIsTwiceItsSizeInPoints) {
    // A 2880 x 1800 screen at ratio 2 (1440 x 900 points); the content asks for
    // 280 x 140 points.
    p.screenList.setSingle(2880, 1800);
    p.screenList.list[0].devicePixelRatio = 2;
    overlay.show({800, 600}, p.screenList.list[0]);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->frame, (Rect{856, 460, 560, 280}));
    EXPECT_EQ(surface->devicePixelRatio, 2);
    // Near the right edge it keeps 8 points, 16 pixels, from it.
    overlay.hide();
    p.clock.advance(200ms);
    overlay.show({2800, 600}, p.screenList.list[0]);
    EXPECT_EQ(surface->frame.x, 2880 - 560 - 16);
}
} // namespace

// With a free keyboard, each show from hidden takes one hold, and each hide gives it back at once,
// even mid-fade. That makes 2 holds and 2 releases. With a held keyboard, all 3 show calls try to
// hold, because none succeeded, and nothing is released. Destroying an overlay that holds the
// keyboard releases it.
TEST_F(PickerOverlayTest, HoldsTheKeyboardWhileItShowsAndGivesItBackAsItHides) {
    struct Case {
        const char* name;
        bool keyboardFree; // no other client holds it
    } cases[] = {{"a free keyboard", true}, {"a keyboard another client holds", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        p.grabs.keyboardFree = c.keyboardFree;
        const int holds = p.grabs.keyboardHolds, releases = p.grabs.keyboardReleases;
        overlay.show({400, 300}, p.screenList.list[0]);
        overlay.show({410, 320}, p.screenList.list[0]); // it follows the cursor: one hold
        EXPECT_EQ(overlay.holdsKeyboard(), c.keyboardFree);
        EXPECT_EQ(p.grabs.holding, c.keyboardFree);
        ASSERT_TRUE(surface && surface->isShown()) << "the list shows either way";
        // Back at once, while the list still fades out.
        overlay.hide();
        EXPECT_FALSE(p.grabs.holding);
        EXPECT_FALSE(overlay.holdsKeyboard());
        EXPECT_TRUE(surface->isShown());
        // Shown again within the fade-out: held again.
        overlay.show({400, 300}, p.screenList.list[0]);
        EXPECT_EQ(p.grabs.holding, c.keyboardFree);
        overlay.hide();
        p.clock.advance(DragTargetPickerOverlay::kFade * 2);
        EXPECT_FALSE(surface->isShown());
        EXPECT_FALSE(p.grabs.holding);
        EXPECT_EQ(p.grabs.keyboardReleases - releases, c.keyboardFree ? 2 : 0);
        EXPECT_EQ(p.grabs.keyboardHolds - holds, c.keyboardFree ? 2 : 3);
    }
    // A list that goes with Kelo gives the keyboard back too.
    p.grabs.keyboardFree = true;
    {
        DragTargetPickerOverlay gone{&p.clock, &p.screenList,
                                     [](auto&) { return std::make_unique<FakePickerSurface>(); },
                                     &p.grabs};
        gone.show({400, 300}, p.screenList.list[0]);
        EXPECT_TRUE(p.grabs.holding);
    }
    EXPECT_FALSE(p.grabs.holding);
}
