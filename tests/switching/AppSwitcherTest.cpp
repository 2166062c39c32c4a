/*
 * Drives AppSwitcher on the fake platform: each test shows the HUD through a fake panel, presses
 * keys or picks an app, then reads back window frames, app activations, the snap preview's state
 * and the panel's visibility. The fixture declares the HUD state, resize service and preview
 * overlay before the switcher because members are built in declaration order and the switcher
 * takes all of them. The panel and preview factories keep raw pointers to the surfaces they hand
 * over, so tests can inspect surfaces they do not own. Time moves only through p.clock.advance,
 * which is how the 180 ms fade ends.
 */
#include "switching/AppSwitcher.h"

#include "FakePanelSurface.h"
#include "FakePlatform.h"
#include "QuietSnapPreviewSurface.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::switching;
using namespace kelo::ui;
using kelo::platform::RunningApp;
using kelo::test::FakePanelSurface;
using kelo::test::FakePlatform;

namespace {

using QuietPreview = kelo::test::QuietSnapPreviewSurface;

RunningApp app(platform::Pid pid, const QString& name) {
    return test::runningApp(pid, name);
}

// A 1440 x 900 main screen (25 pt bar on top) and a 1920 x 1080 screen to its
// right. Three apps, each with one window; the editor was used last, then mail,
// then files.
struct Switcher : ::testing::Test {
    FakePlatform p;
    HUDState state{&p.apps};
    windows::WindowResizeService resize{&p};
    // Stays null until the overlay first asks for a surface; the unique_ptr itself goes to the
    // overlay.
    QuietPreview* previewSurface = nullptr;
    windows::SnapPreviewOverlay preview{&p.clock, [this](windows::SnapPreviewState&) {
                                            auto s = std::make_unique<QuietPreview>();
                                            previewSurface = s.get();
                                            return s;
                                        }};
    AppSwitcher switcher{p, state, resize, preview};
    FakePanelSurface* panel = nullptr;

    void SetUp() override {
        p.settings.setValue("edgeGap", 8.0);
        p.screenList.list = {
            {"left", Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 875}, 1.0},
            {"right", Rect{1440, -180, 1920, 1080}, Rect{1440, -180, 1920, 1080}, 1.0}};
        p.apps.apps = {app(100, "Editor"), app(200, "Mail"), app(300, "Files")};
        // Added front to back, so the editor's window is frontmost, matching its place first in
        // the recent list.
        p.windowSystem.add({1, 100, "Editor", "doc", {100, 100, 600, 400}});
        p.windowSystem.add({2, 200, "Mail", "Inbox", {300, 200, 500, 400}});
        p.windowSystem.add({3, 300, "Files", "Home", {200, 300, 500, 400}});
        state.setRecentApps(p.apps.apps);
        switcher.setupHUDPanel([this](HUDState&) {
            auto s = std::make_unique<FakePanelSurface>();
            panel = s.get();
            return s;
        });
    }
    // Precondition: the window is still on the fake desktop.
    Rect frameOf(platform::WindowId id) { return p.windowSystem.find(id)->frame; }
    KeyVerdict press(int key) { return panel->press(key); }
};

// Halves of the 1440 x 875 visible area with 8-point gaps: (1440 − 3 × 8) / 2 = 708 wide, 875 − 2
// × 8 = 859 high, the right half at 8 + 708 + 8 = 724; y is 25 + 8 = 33 below the bar, where the
// preview's states use 8.
const Rect kLeftX{8, 33, 708, 859}; // X coordinates
const Rect kRightX{724, 33, 708, 859};

} // namespace

// The panel is 560 square: x = (1440 − 560) / 2 = 440, and y starts from the centred (900 − 560) /
// 2 = 170 and sits 72 lower. Showing drops the search and selection set beforehand.
TEST_F(Switcher, ShowCentresThePanelRaisedOnTheWholeScreenAndAsksForFocus) {
    state.setSearchText("mail");
    state.setSelectedIndex(1);
    switcher.showHUD();
    ASSERT_TRUE(panel->frame);
    EXPECT_EQ(*panel->frame, (Rect{440, 170 + 72, 560, 560}));
    EXPECT_EQ(panel->frameScreen->name, "left");
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(panel->key);
    EXPECT_TRUE(state.focusSearch());
    EXPECT_EQ(state.searchText(), "");
    EXPECT_EQ(state.selectedIndex(), 0);
    EXPECT_EQ(panel->monitorCount(), 1u);
}

// Down, Up, Return, Enter and Escape are withheld; Return with no rows still closes, so the loop
// shows the panel again before each closing key.
TEST_F(Switcher, TheFiveKeysAreWithheldEvenWithNoRowsAndOthersReachTheField) {
    switcher.showHUD();
    state.setSearchText("nothing matches");
    for (int key : {Qt::Key_Down, Qt::Key_Up}) {
        EXPECT_EQ(press(key), KeyVerdict::withhold);
        EXPECT_EQ(state.selectedIndex(), 0);
    }
    for (int key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Tab})
        EXPECT_EQ(press(key), KeyVerdict::pass);
    EXPECT_EQ(press(Qt::Key_Return), KeyVerdict::withhold); // no rows: closes
    EXPECT_EQ(panel->monitorCount(), 0u);
    for (int key : {Qt::Key_Enter, Qt::Key_Escape}) {
        switcher.showHUD();
        state.setSearchText("nothing matches");
        EXPECT_EQ(press(key), KeyVerdict::withhold);
        EXPECT_EQ(panel->monitorCount(), 0u);
    }
    EXPECT_TRUE(p.windowSystem.frameRequests.empty());
}

// Three rows: Up from 0 wraps to 2, Down from 2 wraps to 0, and three Downs come back to 0.
TEST_F(Switcher, ArrowsWrapBothWaysAndTypingResetsTheSelection) {
    switcher.showHUD();
    press(Qt::Key_Up);
    EXPECT_EQ(state.selectedIndex(), 2);
    press(Qt::Key_Down);
    EXPECT_EQ(state.selectedIndex(), 0);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    EXPECT_EQ(state.selectedIndex(), 0);
    press(Qt::Key_Down);
    state.setSearchText("e");
    EXPECT_EQ(state.selectedIndex(), 0);
}

// The editor is row 0 and goes left; Mail, next in the recent list, goes right. The panel stays
// visible until its 180 ms fade ends.
TEST_F(Switcher, ReturnAtOncePutsTheAppInFrontLeftAndThePreviousRight) {
    switcher.showHUD();
    press(Qt::Key_Return);
    EXPECT_EQ(frameOf(1), kLeftX);
    EXPECT_EQ(frameOf(2), kRightX);
    EXPECT_EQ(p.apps.activations.back(), 100);
    EXPECT_EQ(preview.state().primary(), (Rect{8, 8, 708, 859}));
    EXPECT_EQ(preview.state().secondary(), (Rect{724, 8, 708, 859}));
    EXPECT_EQ(preview.state().indicator(), std::nullopt);
    EXPECT_EQ(previewSurface->covering->name, "left");
    EXPECT_EQ(panel->monitorCount(), 0u);
    p.clock.advance(180ms);
    EXPECT_FALSE(panel->visible);
}

// The padded query still picks Files; the editor, in front before the switcher opened, takes the
// right half and Mail stays put.
TEST_F(Switcher, PickingTheSecondRowPutsTheAppYouCameFromOnTheRight) {
    switcher.showHUD();
    state.setSearchText(" fil ");
    press(Qt::Key_Return);
    EXPECT_EQ(frameOf(3), kLeftX);
    EXPECT_EQ(frameOf(1), kRightX); // the editor was in front before the switcher
    EXPECT_EQ(frameOf(2), (Rect{300, 200, 500, 400}));
}

TEST_F(Switcher, TheOnlyAppGoesLeftAndFlashesAlone) {
    state.setRecentApps({app(200, "Mail")});
    switcher.showHUD();
    press(Qt::Key_Return);
    EXPECT_EQ(frameOf(2), kLeftX);
    EXPECT_EQ(preview.state().primary(), (Rect{8, 8, 708, 859}));
    EXPECT_EQ(preview.state().secondary(), std::nullopt);
}

// Window 2 at x = 1600 lies within the right screen's 1440 to 3360 span; after its removal the
// unchanged fronts count shows no new flash.
TEST_F(Switcher, TheFlashShowsWhereTheWindowsWentAndNothingWhenNoneMoved) {
    // Mail's window sits on the right screen: its half is drawn there.
    p.windowSystem.find(2)->frame = {1600, 100, 500, 400};
    state.setRecentApps({app(200, "Mail")});
    switcher.showHUD();
    press(Qt::Key_Return);
    EXPECT_EQ(previewSurface->covering->name, "right");

    // Apps without windows: nothing is flashed.
    const int fronts = previewSurface->fronts;
    p.windowSystem.remove(2);
    state.setRecentApps({app(200, "Mail")});
    switcher.showHUD();
    press(Qt::Key_Return);
    EXPECT_EQ(previewSurface->fronts, fronts);
    EXPECT_FALSE(switcher.isShown() && panel->key);
}

// The terminated editor is pruned on show, so Mail becomes the previous app and takes the right
// half.
TEST_F(Switcher, AClickedRowIsPickedAndATerminatedPreviousAppIsPassedOver) {
    p.apps.terminated = {100};
    switcher.showHUD(); // prunes the editor
    switcher.switchToApp(app(300, "Files"));
    EXPECT_EQ(frameOf(3), kLeftX);
    EXPECT_EQ(frameOf(2), kRightX);
}

// The second hide finds the panel already hidden and leaves the new search text alone.
TEST_F(Switcher, HideClearsTheSearchAtOnceAndLeavesAHiddenPanelAlone) {
    switcher.showHUD();
    state.setSearchText("ma");
    switcher.hideHUD();
    EXPECT_EQ(state.searchText(), "");
    EXPECT_TRUE(panel->visible); // still fading
    p.clock.advance(180ms);
    EXPECT_FALSE(panel->visible);

    state.setSearchText("kept");
    switcher.hideHUD();
    EXPECT_EQ(state.searchText(), "kept");
}

// The first key still reaches the panel after the hide but passes; after the fade, a key handed
// straight to the switcher passes too.
TEST_F(Switcher, KeysAfterTheHideAreNotTaken) {
    switcher.showHUD();
    switcher.hideHUD();
    EXPECT_EQ(press(Qt::Key_Escape), KeyVerdict::pass); // the monitor went with the hide
    p.clock.advance(180ms);
    EXPECT_EQ(switcher.handleSwitcherKey({Qt::Key_Return, {}, false}), KeyVerdict::pass);
}

TEST_F(Switcher, ToggleOpensAndCloses) {
    switcher.toggle();
    EXPECT_TRUE(switcher.isShown());
    switcher.toggle();
    p.clock.advance(180ms);
    EXPECT_FALSE(switcher.isShown());
}

// A factory that returns no surface turns show and hide into no-ops.
TEST_F(Switcher, WithoutAPanelNothingHappens) {
    AppSwitcher bare{p, state, resize, preview};
    bare.setupHUDPanel([](HUDState&) { return nullptr; });
    bare.showHUD();
    bare.hideHUD();
    EXPECT_FALSE(bare.isShown());
}

namespace {
// The picked app's only window is away (another desktop, minimized): it comes
// here and takes the left half; one that cannot come leaves the previous app
// where it was too.
TEST_F(Switcher, AnAppWhoseWindowIsAwayIsBroughtHereOrNothingMoves) {
    struct Case {
        bool staysAway;
        bool placed;
    };
    // Both cases run on one fixture, so each resets the frames it checks.
    for (const Case c : {Case{false, true}, Case{true, false}}) {
        SCOPED_TRACE(c.staysAway ? "stays away" : "comes back");
        auto& files = *p.windowSystem.find(3);
        files.frame = {200, 300, 500, 400};
        files.onScreen = false;
        files.staysAway = c.staysAway;
        p.windowSystem.find(1)->frame = {100, 100, 600, 400};
        switcher.showHUD();
        switcher.switchToApp(app(300, "Files"));
        if (c.placed) {
            EXPECT_EQ(frameOf(3), kLeftX);
            EXPECT_EQ(frameOf(1), kRightX);
        } else {
            EXPECT_EQ(frameOf(3), (Rect{200, 300, 500, 400}));
            EXPECT_EQ(frameOf(1), (Rect{100, 100, 600, 400})) << "the previous app moved alone";
        }
        // Lets the fade finish before the next case shows the panel again.
        p.clock.advance(1s);
    }
}
} // namespace

// Two processes of one program are two rows with one name: each then also reads
// its front window's title (the one on screen in front, else its first window
// with a title), so the rows differ; rows with names of their own show none.
TEST_F(Switcher, RowsThatWouldReadTheSameAlsoShowTheirFrontWindowsTitle) {
    // Pids 400 and 500 share the name XTerm and 600 has none, so only the two XTerm rows gain
    // titles.
    p.apps.apps = {app(100, "Editor"), app(400, "XTerm"), app(500, "XTerm"), app(600, "")};
    p.windowSystem.add({41, 400, "XTerm", "~/src — vim", {0, 0, 400, 300}});
    // Window 42 sits behind 41, so pid 400 reads 41's title.
    p.windowSystem.add({42, 400, "XTerm", "behind", {0, 0, 400, 300}});
    // Window 51 is off screen, so pid 500 falls back to its first window with a title.
    auto& away = p.windowSystem.add({51, 500, "XTerm", "", {0, 0, 400, 300}});
    away.title = "mail — mutt";
    away.onScreen = false; // minimized
    state.setRecentApps(p.apps.apps);
    const int listings = p.windowSystem.listCalls;
    auto rows = state.visibleRows();
    ASSERT_EQ(rows.size(), 4);
    auto title = [&](int i) { return rows[i].toMap().value("title").toString(); };
    EXPECT_EQ(title(0), "");
    EXPECT_EQ(title(1), "~/src — vim");
    EXPECT_EQ(title(2), "mail — mutt");
    EXPECT_EQ(title(3), "") << "one nameless app reads alone";
    EXPECT_EQ(rows[1].toMap().value("name").toString(), "XTerm");
    EXPECT_EQ(rows.size(), qsizetype(state.visibleApps().size())) << "one row per app stays";

    // Once only the editor matches, no listing happens; the earlier visibleRows call did list,
    // which the last check confirms.
    state.setSearchText("edit"); // no two alike: the windows are not even listed
    const int before = p.windowSystem.listCalls;
    EXPECT_EQ(state.visibleRows().value(0).toMap().value("title").toString(), "");
    EXPECT_EQ(p.windowSystem.listCalls, before);
    EXPECT_GT(before, listings);
}
