/*
 * Tests the state model behind the target picker: candidates, search text and its scored
 * filtering, the selected index and how it wraps, distance ordering until the user interacts,
 * change signals, and the rows handed to the view. Each test builds its own state and compares
 * window ids in order.
 */
#include "dragsnap/DragTargetPickerState.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using kelo::Point;
using kelo::Rect;
using kelo::dragsnap::DragTargetPickerState;
using Candidate = DragTargetPickerState::Candidate;

namespace {

// Pids are 100 + id; bounds default to an empty rect for tests that ignore distance.
Candidate cand(std::uint32_t id, const char* app, const char* title, Rect bounds = {}) {
    return {id, static_cast<kelo::platform::Pid>(100 + id), app, title, bounds};
}

// Reduces a candidate list to its window ids so order can be compared directly.
std::vector<std::uint32_t> ids(const std::vector<Candidate>& list) {
    std::vector<std::uint32_t> out;
    for (const auto& c : list)
        out.push_back(c.windowID);
    return out;
}

// On an empty list a move still counts as interaction, but the index stays 0.
TEST(DragTargetPickerState, EmptyListHasNoSelectionAndMovingOnlyCountsAsInteraction) {
    DragTargetPickerState s;
    EXPECT_TRUE(s.filteredCandidates().empty());
    EXPECT_FALSE(s.selectedCandidate());
    s.moveSelection(1);
    EXPECT_TRUE(s.userDidInteract());
    EXPECT_EQ(s.selectedIndex(), 0);
}

TEST(DragTargetPickerState, FiltersByBestOfAppNameAndTitleStably) {
    DragTargetPickerState s;
    s.setCandidates({cand(1, "Notes", "Shopping"), cand(2, "Terminal", "bash"),
                     cand(3, "Files", "term paper"), cand(4, "Mail", "Inbox"),
                     cand(5, "Terminal", "zsh")});
    // Surrounding spaces are ignored when matching.
    s.appendSearchText("  term ");
    // Terminal (68) twice in list order, then "term paper" (68 as well, from its
    // title): equal scores keep the list order.
    EXPECT_EQ(ids(s.filteredCandidates()), (std::vector<std::uint32_t>{2, 3, 5}));
    DragTargetPickerState spaces;
    spaces.setCandidates({cand(1, "A", "a"), cand(2, "B", "b")});
    // A whitespace-only query filters nothing, yet the text is kept verbatim.
    spaces.appendSearchText("   \t");
    EXPECT_EQ(ids(spaces.filteredCandidates()), (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(spaces.searchText(), "   \t");
}

TEST(DragTargetPickerState, HigherScoreFirst) {
    DragTargetPickerState s;
    s.setCandidates({cand(1, "Xterm", "x"), cand(2, "Terminal", "t")});
    s.appendSearchText("te");
    // Terminal is listed second but comes first, so score, not list order, decides here.
    EXPECT_EQ(ids(s.filteredCandidates()), (std::vector<std::uint32_t>{2, 1}));
}

TEST(DragTargetPickerState, SelectionWrapsBothWaysAndReentersFromOutside) {
    DragTargetPickerState s;
    s.setCandidates({cand(1, "A", "a"), cand(2, "B", "b"), cand(3, "C", "c")});
    // −1 from 0 wraps to the last index, 2; +1 from 2 wraps back to 0.
    s.moveSelection(-1);
    EXPECT_EQ(s.selectedIndex(), 2);
    s.moveSelection(1);
    EXPECT_EQ(s.selectedIndex(), 0);
    s.moveSelection(1);
    s.moveSelection(1);
    EXPECT_EQ(s.selectedCandidate()->windowID, 3u);
    // A query narrows the list under a stale index: readers fall back to the first.
    DragTargetPickerState t;
    t.setCandidates({cand(1, "A", "a"), cand(2, "B", "b"), cand(3, "C", "c"), cand(4, "D", "d"),
                     cand(5, "E", "e"), cand(6, "F", "f")});
    for (int i = 0; i < 5; ++i)
        t.moveSelection(1);
    t.setCandidates({cand(1, "A", "a"), cand(2, "B", "b"), cand(3, "C", "c")});
    // The picked window left the list; the index stays and reads as the first.
    EXPECT_EQ(t.selectedIndex(), 5);
    EXPECT_EQ(t.selectedCandidate()->windowID, 1u);
    t.moveSelection(1);
    // A move from the stale index 5 lands on 0.
    EXPECT_EQ(t.selectedIndex(), 0);
}

TEST(DragTargetPickerState, TypingSelectsBestMatchAndDeleteOnEmptyIsNoInteraction) {
    DragTargetPickerState s;
    s.setCandidates({cand(1, "Alpha", "a"), cand(2, "Beta", "b")});
    // Deleting from an empty query is not interaction.
    s.deleteBackward();
    EXPECT_FALSE(s.userDidInteract());
    s.moveSelection(1);
    s.appendSearchText("a");
    // Typing moves the selection back to 0, the best match, after the earlier move to 1.
    EXPECT_EQ(s.selectedIndex(), 0);
    s.appendSearchText("l");
    s.deleteBackward();
    EXPECT_EQ(s.searchText(), "a");
    s.appendSearchText(QString::fromUtf8("e\xCC\x81"));
    s.deleteBackward(); // one user-perceived character
    EXPECT_EQ(s.searchText(), "a");
}

TEST(DragTargetPickerState, OrdersByDistanceUntilTheUserInteracts) {
    DragTargetPickerState s;
    // 1 and 2 are equally far from the cursor; 3 is nearest.
    s.setCandidates({cand(1, "A", "a", {0, 0, 100, 100}), cand(2, "B", "b", {200, 0, 100, 100}),
                     cand(3, "C", "c", {100, 50, 100, 50})});
    // Candidates 1 and 2 tie on distance and keep their given order behind 3.
    s.updateOrder({150, 50});
    EXPECT_EQ(ids(s.candidates()), (std::vector<std::uint32_t>{3, 1, 2}));
    s.moveSelection(1);
    // After a move, updateOrder leaves the order alone and the selection stays at index 1.
    s.updateOrder({0, 0});
    EXPECT_EQ(ids(s.candidates()), (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_EQ(s.selectedIndex(), 1);
}

// The selection follows the window id, not the index: 2 moves from index 1 to index 2.
TEST(DragTargetPickerState, ChosenWindowStaysSelectedWhenCandidatesAreReassigned) {
    DragTargetPickerState s;
    s.setCandidates({cand(1, "A", "a"), cand(2, "B", "b"), cand(3, "C", "c")});
    s.moveSelection(1); // picks 2
    s.setCandidates({cand(3, "C", "c"), cand(1, "A", "a"), cand(2, "B", "b")});
    EXPECT_EQ(s.selectedCandidate()->windowID, 2u);
    EXPECT_EQ(s.selectedIndex(), 2);
}

TEST(DragTargetPickerState, CandidatesNotifyOnEveryAssignmentAndResetClearsAll) {
    DragTargetPickerState s;
    QSignalSpy spy(&s, &DragTargetPickerState::candidatesChanged);
    QSignalSpy index(&s, &DragTargetPickerState::selectedIndexChanged);
    // Two equal empty lists still emit two notifications.
    s.setCandidates({});
    s.setCandidates({});
    EXPECT_EQ(spy.count(), 2);
    s.setCandidates({cand(1, "A", "a"), cand(2, "B", "b")});
    // A zero move does not change the index and emits nothing.
    s.moveSelection(0);
    EXPECT_EQ(index.count(), 0);
    s.appendSearchText("b");
    s.reset();
    EXPECT_TRUE(s.candidates().empty());
    EXPECT_TRUE(s.searchText().isEmpty());
    EXPECT_EQ(s.selectedIndex(), 0);
    EXPECT_FALSE(s.userDidInteract());
}

// Eight candidates give six rows, and the first row is marked as selected.
TEST(DragTargetPickerState, RowsShowSixAndMarkTheSelection) {
    DragTargetPickerState s;
    std::vector<Candidate> list;
    for (std::uint32_t i = 1; i <= 8; ++i)
        list.push_back(cand(i, "App", "w"));
    s.setCandidates(list);
    EXPECT_EQ(s.visibleRows().size(), 6);
    EXPECT_TRUE(s.visibleRows()[0].toMap()["selected"].toBool());
    // Seven moves select the eighth candidate, outside the six rows, so no row is marked.
    for (int i = 0; i < 7; ++i)
        s.moveSelection(1);
    for (const auto& row : s.visibleRows())
        EXPECT_FALSE(row.toMap()["selected"].toBool());
}

} // namespace
