/*
 * Tests value types: WindowInfo equality and hashing by window number alone, WindowLayout titles,
 * parsing, opposites and hashing, and ScreenGeometry's vertical flip and half-open screen lookup.
 */
#include "windows/ScreenGeometry.h"
#include "windows/WindowInfo.h"
#include "windows/WindowLayout.h"

#include <QSet>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace kelo;
using namespace kelo::windows;

TEST(WindowInfo, EqualAndHashedByWindowNumberAlone) {
    // Different ids, apps, titles, pids and bounds, but the same windowID 7. The records are
    // equal, so both set types collapse them to one.
    WindowInfo a{QUuid::createUuid(), 7, "Editor", "notes", 10, {}, Rect{0, 0, 200, 100}};
    WindowInfo b{QUuid::createUuid(), 7, "Other", "title", 11, {}, Rect{5, 5, 300, 300}};
    WindowInfo c = a;
    c.windowID = 8;
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, c);
    EXPECT_EQ((QSet<WindowInfo>{a, b}).size(), 1);
    EXPECT_EQ((std::unordered_set<WindowInfo>{a, b, c}).size(), 2u);
}

TEST(WindowLayout, TitlesInDeclarationOrderRoundTrip) {
    const QStringList titles = {"Left Half", "Right Half", "Top Half",    "Bottom Half",
                                "Top Left",  "Top Right",  "Bottom Left", "Bottom Right",
                                "Maximize",  "Center"};
    ASSERT_EQ(allCases().size(), 10u);
    // Enum values run 0 to 9 in declaration order, and title and fromTitle invert each other.
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(static_cast<int>(allCases()[i]), i);
        EXPECT_EQ(title(allCases()[i]), titles[i]);
        EXPECT_EQ(fromTitle(titles[i]), allCases()[i]);
    }
}

TEST(WindowLayout, ParsingIsExact) {
    EXPECT_EQ(fromTitle("Top Right"), WindowLayout::topRight);
    // Parsing is exact: case, inner spacing, padding and spelling all matter.
    for (const char* bad : {"top right", "TopRight", "Top Right ", " Top Right", "", "Centre"})
        EXPECT_EQ(fromTitle(bad), std::nullopt) << bad;
}

TEST(WindowLayout, Opposites) {
    struct Case {
        WindowLayout layout;
        std::optional<WindowLayout> opposite;
    } cases[] = {
        {WindowLayout::leftHalf, WindowLayout::rightHalf},
        {WindowLayout::rightHalf, WindowLayout::leftHalf},
        {WindowLayout::topHalf, WindowLayout::bottomHalf},
        {WindowLayout::bottomHalf, WindowLayout::topHalf},
        {WindowLayout::topLeft, WindowLayout::bottomRight},
        {WindowLayout::topRight, WindowLayout::bottomLeft},
        {WindowLayout::bottomLeft, WindowLayout::topRight},
        {WindowLayout::bottomRight, WindowLayout::topLeft},
        {WindowLayout::maximize, std::nullopt},
        {WindowLayout::center, std::nullopt},
    };
    // Halves and corners pair up symmetrically. Maximize and center have no opposite.
    for (const auto& c : cases) {
        EXPECT_EQ(opposite(c.layout), c.opposite) << title(c.layout).toStdString();
        if (c.opposite) {
            EXPECT_EQ(opposite(*c.opposite), c.layout);
        }
    }
}

TEST(WindowLayout, HashFollowsTheCase) {
    QSet<WindowLayout> all(allCases().begin(), allCases().end());
    EXPECT_EQ(all.size(), 10);
    EXPECT_EQ(qHash(WindowLayout::center), qHash(WindowLayout::center));
}

TEST(ScreenGeometry, ConversionTable) {
    struct Case {
        Rect in;
        double h;
        Rect out;
    } cases[] = {
        {{0, 0, 1440, 900}, 900, {0, 0, 1440, 900}},
        {{100, 50, 800, 600}, 1000, {100, 350, 800, 600}},
        {{0, -200, 100, 100}, 900, {0, 1000, 100, 100}}, // a screen above the primary
        {{10, 20, 30, 40}, 0, {10, -60, 30, 40}},
    };
    // convert sets y to h - y - height, for example 1000 - 50 - 600 = 350, and applying it twice
    // restores the input.
    for (const auto& c : cases) {
        EXPECT_EQ(ScreenGeometry::convert(c.in, c.h), c.out);
        EXPECT_EQ(ScreenGeometry::convert(c.out, c.h), c.in);
    }
    // A point has no height, so y becomes 900 - 100 = 800.
    EXPECT_EQ(ScreenGeometry::convert(Point{5, 100}, 900), (Point{5, 800}));
}

TEST(ScreenGeometry, ScreenContainingIsHalfOpen) {
    std::vector<platform::ScreenInfo> screens = {
        {"a", {0, 0, 1000, 800}, {0, 0, 1000, 800}, 1},
        {"b", {1000, 0, 500, 800}, {1000, 0, 500, 800}, 1},
    };
    // Left and bottom edges belong to a screen, right and top edges do not. So x 1000 falls on b,
    // and y 800 and x 1500 fall on no screen.
    EXPECT_EQ(ScreenGeometry::screenContaining({0, 0}, screens)->name, "a");
    EXPECT_EQ(ScreenGeometry::screenContaining({1000, 10}, screens)->name, "b");
    EXPECT_FALSE(ScreenGeometry::screenContaining({500, 800}, screens)); // top edge
    EXPECT_FALSE(ScreenGeometry::screenContaining({1500, 10}, screens)); // right edge
}
