/*
 * Table-driven test of matchPlacements: each case lists, for each saved placement, the index of
 * the open window it takes, or nullopt when none is left. Exact, case-sensitive title matches are
 * taken first and duplicate titles pair up in order. Untitled or unmatched placements then fill
 * the remaining windows in order.
 */
#include "dashboard/PlacementMatch.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::dashboard;

namespace {

using Targets = std::vector<std::optional<std::size_t>>;
using Titles = std::vector<std::optional<QString>>;

SavedPlacement titled(const char* t) {
    // A null t gives no title, while an empty string gives an empty one; both fill the leftover
    // windows in order.
    return {Rect{}, t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt};
}

struct Case {
    const char* name;
    std::vector<SavedPlacement> placements;
    Titles windows;
    Targets expected;
};

TEST(PlacementMatch, Table) {
    const std::vector<Case> cases = {
        {"swapped titles", {titled("Inbox"), titled("Archive")}, {"Archive", "Inbox"}, {1, 0}},
        {"two windows titled bash go to two windows",
         {titled("bash"), titled("bash")},
         {"bash", "bash"},
         {0, 1}},
        {"a leftover never takes a window placed by its title",
         {titled("Gone"), titled("doc")},
         {"doc", "other"},
         {1, 0}},
        {"the only window is placed by title; the leftover finds none",
         {titled("doc"), titled("Gone")},
         {"doc"},
         {0, std::nullopt}},
        {"untitled and empty titles fill in order",
         {titled(nullptr), titled(""), titled("b")},
         {"a", "b", "c"},
         {0, 2, 1}},
        {"an unreadable title matches nothing", {titled("x")}, {std::nullopt}, {0}},
        {"more windows than placements", {titled(nullptr)}, {"a", "b"}, {0}},
        {"no windows", {titled("a")}, {}, {std::nullopt}},
        {"titles compare exactly", {titled("Doc"), titled("doc")}, {"doc", "Doc"}, {1, 0}},
    };
    // For example, "Gone" and "doc" over windows "doc" and "other": doc claims window 0 by title,
    // so Gone gets window 1.
    for (const auto& c : cases)
        EXPECT_EQ(matchPlacements(c.placements, c.windows), c.expected) << c.name;
}

} // namespace
