/*
 * Tests that WorkspaceService saves the windows of running apps as a layout and restores it
 * through a FakePlatform whose window system, app list, screens and clock the tests change between
 * calls. Each test builds a fresh store in a temporary directory, saves with saveCurrentLayout,
 * changes the fake desktop, then calls restore and checks frames, launches, frame requests and the
 * returned notStarted list. Delays after a launch are driven only by advancing the fake clock, so
 * timing is exact.
 */
#include "dashboard/WorkspaceService.h"

#include "FakePlatform.h"

#include "store/Persistence.h"
#include "store/Workspace.h"
#include "store/WorkspaceWindow.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::dashboard;
using kelo::test::FakePlatform;

namespace {

// Fixture shared by every test: one 1440 × 900 screen, an editor app at pid 100 and Mail at pid
// 200, and a service over a new store.
struct Workspaces : ::testing::Test {
    FakePlatform p;
    QTemporaryDir dir;
    std::unique_ptr<store::Persistence> persistence;
    std::unique_ptr<WorkspaceService> service;

    void SetUp() override {
        // The primary screen's height (900) is what saved frames are flipped against, so the
        // expected stored y values below depend on it.
        p.screenList.setSingle(1440, 900);
        p.apps.apps = {{100, "org.example.Editor", "Editor"}, {200, "mail", "Mail"}};
        persistence = std::make_unique<store::Persistence>(
            store::Persistence::Options{dir.filePath("Kelo"), {}});
        // The service is given the store's context and the fake platform, so saves reach the same
        // database that the tests later query through persistence.
        service = std::make_unique<WorkspaceService>(&persistence->context(), &p);
    }
    Rect frameOf(platform::WindowId id) { return p.windowSystem.find(id)->frame; }
    // Puts a window at a frame that no test saves, so a later restore must visibly move it back.
    void moveAway(platform::WindowId id) { p.windowSystem.find(id)->frame = {0, 0, 300, 200}; }
    // Saves the editor's and Mail's windows; then Mail quits and the editor moves.
    store::Workspace* saveBothThenQuitMail() {
        p.windowSystem.add({1, 100, "Editor", "doc", {100, 100, 600, 400}});
        p.windowSystem.add({2, 200, "Mail", "Inbox", {200, 150, 500, 300}});
        auto* w = service->saveCurrentLayout("Both");
        // Mail's window goes first and then its app entry at pid 200, so the restore sees Mail as
        // not running and has to launch it.
        p.windowSystem.remove(2);
        p.apps.apps.pop_back();
        moveAway(1);
        return w;
    }
};

TEST_F(Workspaces, FramesAreStoredFromTheBottomLeftAndComeBackExactly) {
    p.windowSystem.add({1, 100, "Editor", "doc", {100, 50, 800, 600}});
    auto* w = service->saveCurrentLayout("Work");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->windows().size(), 1);
    // Stored y is screen height minus top minus height: 900 − 50 − 600 = 250.
    EXPECT_EQ(w->windows().front()->frame(), (Rect{100, 250, 800, 600}));
    EXPECT_EQ(w->windows().front()->bundleID(), "org.example.Editor");
    EXPECT_EQ(w->windows().front()->title(), QString("doc"));

    moveAway(1);
    service->restore(*w);
    // Restore flips it back: 900 − 250 − 600 = 50, the original top.
    EXPECT_EQ(frameOf(1), (Rect{100, 50, 800, 600}));
}

TEST_F(Workspaces, NothingIsStoredWithoutAWindowOfAnAppWithAnId) {
    QSignalSpy changed(service.get(), &WorkspaceService::workspacesChanged);
    EXPECT_EQ(service->saveCurrentLayout("Empty"), nullptr);
    p.apps.apps.push_back({300, "", "NoId"});
    p.windowSystem.add({3, 300, "NoId", "x", {0, 0, 400, 300}});
    // Pid 999 has no app in the list, so this window has no id to save under, just as app 300 has
    // an empty id.
    p.windowSystem.add({4, 999, "Gone", "y", {0, 0, 400, 300}}); // no running app
    EXPECT_EQ(service->saveCurrentLayout("Nothing"), nullptr);
    EXPECT_EQ(service->count(), 0);
    // A save that stores nothing must emit no workspacesChanged signal and write no record.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(persistence->context().fetchWorkspaces().isEmpty());
}

TEST_F(Workspaces, TheListIsNewestFirstAndNotifiesOnlyWhenItsRecordsChange) {
    p.windowSystem.add({1, 100, "Editor", "doc", {0, 0, 400, 300}});
    QSignalSpy changed(service.get(), &WorkspaceService::workspacesChanged);
    service->saveCurrentLayout("First");
    // Advancing the clock gives the second workspace a later creation time, which decides the
    // newest-first order.
    p.clock.advance(1s);
    service->saveCurrentLayout("Second");
    ASSERT_EQ(service->count(), 2);
    EXPECT_EQ(service->workspaces()[0]->name(), "Second");
    EXPECT_EQ(changed.count(), 2);
    // A reload that finds the same records must not notify, so the count stays at 2; a removal
    // then brings it to 3.
    service->reload();
    EXPECT_EQ(changed.count(), 2);

    service->remove(service->workspaces()[0]);
    ASSERT_EQ(service->count(), 1);
    EXPECT_EQ(service->workspaces()[0]->name(), "First");
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(Workspaces, WindowsOfOneAppGoBackByTitleWhateverTheirOrder) {
    p.windowSystem.add({1, 200, "Mail", "Inbox", {10, 10, 400, 300}});
    p.windowSystem.add({2, 200, "Mail", "Archive", {500, 10, 400, 300}});
    auto* w = service->saveCurrentLayout("Mail");
    ASSERT_TRUE(w);
    // The app reopened its windows the other way round.
    p.windowSystem.find(1)->title = "Archive";
    // The titles now point the other way; restore must match windows of one app by title, not by
    // their order in the list.
    p.windowSystem.find(2)->title = "Inbox";
    service->restore(*w);
    EXPECT_EQ(frameOf(2), (Rect{10, 10, 400, 300}));
    EXPECT_EQ(frameOf(1), (Rect{500, 10, 400, 300}));
}

TEST_F(Workspaces, AnAppIsFoundByItsIdWhenAnotherProcessNowHoldsItsWindows) {
    p.windowSystem.add({1, 100, "Editor", "doc", {100, 100, 600, 400}});
    auto* w = service->saveCurrentLayout("Single instance");
    ASSERT_TRUE(w);
    p.windowSystem.remove(1);
    // The editor now runs as pid 300 under the same id, so the restore must find it by id, move
    // its window 5 and launch nothing.
    p.apps.apps = {{300, "org.example.Editor", "Editor"}};
    p.windowSystem.add({5, 300, "Editor", "doc", {0, 0, 300, 200}});
    service->restore(*w);
    EXPECT_EQ(frameOf(5), (Rect{100, 100, 600, 400}));
    EXPECT_TRUE(p.apps.launches.empty());
}

// Running apps are placed straight away; a launched app's window is placed only once the 1.5 s
// delay after the launch has run out on the fake clock.
TEST_F(Workspaces, AnAppThatIsNotRunningIsLaunchedAndPlacedAfterItsDelay) {
    auto* w = saveBothThenQuitMail();
    ASSERT_TRUE(w);

    service->restore(*w);
    EXPECT_EQ(p.apps.launches, std::vector<QString>{"mail"});
    EXPECT_EQ(frameOf(1), (Rect{100, 100, 600, 400})); // running: at once
    EXPECT_TRUE(w->lastUsedAt().has_value());

    // The launched app shows its window; it is placed 1.5 s after the launch.
    p.apps.apps.push_back({201, "mail", "Mail"});
    p.windowSystem.add({7, 201, "Mail", "Inbox", {0, 0, 300, 200}});
    // At 1499 ms the window is untouched; the final 1 ms reaches 1500 ms and moves it to Mail's
    // saved frame.
    p.clock.advance(1499ms);
    EXPECT_EQ(frameOf(7), (Rect{0, 0, 300, 200}));
    p.clock.advance(1ms);
    EXPECT_EQ(frameOf(7), (Rect{200, 150, 500, 300}));
}

TEST_F(Workspaces, AnAppThatCannotBeLaunchedIsSkippedAndTheRestIsRestored) {
    auto* w = saveBothThenQuitMail();
    ASSERT_TRUE(w);
    p.apps.launchSucceeds = false;
    const auto requests = p.windowSystem.frameRequests.size();
    service->restore(*w);
    EXPECT_EQ(frameOf(1), (Rect{100, 100, 600, 400}));
    p.clock.advance(5s);
    // Only the editor's frame is requested; Mail's launch fails, so even 5 s later no placement is
    // queued for it.
    EXPECT_EQ(p.windowSystem.frameRequests.size(), requests + 1);
}

TEST_F(Workspaces, EveryRestoreMarksTheWorkspaceUsedEvenWithNothingToPlace) {
    p.windowSystem.add({1, 100, "Editor", "doc", {100, 100, 600, 400}});
    auto* w = service->saveCurrentLayout("Gone");
    ASSERT_TRUE(w);
    p.windowSystem.remove(1);
    p.apps.apps.clear();
    p.apps.launchSucceeds = false;
    // Ten seconds pass after the save, so a restore that records its time must leave lastUsedAt
    // strictly after createdAt.
    p.clock.advance(10s);
    service->restore(*w);
    ASSERT_TRUE(w->lastUsedAt().has_value());
    EXPECT_GT(*w->lastUsedAt(), w->createdAt());
    EXPECT_TRUE(p.windowSystem.frameRequests.empty());
}

// Frames are converted with the primary screen's height at restore time, not at save time.
TEST_F(Workspaces, TheFrameIsReadBackAgainstThePrimaryHeightAtRestore) {
    p.windowSystem.add({1, 100, "Editor", "doc", {100, 50, 800, 600}});
    auto* w = service->saveCurrentLayout("Tall");
    ASSERT_TRUE(w);
    // Stored bottom-left (100, 250); the primary screen is now 1200 high.
    p.screenList.setSingle(1920, 1200);
    service->restore(*w);
    // Stored bottom-left y 250 with the new height: 1200 − 250 − 600 = 350.
    EXPECT_EQ(frameOf(1), (Rect{100, 350, 800, 600}));
}

TEST_F(Workspaces, TheAppsThatCouldNotBeStartedAreNamedInTheOrderTheyWereSaved) {
    p.apps.apps.push_back({300, "notes", "Notes"});
    p.windowSystem.add({1, 100, "Editor", "doc", {100, 100, 600, 400}});
    p.windowSystem.add({2, 200, "Mail", "Inbox", {200, 150, 500, 300}});
    p.windowSystem.add({3, 300, "Notes", "todo", {300, 200, 400, 300}});
    auto* w = service->saveCurrentLayout("Three");
    ASSERT_TRUE(w);
    // Mail and Notes quit; Notes is uninstalled, Mail can still be started.
    p.windowSystem.remove(2);
    p.windowSystem.remove(3);
    p.apps.apps = {{100, "org.example.Editor", "Editor"}};
    p.apps.unlaunchable = {"notes"};
    auto result = service->restore(*w);
    EXPECT_EQ(result.notStarted, QStringList{"Notes"});
    // Both missing apps are launched in saved order, but only Notes is unlaunchable, so only Notes
    // is reported.
    EXPECT_EQ(p.apps.launches, (std::vector<QString>{"mail", "notes"}));

    p.apps.unlaunchable = {"notes", "mail"};
    // With both unlaunchable the names follow the order the windows were saved in, Mail before
    // Notes.
    EXPECT_EQ(service->restore(*w).notStarted, (QStringList{"Mail", "Notes"}));
}

TEST_F(Workspaces, AnAppSavedUnderItsClassIsTheRunningAppThatNowHasItsEntry) {
    // Saved before its desktop entry could be found: under its window's class.
    p.apps.apps = {{100, "gnome-calculator", "gnome-calculator"}};
    p.windowSystem.add({1, 100, "gnome-calculator", "Calculator", {100, 100, 360, 500}});
    auto* w = service->saveCurrentLayout("Sums");
    ASSERT_TRUE(w);
    // Now the same app is known by its entry.
    p.apps.apps = {{100, "org.gnome.Calculator", "Calculator"}};
    // renamedIds maps the stored class id to the app's current id, so the running pid 100 is
    // recognised and nothing is launched.
    p.apps.renamedIds = {{"gnome-calculator", "org.gnome.Calculator"}};
    moveAway(1);
    EXPECT_TRUE(service->restore(*w).notStarted.isEmpty());
    EXPECT_EQ(frameOf(1), (Rect{100, 100, 360, 500}));
    EXPECT_TRUE(p.apps.launches.empty()); // no second calculator
}

} // namespace
