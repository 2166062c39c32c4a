/*
 * Drives CommandPalette against a fake platform, panel surface and clock. Each test builds a
 * two-screen desktop with four windows of three apps and shows the palette. It then presses keys,
 * clicks rows or advances the fake clock, and checks which windows were raised or apps activated,
 * along with the panel's frame, fades and visibility, thumbnail releases and the screen-recording
 * prompt and notice. Timed steps such as fades and the delayed notice finish only when the fake
 * clock advances.
 */
#include "switching/CommandPalette.h"

#include "FakePanelSurface.h"
#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::switching;
using namespace kelo::ui;
using kelo::platform::RunningApp;
using kelo::platform::WindowId;
using kelo::test::FakePanelSurface;
using kelo::test::FakePlatform;

namespace {

RunningApp app(platform::Pid pid, const QString& name) {
    return test::runningApp(pid, name);
}

struct Notice {
    QString title, message, link;
};

// A 1440 x 900 main screen beside a 1920 x 1080 one. The editor (two windows
// with the same title) was used last, then mail; files is not among the recent.
struct PaletteShell : ::testing::Test {
    // Declared first because members initialise in declaration order, and hud, state, thumbnails
    // and palette each take pointers or references to earlier members, so reordering these lines
    // would hand them unconstructed objects.
    FakePlatform p;
    HUDState hud{&p.apps};
    CommandPaletteState state{&p, &hud};
    WindowThumbnails thumbnails{&p};
    CommandPalette palette{p, state, thumbnails};
    // Set by the panel factory below, which passes ownership of the surface out through the
    // unique_ptr and keeps only this raw pointer; it stays null until the factory runs.
    FakePanelSurface* panel = nullptr;
    int othersHidden = 0;
    std::vector<Notice> notices;
    // Returned by noticeShown; set when a notice is recorded and cleared only by a test, as the
    // notice test does before noticeClosed.
    bool noticeUp = false;

    void SetUp() override {
        p.screenList.list = {
            {"left", Rect{0, 0, 1440, 900}, Rect{0, 0, 1440, 875}, 1.0},
            {"right", Rect{1440, -180, 1920, 1080}, Rect{1440, -180, 1920, 1080}, 1.0}};
        // Windows 1 and 3 share pid 100 and a title, so only their IDs tell them apart; the
        // selection runs 1, 3, 2, 4, as the Down, wrapping Up and two-step tests show.
        p.apps.apps = {app(100, "Editor"), app(200, "Mail"), app(300, "Files")};
        p.windowSystem.add({1, 100, "Editor", "notes.txt", {100, 100, 600, 400}});
        p.windowSystem.add({2, 200, "Mail", "Inbox", {300, 200, 500, 400}});
        p.windowSystem.add({3, 100, "Editor", "notes.txt", {150, 150, 600, 400}});
        p.windowSystem.add({4, 300, "Files", "Home", {200, 300, 500, 400}});
        hud.setRecentApps({app(100, "Editor"), app(200, "Mail")});
        palette.hideOtherPanels = [this] { ++othersHidden; };
        palette.showPermissionNotice = [this](const QString& t, const QString& m,
                                              const QString& l) {
            notices.push_back({t, m, l});
            noticeUp = true;
        };
        palette.noticeShown = [this] { return noticeUp; };
        palette.setupCommandPalettePanel([this](CommandPaletteState&) {
            auto s = std::make_unique<FakePanelSurface>();
            panel = s.get();
            return s;
        });
    }
    // Dereferences panel, so the factory must have run first; each test shows the palette before
    // pressing.
    KeyVerdict press(int key) { return panel->press(key); }
    // One second outlasts the 160 ms closing fade and the 500 ms notice delay, so every pending
    // timed step has finished.
    void settle() { p.clock.advance(1s); }
};

} // namespace

TEST_F(PaletteShell, ShowHidesTheOtherPanelsListsTheWindowsAndCentresThePanelRaised) {
    // Text set before showing, to check that the showing empties it.
    state.setSearchText("stale");
    palette.showCommandPalette();
    EXPECT_EQ(othersHidden, 1);
    // Expected x 360 = (1440 - 720) / 2, base y 210 = (900 - 480) / 2, plus 54 = 6 % of 900.
    ASSERT_TRUE(panel->frame);
    // Centred on the whole 1440 x 900 frame and raised by 6 % of its height.
    EXPECT_EQ(*panel->frame, (Rect{360, 210 + 54, 720, 480}));
    EXPECT_EQ(panel->frameScreen->name, "left");
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(panel->key);
    EXPECT_TRUE(state.focusSearch());
    EXPECT_EQ(state.searchText(), "");
    ASSERT_EQ(state.allGroups().size(), 3u);
    EXPECT_EQ(state.allGroups()[0].appName, "Editor");
    ASSERT_EQ(panel->fades.size(), 1u);
    EXPECT_EQ(panel->fades[0].duration, 180ms);
    EXPECT_EQ(panel->fades[0].curve, PanelSurface::Curve::easeOut);
}

TEST_F(PaletteShell, ReturnRaisesExactlyTheSelectedWindowByItsNumber) {
    palette.showCommandPalette();
    // The second of two windows with the same title.
    EXPECT_EQ(press(Qt::Key_Down), KeyVerdict::withhold);
    ASSERT_EQ(state.selectedWindow()->windowID, 3u);
    EXPECT_EQ(press(Qt::Key_Return), KeyVerdict::withhold);
    EXPECT_EQ(p.windowSystem.raised, (std::vector<WindowId>{3}));
    EXPECT_TRUE(p.apps.activations.empty()) << "the raise brings its app forward";
    ASSERT_FALSE(panel->fades.empty());
    EXPECT_EQ(panel->fades.back().to, 0);
    EXPECT_EQ(panel->fades.back().duration, 160ms);
    settle();
    EXPECT_FALSE(panel->visible);
}

TEST_F(PaletteShell, TheKeyTable) {
    palette.showCommandPalette();
    EXPECT_EQ(press(Qt::Key_A), KeyVerdict::pass) << "typing reaches the search field";
    EXPECT_EQ(press(Qt::Key_Up), KeyVerdict::withhold);
    EXPECT_EQ(state.selectedWindow()->windowID, 4u) << "up from the top wraps to the bottom";
    EXPECT_EQ(press(Qt::Key_Escape), KeyVerdict::withhold);
    EXPECT_TRUE(p.windowSystem.raised.empty());
    settle();
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(panel->monitorCount(), 0u);
    EXPECT_EQ(press(Qt::Key_Return), KeyVerdict::pass) << "no monitor while hidden";

    palette.showCommandPalette();
    state.setSearchText("qqq");
    EXPECT_EQ(press(Qt::Key_Enter), KeyVerdict::withhold);
    EXPECT_TRUE(p.windowSystem.raised.empty()) << "nothing matches: it only closes";
    settle();
    EXPECT_FALSE(panel->visible);
}

TEST_F(PaletteShell, AWindowGoneSinceTheListingActivatesItsAppAndThePaletteStillCloses) {
    palette.showCommandPalette();
    p.windowSystem.remove(1);
    EXPECT_EQ(press(Qt::Key_Return), KeyVerdict::withhold);
    EXPECT_TRUE(p.windowSystem.raised.empty());
    EXPECT_EQ(p.apps.activations, (std::vector<platform::Pid>{100}));
    settle();
    EXPECT_FALSE(panel->visible);

    palette.showCommandPalette();
    state.moveSelection(+1);
    state.moveSelection(+1); // Mail, which has quit meanwhile
    p.windowSystem.remove(2);
    // Index 1 is Mail, pid 200; with both its window and its app gone, Return neither raises nor
    // activates anything but still closes.
    p.apps.apps.erase(p.apps.apps.begin() + 1);
    // Drops the first part's activation of pid 100 so the check below sees only this press.
    p.apps.activations.clear();
    EXPECT_EQ(press(Qt::Key_Return), KeyVerdict::withhold);
    EXPECT_TRUE(p.apps.activations.empty()) << "an app that quit is not activated";
    settle();
    EXPECT_FALSE(panel->visible);
}

TEST_F(PaletteShell, ClickingAGroupOfSeveralWindowsOnlyOpensItAndAWindowRowRaisesIt) {
    palette.showCommandPalette();
    palette.clickGroupRow(1); // Mail: one window
    EXPECT_EQ(p.windowSystem.raised, (std::vector<WindowId>{2}));
    settle();
    palette.showCommandPalette();
    state.setGroupIndex(1);
    // Editor has two windows, so the click only makes its group current (0 after being set to 1),
    // and the single raise of window 2 from the first click stays the only one.
    palette.clickGroupRow(0); // Editor: two windows
    EXPECT_EQ(state.groupIndex(), 0);
    EXPECT_EQ(p.windowSystem.raised.size(), 1u);
    EXPECT_TRUE(panel->visible);
    // Group 0, row 1 is window 3, the second notes.txt.
    palette.clickWindowRow(0, 1);
    EXPECT_EQ(p.windowSystem.raised, (std::vector<WindowId>{2, 3}));
}

TEST_F(PaletteShell, HidingEmptiesTheThumbnailsSoTheNextOpeningRecaptures) {
    p.capture.sizes = {{1, Size{600, 400}}};
    palette.showCommandPalette();
    thumbnails.request(1);
    // Completes the capture of window 1 at the 600 x 400 size set above, so the cache holds one
    // thumbnail for the hide to release.
    p.capture.finishAll();
    EXPECT_EQ(thumbnails.count(), 1);
    palette.hideCommandPalette();
    EXPECT_EQ(thumbnails.count(), 0);
    EXPECT_EQ(p.capture.releases, 1);
    settle();
    palette.hideCommandPalette(); // already hidden: nothing more
    EXPECT_EQ(p.capture.releases, 1);
}

TEST_F(PaletteShell, WithThePermissionTheFirstOpeningAsksNothing) {
    palette.showCommandPalette();
    // True even though no request reaches the platform, as captureRequests below stays 0.
    EXPECT_TRUE(palette.didRequestScreenRecordingAccess());
    settle();
    EXPECT_EQ(p.perms.captureRequests, 0);
    EXPECT_TRUE(notices.empty());
}

TEST_F(PaletteShell, WithoutThePermissionTheFirstOpeningAsksOnceAndShowsTheNoticeHalfASecondLater) {
    p.perms.capture = false;
    palette.showCommandPalette();
    EXPECT_EQ(p.perms.captureRequests, 1);
    // 499 ms and then 1 ms pin the notice delay to exactly 500 ms after showing.
    p.clock.advance(499ms);
    EXPECT_TRUE(notices.empty());
    p.clock.advance(1ms);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].title, "Screen Recording Permission Needed");
    EXPECT_TRUE(notices[0].message.startsWith(
        "Live window thumbnails in the Command Palette need Screen Recording access.\n\nGo to"));
    EXPECT_TRUE(notices[0].message.endsWith("cards just show app icons instead of previews."));

    // The notice over the palette has the keyboard and answers its own keys.
    EXPECT_FALSE(panel->key);
    EXPECT_EQ(press(Qt::Key_Return), KeyVerdict::pass);
    EXPECT_EQ(press(Qt::Key_Escape), KeyVerdict::pass);
    EXPECT_TRUE(panel->visible);
    EXPECT_TRUE(p.windowSystem.raised.empty());
    // Cleared before noticeClosed because the palette reads noticeShown, which returns this flag.
    noticeUp = false;
    palette.noticeClosed();
    EXPECT_TRUE(panel->key) << "the palette takes the keys back";
    EXPECT_EQ(press(Qt::Key_Escape), KeyVerdict::withhold);
    settle();

    palette.showCommandPalette(); // later openings ask nothing
    settle();
    EXPECT_EQ(p.perms.captureRequests, 1);
    EXPECT_EQ(notices.size(), 1u);
}

TEST_F(PaletteShell, APermissionGrantedAtThePromptShowsNoNotice) {
    p.perms.capture = false;
    // The fake grants the permission during the request itself, so no notice follows.
    p.perms.onCaptureRequest = [this] { p.perms.capture = true; };
    palette.showCommandPalette();
    settle();
    EXPECT_EQ(p.perms.captureRequests, 1);
    EXPECT_TRUE(notices.empty());
}
