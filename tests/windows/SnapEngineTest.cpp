/*
 * Table-driven checks of SnapEngine's geometry functions, each comparing literal rects and points
 * against hand-worked results. The functions covered find the edge nearest a point, place a probe
 * point just outside a rect, pick the probe edge among neighbours and screen edges, grow a free
 * rect around an anchor, and turn a rect change into edge movements and the resizes of windows
 * touching those edges.
 */
#include "windows/SnapEngine.h"

#include <gtest/gtest.h>

using namespace kelo;
using namespace kelo::windows;
using namespace kelo::windows::SnapEngine;

// The rect spans 100 to 300 on both axes, and distance ties go left, right, top, bottom in that
// order, as the centre and corner cases show.
TEST(SnapEngine, NearestEdge) {
    const Rect r{100, 100, 200, 200};
    struct Case {
        Point p;
        Edge edge;
    } cases[] = {
        {{50, 50}, Edge::left},    // above and to the left: horizontal test first
        {{400, 400}, Edge::right}, // below and to the right
        {{150, 50}, Edge::top},
        {{150, 350}, Edge::bottom},
        {{100, 150}, Edge::left}, // on the left border
        {{200, 200}, Edge::left}, // centre of a square: all equal, left first
        {{290, 200}, Edge::right},
        {{200, 105}, Edge::top},
        {{200, 299}, Edge::bottom},
        {{300, 100}, Edge::right}, // corner: right and top tie at 0, right first
    };
    for (const auto& c : cases)
        EXPECT_EQ(nearestEdge(r, c.p), c.edge) << c.p.x << "," << c.p.y;
}

// The probe sits 4 pt beyond the edge at the edge's midpoint, and only the coordinate across the
// edge is kept 1 pt inside bounds: for the right edge of {1300, 138}, 1438 + 4 = 1442 is clamped
// to 1439.
TEST(SnapEngine, ProbePoint) {
    const Rect bounds{0, 25, 1440, 875};
    struct Case {
        Edge edge;
        Rect rect;
        Point p;
    } cases[] = {
        {Edge::left, {500, 100, 200, 100}, {496, 150}},
        {Edge::left, {2, 100, 200, 100}, {1, 150}},   // kept 1 pt inside
        {Edge::left, {2, 2000, 200, 100}, {1, 2050}}, // y is not clamped
        {Edge::right, {1300, 100, 138, 100}, {1439, 150}},
        {Edge::right, {100, 100, 200, 100}, {304, 150}},
        {Edge::top, {100, 27, 200, 100}, {200, 26}},
        {Edge::top, {100, 500, 200, 100}, {200, 496}},
        {Edge::bottom, {100, 800, 200, 99}, {200, 899}},
        {Edge::bottom, {100, 100, 200, 100}, {200, 204}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(probePoint(c.edge, c.rect, bounds), c.p);
}

// Windows snapped with the default gap 8 on a 1920 x 1080 visible frame, so the
// reach is 8 + 3.
TEST(SnapEngine, ProbeBesideCountsTheGapsAsTheWindowsEdge) {
    // With reach 11, a window up to 11 pt past an edge counts as touching it. topLeft's bottom is
    // 8 + 528 = 536, so with bottomRight 8 pt below, the probe lands at 536 + 8 + 4 = 548. With a
    // 24 pt gap it stays at 540.
    const Rect screen{0, 0, 1920, 1080};
    const Rect topLeft{8, 8, 948, 528}, topRight{964, 8, 948, 528};
    const Rect bottomRight{964, 544, 948, 528};
    const Rect leftHalf{8, 8, 948, 1064}, rightHalf{964, 8, 948, 1064};
    const Rect topHalf{8, 8, 1904, 528};
    struct Case {
        const char* what;
        Rect rect;
        Point cursor;
        std::vector<Rect> others;
        Probe probe;
    } cases[] = {
        {"below, past the gap to the diagonal quarter",
         topLeft,
         {482, 800},
         {bottomRight},
         {Edge::bottom, {482, 548}}},
        {"above, past the gap to the diagonal quarter",
         bottomRight,
         {1438, 300},
         {topLeft},
         {Edge::top, {1438, 532}}},
        {"a gap wider than the reach is room",
         topLeft,
         {482, 800},
         {{964, 560, 948, 512}},
         {Edge::bottom, {482, 540}}},
        {"in the edge gap above: the nearest side with room",
         topLeft,
         {500, 3},
         {},
         {Edge::right, {960, 272}}},
        {"over a window at the top edge", topHalf, {900, 20}, {}, {Edge::bottom, {960, 540}}},
        {"a neighbour across the gap: the side with room",
         topLeft,
         {900, 300},
         {topRight},
         {Edge::bottom, {482, 540}}},
        {"no side with room keeps the nearest",
         leftHalf,
         {1000, 540},
         {rightHalf},
         {Edge::right, {960, 540}}},
        {"a neighbour beside the probe line only",
         leftHalf,
         {1200, 800},
         {{964, 8, 948, 300}},
         {Edge::right, {968, 540}}},
        {"nothing near: 4 pt beyond",
         {500, 300, 400, 200},
         {1000, 400},
         {},
         {Edge::right, {904, 400}}},
    };
    // When the edge nearest the cursor has no room, because of the screen edge or a neighbour
    // straight across the probe, another side is taken. If no side has room, the nearest edge
    // keeps a plain 4 pt offset.
    for (const auto& c : cases)
        EXPECT_EQ(probeBeside(c.rect, c.cursor, c.others, screen, 11), c.probe) << c.what;
}

// Obstacles shrink the rect even when they do not overlap the anchor in x: the one starting at y
// 600 cuts the height to 600 - 25 = 575. An obstacle containing the anchor is ignored, and
// obstacles meeting at the anchor give a zero-size rect there.
TEST(SnapEngine, AvailableRect) {
    const Rect screen{0, 25, 1440, 875};
    struct Case {
        const char* what;
        Point anchor;
        std::vector<Rect> obstacles;
        Rect screen;
        Rect result;
    } cases[] = {
        {"no obstacles", {700, 400}, {}, screen, screen},
        {"left half taken", {724, 400}, {{0, 25, 720, 875}}, screen, {720, 25, 720, 875}},
        {"and one below",
         {724, 400},
         {{0, 25, 720, 875}, {900, 500, 400, 300}},
         screen,
         {720, 25, 720, 475}},
        {"zero-width screen", {5, 5}, {{0, 0, 10, 10}}, {0, 25, 0, 875}, {0, 25, 0, 875}},
        {"anchor clamped", {-50, 10}, {}, screen, screen},
        {"touching both sides",
         {500, 400},
         {{0, 25, 500, 875}, {500, 25, 500, 875}},
         screen,
         {500, 400, 0, 0}},
        {"outside or touching the screen only",
         {500, 400},
         {{-300, 25, 300, 875}, {0, 900, 1440, 50}, {2000, 0, 100, 100}},
         screen,
         screen},
        {"top meets bottom at y",
         {500, 400},
         {{0, 25, 1440, 375}, {0, 400, 1440, 100}},
         screen,
         {0, 400, 1440, 0}},
        {"containing obstacle bounds nothing", {500, 400}, {{400, 300, 200, 200}}, screen, screen},
        {"obstacle beside but not at y",
         {500, 400},
         {{0, 600, 300, 100}},
         screen,
         {0, 25, 1440, 575}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(availableRect(c.anchor, c.obstacles, c.screen), c.result) << c.what;
}

TEST(SnapEngine, EdgeMovements) {
    using M = std::vector<EdgeMovement>;
    const Rect from{100, 100, 400, 300};
    EXPECT_EQ(edgeMovements(from, {110, 100, 400, 300}, 1.5),
              (M{{Edge::left, 100, 110}, {Edge::right, 500, 510}}));
    // A move must exceed the threshold to count. Here the left edge goes from 100 to exactly 101.5
    // and the right edge stays at 500, so nothing is reported.
    EXPECT_EQ(edgeMovements(from, {101.5, 100, 398.5, 300}, 1.5), M{}); // exactly threshold
    EXPECT_EQ(edgeMovements(from, {100, 90, 400, 320}, 1.5),
              (M{{Edge::top, 100, 90}, {Edge::bottom, 400, 410}}));
    EXPECT_EQ(edgeMovements(from, {98, 98, 404, 304}, 1.5).size(), 4u);
    EXPECT_EQ(edgeMovements(from, from, 0), M{});
}

TEST(SnapEngine, NeighborResizes) {
    using R = std::vector<NeighborResize>;
    const Rect dragged{500, 100, 400, 300}; // after its left edge moved 500 -> 600
    // Snapshots are matched to the dragged rect's x = 500 side within the tolerance of 3. Snapshot
    // 2 only touches the y span of 100 to 400 at its end, so it is skipped.
    const std::vector<WindowSnapshot> snaps = {
        {1, {100, 100, 400, 300}},   // right side touches x = 500
        {2, {100, 400, 403, 300}},   // y span only touches the dragged one: skipped
        {3, {100, 150, 397, 100}},   // exactly 3 pt away: taken
        {4, {100, 150, 396.9, 100}}, // 3.1 pt away: skipped
    };
    // The neighbour's far side stays and its near side follows the edge: snapshot 1 spans 100 to
    // 500, so the edge moving to 600 gives width 500. The next case would give width 100 and is
    // raised to the 120 floor.
    EXPECT_EQ(neighborResizes({{Edge::left, 500, 600}}, snaps, dragged, 3.0),
              (R{{1, {100, 100, 500, 300}}, {3, {100, 150, 500, 100}}}));
    // The 120 pt floor: new position 100 pt right of the neighbour's minX.
    EXPECT_EQ(neighborResizes({{Edge::left, 500, 200}}, {{1, {100, 100, 400, 300}}}, dragged, 3),
              (R{{1, {100, 100, 120, 300}}}));
    // Right edge: the neighbour's far (right) side stays.
    EXPECT_EQ(neighborResizes({{Edge::right, 900, 850}}, {{5, {900, 150, 300, 100}}}, dragged, 3),
              (R{{5, {850, 150, 350, 100}}}));
    // Pulling the right edge to 1150 would leave the neighbour 1200 - 1150 = 50 wide, so it is
    // floored to 120 and placed at 1200 - 120 = 1080.
    EXPECT_EQ(neighborResizes({{Edge::right, 900, 1150}}, {{5, {900, 150, 300, 100}}}, dragged, 3),
              (R{{5, {1080, 150, 120, 100}}}));
    // Top and bottom.
    EXPECT_EQ(neighborResizes({{Edge::top, 100, 50}}, {{6, {600, 0, 200, 100}}}, dragged, 3),
              (R{{6, {600, 0, 200, 120}}}));
    EXPECT_EQ(neighborResizes({{Edge::bottom, 400, 450}}, {{7, {600, 400, 200, 300}}}, dragged, 3),
              (R{{7, {600, 450, 200, 250}}}));
    // Two movements match one window: the later alone survives, from the snapshot.
    auto both = neighborResizes({{Edge::left, 500, 520}, {Edge::top, 100, 60}},
                                {{8, {300, 0, 200, 100}}}, {480, 60, 420, 340}, 3);
    // Snapshot 8 touches both the left and top edges. The top movement to 60 would make it 60
    // tall, so it is floored to 120, and its width stays 200 instead of taking the left movement's
    // change.
    EXPECT_EQ(both, (R{{8, {300, 0, 200, 120}}}));
    // With the edge gap, neighbours that far away touch and keep their distance.
    const std::vector<WindowSnapshot> gapped = {
        {1, {100, 100, 392, 300}},   // 8 pt left of x = 500
        {2, {100, 150, 389, 100}},   // 11 pt: gap + tolerance, taken
        {3, {100, 200, 388.9, 100}}, // 11.1 pt: skipped
        {4, {100, 250, 401, 100}},   // overlaps by 1 pt: within the tolerance, closes up
    };
    // With gap 8 the reach becomes 8 + 3 = 11, and neighbours keep their distance: snapshot 2, 11
    // pt away, ends at 600 - 11 = 589, giving width 489. Snapshot 4, overlapping by 1 pt, closes
    // up to 600.
    EXPECT_EQ(neighborResizes({{Edge::left, 500, 600}}, gapped, dragged, 3, 8),
              (R{{1, {100, 100, 492, 300}}, {2, {100, 150, 489, 100}}, {4, {100, 250, 500, 100}}}));
    // Without the gap, only snapshot 4, overlapping by 1 pt, is within 3 pt, so one resize
    // remains.
    EXPECT_EQ(neighborResizes({{Edge::left, 500, 600}}, gapped, dragged, 3).size(), 1u);
    EXPECT_EQ(
        neighborResizes({{Edge::right, 900, 850}}, {{5, {908, 150, 300, 100}}}, dragged, 3, 8),
        (R{{5, {858, 150, 350, 100}}}));
    // The neighbour's bottom sits 8 pt above the top edge at 100, so the edge moving to 200 puts
    // it at 192, giving height 192.
    EXPECT_EQ(neighborResizes({{Edge::top, 100, 200}}, {{6, {600, 0, 200, 92}}}, dragged, 3, 8),
              (R{{6, {600, 0, 200, 192}}}));
    EXPECT_EQ(
        neighborResizes({{Edge::bottom, 400, 450}}, {{7, {600, 408, 200, 300}}}, dragged, 3, 8),
        (R{{7, {600, 458, 200, 250}}}));
    // Having either no movements or no snapshots yields no resizes.
    EXPECT_TRUE(neighborResizes({}, snaps, dragged, 3).empty());
    EXPECT_TRUE(neighborResizes({{Edge::left, 500, 600}}, {}, dragged, 3).empty());
}
