// The real kelo snapping windows on desktops other than the test openbox: window
// managers that draw their own panels (icewm's taskbar, fluxbox's toolbar) and one
// that publishes no stacking list (xfwm4 with a single window), and windows that
// keep their own size (a fixed-size dialog, a large minimum size).

#include "DesktopTest.h"

#include <algorithm>
#include <cmath>

using namespace kelo::e2e;

namespace {

constexpr double kGap = 8;

class KeloSnapE2E : public DesktopTest {
protected:
    std::unique_ptr<KeloApp> kelo;

    void SetUp() override {
        DesktopTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (KeloApp::binaryPath().isEmpty())
            GTEST_SKIP() << "kelo is not built";
    }

    std::unique_ptr<TestClient> openActive(ClientOptions o) {
        auto c = openClient(o);
        if (c && !desktop->activate(c->window()))
            ADD_FAILURE() << "the window did not become active";
        return c;
    }

    void startKelo() {
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.app.debug=true;kelo.windows.debug=true";
        kelo = desktop->startKelo(options);
        ASSERT_TRUE(kelo);
        ASSERT_TRUE(kelo->waitUntilLaunched()) << kelo->stderrText().toStdString();
    }

    bool key(const QString& combo) { return desktop->xdotool({"key", combo}); }
};

// Window managers that draw a panel themselves and publish only the work area.
using KeloOnOwnPanels = PerWindowManager<KeloSnapE2E>;

} // namespace

// Kelo's default combinations, which these window managers leave alone in their
// stock settings.
TEST_P(KeloOnOwnPanels, PlacementsStayInsideThePublishedWorkArea) {
    auto area = desktop->reservedWorkArea();
    ASSERT_TRUE(area) << "the panel never reserved its room";
    ClientOptions o;
    o.title = "Editor";
    auto client = openActive(o);
    ASSERT_TRUE(client);
    startKelo();

    const double w = area->width - 2 * kGap, h = area->height - 2 * kGap;
    const double top = area->y + kGap;
    ASSERT_TRUE(key("ctrl+alt+super+Return")); // maximize
    EXPECT_TRUE(waitUntil([&] { return nearFrame(client->frame(), kGap, top, w, h); }, 10s))
        << describeFrame(client->frame()) << " in work area " << describeFrame(area) << "\n"
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(key("ctrl+alt+super+u")); // top left
    EXPECT_TRUE(
        waitUntil([&] { return nearFrame(client->frame(), kGap, top, w / 2 - 4, h / 2 - 4); }, 10s))
        << describeFrame(client->frame()) << " in work area " << describeFrame(area);
    ASSERT_TRUE(key("ctrl+alt+super+j")); // bottom left: its bottom edge one gap above the panel
    EXPECT_TRUE(waitUntil(
        [&] { return nearFrame(client->frame(), kGap, top + h / 2 + 4, w / 2 - 4, h / 2 - 4); },
        10s))
        << describeFrame(client->frame()) << " in work area " << describeFrame(area);
    auto f = client->frame();
    ASSERT_TRUE(f);
    EXPECT_GE(f->y, 0); // the title bar is never cut off
    EXPECT_LE(f->y + f->height, area->y + area->height - kGap + 1);
    EXPECT_TRUE(kelo->isRunning());
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeloOnOwnPanels,
                         ::testing::Values(WindowManager::icewm, WindowManager::fluxbox),
                         windowManagerName);

// icewm's taskbar along the bottom of the primary monitor, beside a taller one:
// the root reaches below the taskbar, and only the work area says it is there.
class KeloOnIcewmBesideATallerMonitor : public KeloSnapE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o = DesktopOptions::besideATallerMonitor();
        o.windowManager = WindowManager::icewm;
        return o;
    }
};

TEST_F(KeloOnIcewmBesideATallerMonitor, MaximizeStopsAboveTheTaskbar) {
    auto area = desktop->reservedWorkArea();
    ASSERT_TRUE(area) << "the taskbar never reserved its room";
    const int bottom = std::min(area->y + area->height, 1080);
    ASSERT_LT(bottom, 1080) << "the taskbar is not on the primary monitor";
    ClientOptions o;
    o.title = "Editor";
    o.position = {{200, 150}};
    auto client = openActive(o);
    ASSERT_TRUE(client);
    startKelo();
    ASSERT_TRUE(key("ctrl+alt+super+Return"));
    EXPECT_TRUE(waitUntil(
        [&] {
            return nearFrame(client->frame(), kGap, area->y + kGap, 1920 - 2 * kGap,
                             bottom - area->y - 2 * kGap);
        },
        10s))
        << describeFrame(client->frame()) << " in work area " << describeFrame(area) << "\n"
        << kelo->stderrText().toStdString();
}

class KeloOnXfwm4 : public KeloSnapE2E {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.windowManager = WindowManager::xfwm4;
        return o;
    }
};

TEST_F(KeloOnXfwm4, TheOnlyWindowIsSnappedWithoutAStackingList) {
    ClientOptions o;
    o.title = "Alone";
    auto client = openActive(o);
    ASSERT_TRUE(client);
    // What this desktop is like: a client list, no stacking list yet.
    ASSERT_FALSE(desktop->probe().clientList().empty());
    ASSERT_FALSE(desktop->probe().property32(desktop->probe().root(), "_NET_CLIENT_LIST_STACKING"));
    startKelo();
    ASSERT_TRUE(key("ctrl+alt+super+Return"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(client->frame(), 8, 8, 1904, 1064); }, 10s))
        << describeFrame(client->frame()) << "\n"
        << kelo->stderrText().toStdString();
    ASSERT_TRUE(key("ctrl+alt+super+u"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(client->frame(), 8, 8, 948, 528); }, 10s))
        << describeFrame(client->frame());
}

// On the test openbox (extents 1, 1, 20, 5), 1920 x 1080, working area (8, 8,
// 1904, 1064).
class KeloRefusedSizes : public KeloSnapE2E {
protected:
    std::unique_ptr<TestClient> other;

    void SetUp() override {
        KeloSnapE2E::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ClientOptions b;
        b.title = "Other";
        b.wmClass = "OtherApp";
        b.position = std::pair{600, 300};
        other = openClient(b);
        ASSERT_TRUE(other);
    }
};

TEST_F(KeloRefusedSizes, AFixedSizeDialogIsCentredAndKeptAgainstTheHalfsEdge) {
    ClientOptions o;
    o.title = "Dialog";
    o.wmClass = "DialogApp";
    o.width = 189;
    o.height = 120;
    o.fixedSize = true;
    o.position = std::pair{300, 200};
    auto dialog = openActive(o);
    ASSERT_TRUE(dialog);
    auto size = dialog->frame();
    ASSERT_TRUE(size);
    const int fw = size->width, fh = size->height; // the client plus openbox's frame
    startKelo();

    ASSERT_TRUE(key("ctrl+alt+super+c")); // center: on the working area's centre (960, 540)
    EXPECT_TRUE(waitUntil(
        [&] { return nearFrame(dialog->frame(), 960 - fw / 2.0, 540 - fh / 2.0, fw, fh); }, 10s))
        << describeFrame(dialog->frame());

    ASSERT_TRUE(key("ctrl+alt+super+Right")); // against the right half's right edge
    EXPECT_TRUE(waitUntil([&] { return nearFrame(dialog->frame(), 1912 - fw, 8, fw, fh); }, 10s))
        << describeFrame(dialog->frame());
    // The partner takes the other half.
    EXPECT_TRUE(waitUntil([&] { return nearFrame(other->frame(), 8, 8, 948, 1064); }, 10s))
        << describeFrame(other->frame());

    // The cycle goes on although the dialog keeps its size: the partner's share
    // follows it to 1/3 and then 2/3.
    ASSERT_TRUE(key("ctrl+alt+super+Right"));
    const double third = 1904 / 3.0 - 4;
    EXPECT_TRUE(waitUntil([&] { return nearFrame(other->frame(), 8, 8, third, 1064); }, 10s))
        << describeFrame(other->frame());
    ASSERT_TRUE(key("ctrl+alt+super+Right"));
    EXPECT_TRUE(
        waitUntil([&] { return nearFrame(other->frame(), 8, 8, 1904 * 2 / 3.0 - 4, 1064); }, 10s))
        << describeFrame(other->frame());
    EXPECT_TRUE(nearFrame(dialog->frame(), 1912 - fw, 8, fw, fh)) << describeFrame(dialog->frame());
}

TEST_F(KeloRefusedSizes, AWindowWithALargeMinimumStaysOnScreen) {
    ClientOptions o;
    o.title = "Big";
    o.wmClass = "BigApp";
    o.width = 1402;
    o.height = 664;
    o.minSize = std::pair{1402, 664};
    o.position = std::pair{100, 100};
    auto big = openActive(o);
    ASSERT_TRUE(big);
    startKelo();
    ASSERT_TRUE(key("ctrl+alt+super+Right"));
    // 1404 wide with its borders: against the half's right edge, not past the screen.
    EXPECT_TRUE(waitUntil([&] { return nearFrame(big->frame(), 1912 - 1404, 8, 1404, 1064); }, 10s))
        << describeFrame(big->frame());
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    EXPECT_TRUE(waitUntil([&] { return nearFrame(big->frame(), 8, 8, 1404, 1064); }, 10s))
        << describeFrame(big->frame());
}
