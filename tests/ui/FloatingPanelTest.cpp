/*
 * Tests FloatingPanel against a fake surface and a fake scheduler. Timers fire only when
 * `clock.advance` is called. `orderFront` makes the surface visible and key, and `fadeIn` animates
 * it to full opacity. `fadeOut` gives the keyboard back at once and orders the surface out only
 * when the scheduled fade has finished. With the default PanelFades, the tests expect a 160 ms
 * ease-out fade in and a 180 ms ease-in fade out.
 */
#include "ui/FloatingPanel.h"

#include "FakePanelSurface.h"
#include "FakeScheduler.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::ui;
using kelo::test::FakePanelSurface;
using kelo::test::FakeScheduler;

namespace {

struct Panel : ::testing::Test {
    FakeScheduler clock;
    // Non-owning view of the surface after ownership moves into the panel. It stays valid as long
    // as `panel` lives.
    FakePanelSurface* surface = nullptr;
    std::unique_ptr<FloatingPanel> panel;

    void SetUp() override {
        auto s = std::make_unique<FakePanelSurface>();
        surface = s.get();
        panel = std::make_unique<FloatingPanel>(std::move(s), PanelFades{}, &clock);
    }
    // Mirrors how the panel is shown: it is ordered front first, then faded in.
    void show() {
        panel->orderFront();
        panel->fadeIn();
    }
};

} // namespace

TEST_F(Panel, FadesInFromTransparentAndOrdersOutOnlyWhenTheFadeOutEnds) {
    show();
    EXPECT_TRUE(surface->visible);
    EXPECT_TRUE(surface->key);
    ASSERT_EQ(surface->fades.size(), 1u);
    EXPECT_EQ(surface->fades[0].to, 1);
    EXPECT_EQ(surface->fades[0].duration, 160ms);
    EXPECT_EQ(surface->fades[0].curve, PanelSurface::Curve::easeOut);

    panel->fadeOut();
    EXPECT_FALSE(surface->key); // the keyboard goes back at once
    ASSERT_EQ(surface->fades.size(), 2u);
    EXPECT_EQ(surface->fades[1].to, 0);
    EXPECT_EQ(surface->fades[1].duration, 180ms);
    EXPECT_EQ(surface->fades[1].curve, PanelSurface::Curve::easeIn);
    // At 179 ms the order-out is still pending. The extra millisecond reaches the 180 ms fade and
    // triggers it.
    clock.advance(179ms);
    EXPECT_TRUE(surface->visible);
    clock.advance(1ms);
    EXPECT_FALSE(surface->visible);
}

// Showing again 100 ms into a fade-out cancels the pending order-out. A full second later the
// surface has never been ordered out and is back at full opacity.
TEST_F(Panel, AShowDuringTheFadeOutKeepsThePanel) {
    show();
    panel->fadeOut();
    clock.advance(100ms);
    show();
    clock.advance(1s);
    EXPECT_TRUE(surface->visible);
    EXPECT_EQ(surface->orderOuts, 0);
    EXPECT_EQ(surface->opacity, 1);

    // Its own fade-out still orders it out.
    panel->fadeOut();
    // The cancelled timer must not stop a later fade-out from scheduling its own order-out.
    clock.advance(180ms);
    EXPECT_FALSE(surface->visible);
}

// `orderFront` resets opacity only for a hidden panel, so a panel caught mid-fade keeps its
// current opacity.
TEST_F(Panel, AShownPanelIsNotMadeTransparentAgain) {
    show();
    surface->opacity = 0.7; // mid-fade
    panel->orderFront();
    EXPECT_EQ(surface->opacity, 0.7);
}

// When the surface cannot animate, opacity is set directly. In that case no fades are recorded,
// hiding orders the panel out at once, and no timer is left behind.
TEST_F(Panel, WithoutTranslucencyFadesAreInstant) {
    surface->animates = false;
    show();
    EXPECT_TRUE(surface->fades.empty());
    EXPECT_EQ(surface->opacity, 1);
    panel->fadeOut();
    EXPECT_FALSE(surface->visible);
    EXPECT_EQ(clock.activeTimerCount(), 0u);
}

// Installing a second monitor replaces the first rather than adding to it. Only the second one
// sees the key press, and its verdict is returned. Removing a monitor when none is installed does
// nothing.
TEST_F(Panel, OneKeyMonitorAtATime) {
    int first = 0, second = 0;
    panel->installKeyMonitor([&](const PanelKeyEvent&) {
        ++first;
        return KeyVerdict::withhold;
    });
    panel->installKeyMonitor([&](const PanelKeyEvent&) {
        ++second;
        return KeyVerdict::pass;
    });
    EXPECT_EQ(surface->monitorCount(), 1u);
    EXPECT_EQ(surface->press(Qt::Key_A), KeyVerdict::pass);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);

    panel->removeKeyMonitor();
    EXPECT_FALSE(panel->hasKeyMonitor());
    EXPECT_EQ(surface->monitorCount(), 0u);
    panel->removeKeyMonitor(); // nothing to remove
}

// A null panel or a hidden panel calls the show action, and a visible panel calls the hide action.
// A panel in the middle of fading out counts as not shown, so toggling it brings it back.
TEST_F(Panel, ToggleHidesAVisiblePanelElseShows) {
    int shows = 0, hides = 0;
    auto s = [&] { ++shows; };
    auto h = [&] { ++hides; };
    FloatingPanel::togglePanel(nullptr, s, h);
    FloatingPanel::togglePanel(panel.get(), s, h);
    EXPECT_EQ(shows, 2);
    show();
    FloatingPanel::togglePanel(panel.get(), s, h);
    EXPECT_EQ(hides, 1);

    // Pressed again while the panel fades out: it comes back.
    panel->fadeOut();
    EXPECT_FALSE(panel->isShown());
    FloatingPanel::togglePanel(panel.get(), s, h);
    EXPECT_EQ(shows, 3);
    EXPECT_EQ(hides, 1);
}

// `dismiss` always removes the key monitor. It returns true and fades out only when the panel is
// shown, and a hidden panel returns false.
TEST_F(Panel, DismissDropsTheKeyMonitorAndFadesOnlyAVisiblePanel) {
    auto monitor = [](const PanelKeyEvent&) { return KeyVerdict::withhold; };
    panel->installKeyMonitor(monitor);
    EXPECT_FALSE(panel->dismiss()) << "a hidden panel has nothing to fade";
    EXPECT_FALSE(panel->hasKeyMonitor());

    show();
    panel->installKeyMonitor(monitor);
    clock.advance(1s);
    EXPECT_TRUE(panel->dismiss());
    EXPECT_FALSE(panel->hasKeyMonitor());
    clock.advance(1s);
    EXPECT_FALSE(surface->visible);
}
