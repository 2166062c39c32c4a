#include "X11Fixture.h"

using namespace kelo;
using namespace kelo::e2e;
using namespace kelo::test;

namespace {
// The primary 1920x1080 on the left and a 1280x1024 monitor beside it, top-aligned.
class X11MonitorsE2E : public X11Fixture {
protected:
    DesktopOptions desktopOptions() const override { return DesktopOptions::sideBySideMonitors(); }
};
} // namespace

TEST_F(X11MonitorsE2E, TwoMonitorsPrimaryFirstWithStrutsAndTheActiveWindowsScreen) {
    auto& screens = platform->screens();
    auto all = screens.screens();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].frame, (Rect{0, 0, 1920, 1080}));
    // Flipped against the primary's height: the shorter, top-aligned monitor starts
    // 56 points up.
    EXPECT_EQ(all[1].frame, (Rect{1920, 56, 1280, 1024}));

    // A 30 px panel along the top of the second monitor only.
    QSignalSpy changed(&screens, &platform::Screens::screensChanged);
    auto panel =
        openClient(ClientOptions::dockPanel("Side panel", 1920, 0, 1280, 30, {0, 0, 30, 0}));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    all = screens.screens();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].visibleFrame, (Rect{1920, 56, 1280, 994}));
    EXPECT_EQ(all[0].visibleFrame, all[0].frame);

    // The main screen is the one holding the active window, not the pointer's.
    ClientOptions o;
    o.title = "On the side";
    o.position = {{2000, 100}};
    auto side = openClient(o);
    ASSERT_TRUE(side);
    ASSERT_TRUE(activate(side->window()));
    ASSERT_TRUE(desktop->xdotool({"mousemove", "100", "100"}));
    auto main = screens.mainScreen();
    ASSERT_TRUE(main);
    EXPECT_EQ(main->frame, all[1].frame);
}
