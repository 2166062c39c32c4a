/*
 * Checks the screens adapter on desktops that differ only in their options: a tray dock, a
 * compositor, a plain single monitor, and window managers that publish only _NET_WORKAREA. Each
 * fixture overrides desktopOptions to choose its desktop. Frames are in a bottom-left system,
 * flipped against the 1080 px primary height. An X rectangle at y with height h lands at 1080 - y
 * - h, so the trayer's top 24 px leave a visible frame of {0, 0, 1920, 1056}. Other tests watch
 * visible frames and compositing state follow struts and selection ownership as they change.
 */
#include "X11Fixture.h"

using namespace kelo;
using namespace kelo::e2e;
using namespace kelo::test;

namespace {
class X11ScreensTrayE2E : public X11Fixture {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.tray = true; // trayer: a 24 px dock along the top
        return o;
    }
};
class X11ScreensCompositedE2E : public X11Fixture {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.compositor = true;
        return o;
    }
};
using X11ScreensE2E = X11Fixture;
// Window managers that draw a panel themselves: no strut, only _NET_WORKAREA.
using X11ScreensOwnPanelE2E = PerWindowManager<X11Fixture>;
} // namespace

// The published work area is flipped the same way as struts, and the visible frame must equal it
// exactly.
TEST_P(X11ScreensOwnPanelE2E, TheVisibleFrameStaysInsideThePublishedWorkArea) {
    auto area = desktop->reservedWorkArea();
    ASSERT_TRUE(area);
    const Rect want = flipped(
        Rect{double(area->x), double(area->y), double(area->width), double(area->height)}, 1080);
    EXPECT_TRUE(waitUntil([&] {
        auto s = platform->screens().screens();
        return !s.empty() && s[0].visibleFrame == want;
    })) << "work area "
        << area->x << "," << area->y << " " << area->width << "x" << area->height;
}

// Runs the test once per listed window manager, and windowManagerName labels each instance.
INSTANTIATE_TEST_SUITE_P(WindowManagers, X11ScreensOwnPanelE2E,
                         ::testing::Values(WindowManager::icewm, WindowManager::fluxbox),
                         windowManagerName);

// With one bare monitor and no dock, the visible frame is the whole frame.
TEST_F(X11ScreensE2E, OneMonitorInScreenCoordinates) {
    auto all = platform->screens().screens();
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].frame, (Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(all[0].visibleFrame, all[0].frame);
    EXPECT_EQ(all[0].devicePixelRatio, 1.0);
    EXPECT_FALSE(platform->screens().compositingActive());
    auto main = platform->screens().mainScreen();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frame, all[0].frame);
}

TEST_F(X11ScreensTrayE2E, ADockStrutShrinksTheVisibleFrame) {
    auto& screens = platform->screens();
    // In the bottom-left system the top panel takes the top 24 points.
    EXPECT_TRUE(waitUntil([&] {
        auto s = screens.screens();
        return !s.empty() && s[0].visibleFrame == Rect{0, 0, 1920, 1056};
    }));

    // Another dock appears at the bottom: the change is announced and counted.
    QSignalSpy changed(&screens, &platform::Screens::screensChanged);
    // The strut's last value reserves 40 px at the bottom. The X work area becomes y 24, height
    // 1016, which flips to 1080-24-1016 = 40.
    auto panel =
        openClient(ClientOptions::dockPanel("Bottom panel", 0, 1040, 1920, 40, {0, 0, 0, 40}));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(screens.screens()[0].visibleFrame, (Rect{0, 40, 1920, 1016}));

    // Its struts are known now; it reserves more, then goes: the frame follows both.
    const QString id = QString::number(panel->window());
    // The partial strut reserves 60 px at the bottom across x 0 to 1919. The plain strut is set to
    // agree, so whichever one is read gives the same answer.
    ASSERT_TRUE(desktop
                    ->run("xprop", {"-id", id, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set",
                                    "_NET_WM_STRUT_PARTIAL", "0,0,0,60,0,0,0,0,0,0,0,1919"})
                    .ok());
    ASSERT_TRUE(desktop
                    ->run("xprop", {"-id", id, "-f", "_NET_WM_STRUT", "32c", "-set",
                                    "_NET_WM_STRUT", "0,0,0,60"})
                    .ok());
    // The work area becomes y 24, height 996, and 1080-24-996 = 60.
    EXPECT_TRUE(waitUntil([&] {
        auto s = screens.screens();
        return !s.empty() && s[0].visibleFrame == Rect{0, 60, 1920, 996};
    })) << "a strut changed after it was read";
    // Once the dock is gone, only the tray's 24 px remain reserved.
    panel->kill();
    EXPECT_TRUE(waitUntil([&] {
        auto s = screens.screens();
        return !s.empty() && s[0].visibleFrame == Rect{0, 0, 1920, 1056};
    })) << "the dock has gone";
}

TEST_F(X11ScreensCompositedE2E, ARunningCompositorIsSeen) {
    // Waits, since compositingActive() is read repeatedly until it turns true or waitUntil gives
    // up.
    EXPECT_TRUE(waitUntil([&] { return platform->screens().compositingActive(); }));
}

TEST_F(X11ScreensE2E, CompositingFollowsTheManagerSelection) {
    auto& screens = platform->screens();
    ASSERT_FALSE(screens.compositingActive());
    QSignalSpy changed(&screens, &platform::Screens::compositingChanged);
    // Play a compositing manager: own the selection from a window of another client.
    xcb_connection_t* c = desktop->probe().connection();
    // A 1x1 InputOnly window of the probe's connection is enough to own the selection.
    xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, desktop->probe().root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    // _NET_WM_CM_S0 is the compositing manager selection for screen 0.
    xcb_set_selection_owner(c, owner, desktop->probe().atom("_NET_WM_CM_S0"), XCB_CURRENT_TIME);
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    // The signal's first argument carries the new state.
    EXPECT_TRUE(changed.last().first().toBool());
    EXPECT_TRUE(screens.compositingActive());

    // Destroying the owner window clears the selection's owner, which must read as compositing
    // stopped.
    xcb_destroy_window(c, owner);
    xcb_flush(c);
    EXPECT_TRUE(waitUntil([&] { return changed.count() >= 2; }));
    EXPECT_FALSE(changed.last().first().toBool());
    EXPECT_FALSE(screens.compositingActive());
}
