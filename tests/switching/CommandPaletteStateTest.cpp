/*
 * Tests how CommandPaletteState groups the fake desktop's windows by app, filters and ranks them
 * by a query, and moves a two-level selection (group index, row index) through the result. The
 * fixture has four running apps; add puts a 400 x 300 window named after its app behind those
 * already added, and refresh rereads the listing, so windows and recent apps are set before it.
 * shape flattens filteredGroups into a string such as "Mail: 4 | Notes: 1 3".
 */
#include "switching/CommandPaletteState.h"

#include "FakePlatform.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::switching;
using kelo::platform::RunningApp;
using kelo::platform::WindowId;
using kelo::test::FakePlatform;

namespace {

RunningApp app(platform::Pid pid, const QString& name) {
    return test::runningApp(pid, name);
}

struct Palette : ::testing::Test {
    FakePlatform p;
    HUDState hud{&p.apps};
    CommandPaletteState state{&p, &hud};

    void SetUp() override {
        p.apps.apps = {app(100, "Terminal"), app(200, "Mail"), app(300, "Notes"),
                       app(400, "Files")};
    }
    // The pid must be one of the four apps, since the app lookup is dereferenced unchecked.
    void add(WindowId id, platform::Pid pid, const QString& title) {
        p.windowSystem.add({id, pid, p.apps.app(pid)->name, title, {0, 0, 400, 300}});
    }
    // "App: id id | App: id" for the filtered groups.
    std::string shape() {
        QStringList groups;
        for (const AppGroup& g : state.filteredGroups()) {
            QString one = g.appName + u':';
            for (const auto& w : g.windows)
                one += u' ' + QString::number(w.windowID);
            groups << one;
        }
        return groups.join(QStringLiteral(" | ")).toStdString();
    }
    std::pair<qint64, qint64> selection() const { return {state.groupIndex(), state.rowIndex()}; }
};

} // namespace

// Mail comes first as recent; Files is recent but terminated; Notes precedes Terminal because its
// window 1 is frontmost. refresh also drops the stale search and selection and notifies once.
TEST_F(Palette, RecentAppsComeFirstThenTheOthersByTheirFrontmostWindow) {
    add(1, 300, "Shopping");
    add(2, 100, "bash");
    add(3, 300, "Ideas"); // Notes again, behind a Terminal window
    add(4, 200, "Inbox");
    add(5, 100, "vim");
    add(6, 400, "tiny");
    p.windowSystem.find(6)->frame = {0, 0, 99, 300}; // below the listing's minimum
    // Files has quit; Mail was used last.
    p.apps.terminated = {400};
    hud.setRecentApps({app(200, "Mail"), app(400, "Files")});
    state.setSearchText("stale");
    state.setGroupIndex(2);
    state.setRowIndex(1);
    int groupsChanged = 0;
    QObject::connect(&state, &CommandPaletteState::allGroupsChanged, [&] { ++groupsChanged; });

    state.refresh();

    EXPECT_EQ(shape(), "Mail: 4 | Notes: 1 3 | Terminal: 2 5");
    EXPECT_EQ(state.searchText(), "");
    EXPECT_EQ(selection(), (std::pair<qint64, qint64>{0, 0}));
    EXPECT_EQ(state.selectedWindow()->windowID, 4u);
    EXPECT_EQ(groupsChanged, 1);
    state.setAllGroups(state.allGroups());
    EXPECT_EQ(groupsChanged, 2) << "assigning the groups always notifies";
}

TEST_F(Palette, AQueryKeepsTheGroupOrderAndRanksWindowsInsideEachGroup) {
    add(1, 100, "bash");
    add(2, 300, "Terminal tricks");
    add(3, 100, "zsh");
    add(4, 200, "Inbox");
    hud.setRecentApps({app(100, "Terminal")});
    state.refresh();

    // Terminal matches by its name (both windows), Notes by its title; Mail not.
    state.setSearchText("ter");
    EXPECT_EQ(shape(), "Terminal: 1 3 | Notes: 2");
    // Only spaces and a tab: trimmed to nothing, so every group shows.
    state.setSearchText("  \t ");
    EXPECT_EQ(shape(), "Terminal: 1 3 | Notes: 2 | Mail: 4") << "blanks are no query";
    state.setSearchText(" inbox\t");
    EXPECT_EQ(shape(), "Mail: 4");
    // A trailing newline is not trimmed the way the tab was, so the query matches no title.
    state.setSearchText("inbox\n");
    EXPECT_EQ(shape(), "") << "a line break is part of the query";
}

// The exact title of window 2 ranks first; 1 and 3 tie and keep the order they were added in.
TEST_F(Palette, WindowsWithEqualScoresKeepTheirListingOrder) {
    add(1, 300, "x draft");
    add(2, 300, "draft");
    add(3, 300, "y draft");
    add(4, 300, "nothing");
    state.refresh();
    state.setSearchText("draft");
    EXPECT_EQ(shape(), "Notes: 2 1 3");
}

// The steps walk Terminal's two rows, Mail's one and Notes' three, forward past the end and back.
TEST_F(Palette, TheSelectionWrapsThroughTheGroupsBothWays) {
    add(1, 100, "one");
    add(2, 100, "two");
    add(3, 200, "Inbox");
    add(4, 300, "a");
    add(5, 300, "b");
    add(6, 300, "c");
    state.refresh(); // Terminal: 1 2 | Mail: 3 | Notes: 4 5 6
    struct Step {
        int delta;
        std::pair<qint64, qint64> to;
    };
    const std::vector<Step> steps = {
        {+1, {0, 1}}, {+1, {1, 0}}, {+1, {2, 0}}, // one window: on to the next group
        {+1, {2, 1}}, {+1, {2, 2}}, {+1, {0, 0}}, // last of the last: first of the first
        {-1, {2, 2}},                             // and back up
        {-1, {2, 1}}, {-1, {2, 0}}, {-1, {1, 0}}, {-1, {0, 1}},
    };
    for (const Step& s : steps) {
        state.moveSelection(s.delta);
        EXPECT_EQ(selection(), s.to) << "after " << s.delta;
    }
    // Group 7 does not exist among the three, so the move cannot step from it.
    state.setGroupIndex(7); // the groups shrank without a clamp
    state.setRowIndex(2);
    state.moveSelection(+1);
    EXPECT_EQ(selection(), (std::pair<qint64, qint64>{0, 0})) << "only resets";
}

// After "i" only Terminal and Mail remain, so group 2 clamps to the last group, 1, and row 2 to
// its one row, 0.
TEST_F(Palette, TypingPullsTheSelectionBackIntoTheMatches) {
    add(1, 100, "one");
    add(2, 200, "Inbox");
    add(3, 300, "alpha");
    add(4, 300, "beta");
    add(5, 300, "gamma");
    state.refresh();
    state.setGroupIndex(2);
    state.setRowIndex(2);
    state.setSearchText("i"); // Terminal and Mail (one window each), not Notes
    state.clampSelection();
    EXPECT_EQ(selection(), (std::pair<qint64, qint64>{1, 0}));
    // Only gamma, window 5, matches, leaving one group.
    state.setSearchText("mma");
    state.clampSelection();
    EXPECT_EQ(selection(), (std::pair<qint64, qint64>{0, 0}));
    EXPECT_EQ(state.selectedWindow()->windowID, 5u);
    // No matches: the selection rests at 0, 0 with no window behind it.
    state.setSearchText("qqq");
    state.clampSelection();
    EXPECT_EQ(selection(), (std::pair<qint64, qint64>{0, 0}));
    EXPECT_FALSE(state.selectedWindow());
    state.moveSelection(+1);
    EXPECT_EQ(selection(), (std::pair<qint64, qint64>{0, 0})) << "nothing to move through";
}

// Group 0's subtitle is empty because its title equals the app name; a group of two reads "2
// windows" and expands only when selected, its rows titled app - window.
TEST_F(Palette, TheViewOpensOnlyTheSelectedGroupOfSeveralWindows) {
    add(1, 100, "Terminal"); // a title equal to the app's name
    add(2, 200, "Inbox");
    add(3, 300, "a");
    add(4, 300, "b");
    state.refresh();
    auto groups = state.visibleGroups();
    ASSERT_EQ(groups.size(), 3);
    auto group = [&](int i) { return groups[i].toMap(); };
    EXPECT_EQ(group(0)["subtitle"].toString(), "") << "no subtitle that repeats the name";
    EXPECT_TRUE(group(0)["selected"].toBool());
    EXPECT_FALSE(group(0)["expanded"].toBool()) << "one window stays one row";
    EXPECT_EQ(group(1)["subtitle"].toString(), "Inbox");
    EXPECT_EQ(group(2)["subtitle"].toString(), "2 windows");
    EXPECT_FALSE(group(2)["expanded"].toBool());

    state.setGroupIndex(2);
    state.setRowIndex(1);
    groups = state.visibleGroups();
    ASSERT_TRUE(group(2)["expanded"].toBool());
    const auto rows = group(2)["windows"].toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap()["title"].toString(), "Notes - a");
    EXPECT_FALSE(rows[0].toMap()["selected"].toBool());
    EXPECT_TRUE(rows[1].toMap()["selected"].toBool());
    EXPECT_EQ(rows[1].toMap()["windowID"].toULongLong(), 4u);
}

// An empty desktop gives empty groups, no selected window and an empty view list.
TEST_F(Palette, NoWindowsAtAllGivesNoGroups) {
    state.refresh();
    EXPECT_TRUE(state.filteredGroups().empty());
    EXPECT_FALSE(state.selectedWindow());
    EXPECT_TRUE(state.visibleGroups().isEmpty());
}
