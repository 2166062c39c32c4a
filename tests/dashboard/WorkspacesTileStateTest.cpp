/*
 * Tests WorkspacesTileState, which drives naming, saving, deleting and restoring workspaces for
 * the dashboard tile on top of a WorkspaceService. A naming row is opened with startNaming, edited
 * with setNewName and closed by commitName or cancelNaming; the tile's message reports an empty
 * layout or apps a restore could not start. Focus on the name field is posted and only takes
 * effect once the fake clock runs posted work.
 */
#include "dashboard/WorkspacesTileState.h"

#include "FakePlatform.h"

#include "store/Persistence.h"
#include "store/Workspace.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::dashboard;
using kelo::test::FakePlatform;

namespace {

// Fixture with one running editor window, so a commit normally has something to save.
struct Naming : ::testing::Test {
    FakePlatform p;
    QTemporaryDir dir;
    std::unique_ptr<store::Persistence> persistence;
    std::unique_ptr<WorkspaceService> service;
    std::unique_ptr<WorkspacesTileState> tile;

    void SetUp() override {
        p.screenList.setSingle(1440, 900);
        p.apps.apps = {{100, "editor", "Editor"}};
        p.windowSystem.add({1, 100, "Editor", "doc", {0, 0, 400, 300}});
        persistence = std::make_unique<store::Persistence>(
            store::Persistence::Options{dir.filePath("Kelo"), {}});
        service = std::make_unique<WorkspaceService>(&persistence->context(), &p);
        // The tile shares the service and the fake clock, so posted work only runs when a test
        // calls runPosted.
        tile = std::make_unique<WorkspacesTileState>(*service, p.clock);
    }
};

// The default name counts up from the saved workspaces: after one commit the next offer is
// "Workspace 2".
TEST_F(Naming, StartingOffersTheNextDefaultNameAndFocusesTheFieldAfterwards) {
    tile->startNaming();
    EXPECT_TRUE(tile->isNaming());
    EXPECT_EQ(tile->newName(), "Workspace 1");
    EXPECT_FALSE(tile->nameFocused());
    p.clock.runPosted();
    EXPECT_TRUE(tile->nameFocused());

    tile->commitName();
    tile->startNaming();
    EXPECT_EQ(tile->newName(), "Workspace 2");
}

TEST_F(Naming, ABlankNameKeepsTheRowOpenAndATrimmedOneIsSaved) {
    tile->startNaming();
    tile->setNewName("   \t ");
    tile->commitName();
    EXPECT_TRUE(tile->isNaming());
    // A blank name saves nothing and leaves the typed text as it was, so the user can go on
    // editing.
    EXPECT_EQ(tile->newName(), "   \t ");
    EXPECT_EQ(service->count(), 0);

    tile->setNewName(" Work ");
    tile->commitName();
    EXPECT_FALSE(tile->isNaming());
    EXPECT_EQ(tile->newName(), "");
    ASSERT_EQ(service->count(), 1);
    EXPECT_EQ(service->workspaces()[0]->name(), "Work");
}

TEST_F(Naming, LineBreaksStayInTheName) {
    tile->startNaming();
    tile->setNewName(" a\nb \n");
    tile->commitName();
    ASSERT_EQ(service->count(), 1);
    // Here the leading space is dropped but the line breaks and the trailing "b \n" stay in the
    // stored name.
    EXPECT_EQ(service->workspaces()[0]->name(), "a\nb \n");
}

TEST_F(Naming, ALayoutWithNoWindowsSaysSoAndKeepsTheRowOpen) {
    p.windowSystem.remove(1);
    tile->startNaming();
    tile->commitName();
    EXPECT_TRUE(tile->isNaming());
    EXPECT_EQ(tile->message(), WorkspacesTileState::kNothingToSave);
    EXPECT_EQ(tile->newName(), "Workspace 1");
    EXPECT_EQ(service->count(), 0);
    // Editing or leaving clears the message.
    tile->setNewName("Other");
    // Any edit clears the message; the failed commit of "Other" and then the cancel must still
    // leave it empty.
    EXPECT_EQ(tile->message(), "");
    tile->commitName();
    tile->cancelNaming();
    EXPECT_FALSE(tile->isNaming());
    EXPECT_EQ(tile->message(), "");
}

// Cancelling keeps the draft text, but the next startNaming overwrites it with a fresh default
// name.
TEST_F(Naming, CancellingKeepsTheTextUntilTheNextStartReplacesIt) {
    tile->startNaming();
    tile->setNewName("Draft");
    tile->cancelNaming();
    EXPECT_FALSE(tile->isNaming());
    EXPECT_EQ(tile->newName(), "Draft");
    tile->startNaming();
    EXPECT_EQ(tile->newName(), "Workspace 1");
}

// Deleting through the tile removes the record from the store as well as from the service's list.
TEST_F(Naming, DeletingTheOnlyWorkspaceEmptiesTheList) {
    tile->startNaming();
    tile->commitName();
    ASSERT_EQ(service->count(), 1);
    tile->deleteWorkspace(service->workspaces()[0]);
    EXPECT_EQ(service->count(), 0);
    EXPECT_TRUE(persistence->context().fetchWorkspaces().isEmpty());
}

TEST(WorkspacesTileText, CouldNotStartNamesEveryApp) {
    EXPECT_EQ(WorkspacesTileState::couldNotStart({}), "");
    EXPECT_EQ(WorkspacesTileState::couldNotStart({"Calculator"}), "Couldn't start Calculator");
    EXPECT_EQ(WorkspacesTileState::couldNotStart({"Calculator", "Mail"}),
              "Couldn't start Calculator and Mail");
    // Two names are joined with "and"; three or more use commas with "and" before the last.
    EXPECT_EQ(WorkspacesTileState::couldNotStart({"A", "B", "C"}), "Couldn't start A, B and C");
}

TEST_F(Naming, ARestoreThatCouldNotStartAnAppSaysSoUntilOneThatCould) {
    auto* w = service->saveCurrentLayout("Desk");
    ASSERT_TRUE(w);
    p.windowSystem.remove(1);
    p.apps.apps.clear();
    p.apps.launchSucceeds = false;
    tile->restore(w);
    EXPECT_EQ(tile->message(), "Couldn't start Editor");
    p.apps.launchSucceeds = true;
    // A restore that starts every app replaces the earlier failure message with an empty one.
    tile->restore(w);
    EXPECT_EQ(tile->message(), "");
}

} // namespace
