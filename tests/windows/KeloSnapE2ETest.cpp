// The real kelo snapping windows on desktops other than the test openbox: window
// managers that draw their own panels (icewm's taskbar, fluxbox's toolbar) and one
// that publishes no stacking list (xfwm4 with a single window), and windows that
// keep their own size (a fixed-size dialog, a large minimum size).

#include "KeloDesktopTest.h"
#include "KeloWindows.h"

#include <algorithm>
#include <cmath>

using namespace kelo::e2e;

namespace {

constexpr double kGap = 8;

class KeloSnapE2E : public KeloDesktopTest {
protected:
    std::unique_ptr<TestClient> openActive(ClientOptions o) {
        auto c = openClient(o);
        if (c && !desktop->activate(c->window()))
            ADD_FAILURE() << "the window did not become active";
        return c;
    }

    void startKelo() {
        KeloOptions options;
        options.env["QT_LOGGING_RULES"] = "kelo.windows.debug=true";
        KeloDesktopTest::startKelo(options);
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

    // A fixed-size dialog (189 x 120), active.
    std::unique_ptr<TestClient> openDialog() {
        ClientOptions o;
        o.title = "Dialog";
        o.wmClass = "DialogApp";
        o.width = 189;
        o.height = 120;
        o.fixedSize = true;
        o.position = std::pair{300, 200};
        return openActive(o);
    }
};

TEST_F(KeloRefusedSizes, AFixedSizeDialogIsCentredAndKeptAgainstTheHalfsEdge) {
    auto dialog = openDialog();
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

namespace {

// The snap preview's tiles as the X server has them: without a compositor the
// preview window is shaped to what it draws.
struct PreviewShape {
    Desktop& desktop;
    std::vector<XRect> rects() { return snapPreviewShape(desktop); }
    bool covers(int x, int y) {
        const auto all = rects();
        return std::any_of(all.begin(), all.end(), [&](const XRect& r) {
            return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        });
    }
    bool shown() { return !rects().empty(); }
};

} // namespace

// A second press on a dialog that keeps its size: the window manager leaves it
// where the first press put it, and the preview shows it there, not the 2/3 tile
// it was asked to take.
TEST_F(KeloRefusedSizes, TheSecondPressPreviewsWhereTheDialogStays) {
    auto dialog = openDialog();
    ASSERT_TRUE(dialog);
    const XRect size = *dialog->frame();
    startKelo();
    PreviewShape preview{*desktop};

    ASSERT_TRUE(key("ctrl+alt+super+Left")); // against the left half's edge, top aligned
    ASSERT_TRUE(
        waitUntil([&] { return nearFrame(dialog->frame(), 8, 8, size.width, size.height); }, 10s))
        << describeFrame(dialog->frame());
    // The flash, with the partner on the right half, and its end.
    ASSERT_TRUE(waitUntil([&] { return preview.covers(1100, 500); }, 10s)) << "no first flash";
    ASSERT_TRUE(waitUntil([&] { return !preview.shown(); }, 10s)) << "the first flash never ended";

    ASSERT_TRUE(key("ctrl+alt+super+Left")); // 2/3 of the width: the dialog stays
    // The second flash: the partner on the last third only.
    ASSERT_TRUE(
        waitUntil([&] { return preview.covers(1600, 500) && !preview.covers(1100, 500); }, 10s))
        << "no second flash\n"
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(preview.covers(8 + size.width / 2, 8 + size.height / 2));
    // Inside the 2/3 tile (8 to 1273), outside the dialog.
    EXPECT_FALSE(preview.covers(600, 600)) << "the preview shows the tile the dialog never took";
    EXPECT_TRUE(nearFrame(dialog->frame(), 8, 8, size.width, size.height))
        << describeFrame(dialog->frame());
    // The partner took the other third, one gap beyond the 2/3 tile.
    const double third = 1904 / 3.0 - 4;
    EXPECT_TRUE(
        waitUntil([&] { return nearFrame(other->frame(), 1912 - third, 8, third, 1064); }, 10s))
        << describeFrame(other->frame());
}

// A partner that is full screen or maximized leaves that state, and the window
// manager restores the frame it had before: the partner's move comes after that
// and lands exactly, time after time, and the restored frame is never taken for a
// size the window keeps.
// The preview draws into a picture the size of its screen, kept for as long as its
// window exists: once a snap's flash has faded, no preview window is left on the
// server, and the next snap shows one again.
TEST_F(KeloSnapE2E, AFadedPreviewLeavesNoWindowBehind) {
    ClientOptions o;
    o.title = "Editor";
    auto client = openActive(o);
    ASSERT_TRUE(client);
    startKelo();
    const QString title = QStringLiteral("Kelo snap preview");
    auto shown = [&] { return !desktop->probe().mappedOverrideRedirectWindows(title).empty(); };
    auto gone = [&] { return desktop->probe().topLevelWindows(title).empty(); };
    for (const char* combo : {"ctrl+alt+super+Left", "ctrl+alt+super+Right"}) {
        ASSERT_TRUE(key(combo));
        ASSERT_TRUE(waitUntil(shown, 10s)) << combo << ": the preview never showed\n"
                                           << kelo->stderrText().toStdString();
        EXPECT_TRUE(waitUntil(gone, 10s))
            << combo << ": " << desktop->probe().topLevelWindows(title).size()
            << " preview windows still on the server after the flash";
    }
}

TEST_F(KeloSnapE2E, AFullScreenOrMaximizedPartnerLandsInTheOtherHalf) {
    ClientOptions p;
    p.title = "Player";
    p.wmClass = "PlayerApp";
    p.position = std::pair{300, 200};
    p.width = 500;
    p.height = 400;
    auto partner = openClient(p);
    ClientOptions e;
    e.title = "Editor";
    e.wmClass = "EditorApp";
    e.position = std::pair{700, 300};
    auto editor = openClient(e);
    ASSERT_TRUE(partner && editor);
    startKelo();
    const XRect left{8, 8, 948, 1064}, right{964, 8, 948, 1064};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const bool maximized = round / 2 % 2 == 1;
        const char* state = maximized ? "add,maximized_vert,maximized_horz" : "add,fullscreen";
        ASSERT_TRUE(desktop->activate(partner->window()));
        ASSERT_TRUE(
            desktop->run("wmctrl", {"-i", "-r", QString::number(partner->window()), "-b", state})
                .ok());
        ASSERT_TRUE(waitUntil([&] {
            auto f = partner->frame();
            return f && f->width == 1920 &&
                   desktop->probe().netWmState(partner->window()).size() >= (maximized ? 2u : 1u);
        })) << describeFrame(partner->frame());
        ASSERT_TRUE(desktop->activate(editor->window()));
        // Left and right in turn, so that no press continues the half cycle.
        const bool toLeft = round % 2 == 0;
        ASSERT_TRUE(key(toLeft ? "ctrl+alt+super+Left" : "ctrl+alt+super+Right"));
        const XRect mine = toLeft ? left : right, theirs = toLeft ? right : left;
        EXPECT_TRUE(
            waitUntil([&] { return editor->frame() == mine && partner->frame() == theirs; }, 10s))
            << "editor " << describeFrame(editor->frame()) << ", partner "
            << describeFrame(partner->frame()) << "\n"
            << kelo->stderrText().toStdString();
        EXPECT_TRUE(desktop->probe().netWmState(partner->window()).empty());
        if (HasFailure())
            return;
    }
}

// A plain Qt window (Qt gives its windows a Static win_gravity) snapped by kelo,
// then resized by its bottom border through openbox: it keeps its top edge where
// the snap put it, as an xterm does, rather than jumping up by its title bar.
TEST_F(KeloSnapE2E, AQtWindowKeepsItsPlaceAtTheNextBorderResize) {
    ClientOptions o;
    o.title = "Qt Window";
    o.wmClass = "QtApp";
    o.qtWindow = true;
    o.position = std::pair{300, 200};
    auto window = openActive(o);
    ASSERT_TRUE(window);
    const auto hints = desktop->probe().property32(window->window(), "WM_NORMAL_HINTS");
    ASSERT_TRUE(hints && hints->size() >= 18);
    ASSERT_EQ((*hints)[17], 10u) << "Qt no longer asks for Static gravity";
    startKelo();
    ASSERT_TRUE(key("ctrl+alt+super+Left"));
    ASSERT_TRUE(waitUntil(
        [&] {
            return window->frame() == XRect{8, 8, 948, 1064};
        },
        10s))
        << describeFrame(window->frame()) << "\n"
        << kelo->stderrText().toStdString();
    const auto extents = desktop->probe().frameExtents(window->window());
    ASSERT_TRUE(extents && extents->bottom > 0);
    // The middle of the bottom border, then 60 px up.
    const int x = 8 + 948 / 2, y = 8 + 1064 - (extents->bottom + 1) / 2;
    ASSERT_TRUE(desktop->xdotool({"mousemove", QString::number(x), QString::number(y)}));
    ASSERT_TRUE(desktop->xdotool({"mousedown", "1"}));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(desktop->xdotool({"mousemove_relative", "--", "0", "-10"}));
    ASSERT_TRUE(desktop->xdotool({"mouseup", "1"}));
    EXPECT_TRUE(waitUntil(
        [&] {
            return window->frame() == XRect{8, 8, 948, 1004};
        },
        10s))
        << describeFrame(window->frame());
}

// Four apps started one after the other; the second is used, then the newest:
// the right-half snap of the newest places the one used just before it beside
// it, on every window manager. fluxbox keeps its stacking list in the order the
// windows were mapped, whatever is raised; the server's own stacking of the
// frames says what is in front.
using KeloPartnerAfterActivations = PerWindowManager<KeloSnapE2E>;

TEST_P(KeloPartnerAfterActivations, IsTheWindowUsedJustBefore) {
    const bool panel = GetParam() == WindowManager::icewm || GetParam() == WindowManager::fluxbox;
    const auto area = panel ? desktop->reservedWorkArea() : desktop->probe().workArea();
    ASSERT_TRUE(area) << "no work area";
    const char* names[] = {"Clock", "Shell", "Terminal", "Pad"};
    std::vector<std::unique_ptr<TestClient>> apps;
    for (int i = 0; i < 4; ++i) {
        ClientOptions o;
        o.title = names[i];
        o.wmClass = names[i];
        o.position = {{area->x + 100 + 150 * i, area->y + 100 + 60 * i}};
        o.width = 400;
        o.height = 300;
        apps.push_back(openClient(o));
        ASSERT_TRUE(apps.back());
    }
    startKelo();
    TestClient* used = apps[1].get();
    TestClient* newest = apps[3].get();
    ASSERT_TRUE(desktop->activate(used->window()));
    ASSERT_TRUE(desktop->activate(newest->window()));
    ASSERT_TRUE(waitUntil([&] { return desktop->probe().activeWindow() == newest->window(); }));
    const auto untouched = apps[2]->frame(), oldest = apps[0]->frame();

    ASSERT_TRUE(key("ctrl+alt+super+Right"));
    const double w = area->width - 2 * kGap, h = area->height - 2 * kGap;
    const double left = area->x + kGap, top = area->y + kGap;
    EXPECT_TRUE(waitUntil(
        [&] { return nearFrame(newest->frame(), left + w / 2 + 4, top, w / 2 - 4, h); }, 10s))
        << describeFrame(newest->frame()) << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_TRUE(waitUntil([&] { return nearFrame(used->frame(), left, top, w / 2 - 4, h); }, 10s))
        << "the window used before: " << describeFrame(used->frame())
        << ", the one untouched since it was started: " << describeFrame(apps[2]->frame()) << "\n"
        << kelo->stderrText().toStdString();
    EXPECT_EQ(apps[2]->frame(), untouched);
    EXPECT_EQ(apps[0]->frame(), oldest);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, KeloPartnerAfterActivations,
                         ::testing::Values(WindowManager::openbox, WindowManager::icewm,
                                           WindowManager::fluxbox, WindowManager::xfwm4),
                         windowManagerName);
