/*
 * Unit tests for the pure helpers that turn X11 property data into values, run without an X
 * server. They cover the parsing of _NET_WM_ICON image lists and the choice of one image by size,
 * and the decoding of text and WM_CLASS bytes. They also check frame extents, reading the window
 * gravity from normal hints, and the two-way geometry between a client rectangle, its visible
 * outer frame and the move-resize request that places that frame. Most tests are tables of cases,
 * each with a label that appears in failure messages.
 */
#include "platform/x11/X11Properties.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelo;
using namespace kelo::platform::x11;

namespace {
// One _NET_WM_ICON image: width, height, then w*h copies of one pixel, with the count multiplied
// in size_t. For example, icon(2, 2, 1) gives {2, 2, 1, 1, 1, 1}.
std::vector<std::uint32_t> icon(std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
    std::vector<std::uint32_t> v{w, h};
    v.insert(v.end(), std::size_t(w) * h, argb);
    return v;
}
std::vector<std::uint32_t> concat(std::vector<std::uint32_t> a,
                                  const std::vector<std::uint32_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
} // namespace

TEST(IconProperty, EntriesStopAtTheFirstImageThatOverrunsTheData) {
    struct Case {
        const char* what;
        std::vector<std::uint32_t> data;
        std::size_t expected;
    };
    // Here two is 6 + 11 = 17 words, and shortSecond's second image claims 9 pixels but carries 8.
    auto two = concat(icon(2, 2, 1), icon(3, 3, 2));
    auto shortSecond = two;
    shortSecond.pop_back();
    // Both 0x10000 sides multiply to 2^32, which wraps to 0 in 32 bits, so only a check done
    // without that wrap rejects the case. In the 2048 case every pixel is present, so the side
    // length alone causes the refusal.
    std::vector<Case> cases = {
        {"empty", {}, 0},
        {"only a width", {16}, 0},
        {"header without pixels", {16, 16}, 0},
        {"two well-formed", two, 2},
        {"second image one pixel short", shortSecond, 1},
        {"size whose product overflows 32 bits", {0x10000, 0x10000, 0, 0}, 0},
        {"huge width claimed", concat(icon(1, 1, 5), {0xFFFFFFFF, 1, 7}), 1},
        {"zero height", {4, 0, 1, 2}, 0},
        {"side above the limit", concat({2048, 1}, std::vector<std::uint32_t>(2048, 0)), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(iconEntries(c.data.data(), c.data.size()).size(), c.expected) << c.what;
}

// The sizes are 16, 32 and 64. For 30 the distances are 14, 2 and 34, so 32 wins. For 48, both 32
// and 64 are 16 away.
TEST(IconProperty, PicksTheSizeNearestThePreferredOneAndKeepsArgb) {
    auto data = concat(concat(icon(16, 16, 0x80FF0000), icon(32, 32, 0xFF00FF00)),
                       icon(64, 64, 0xFF0000FF));
    QImage a = pickIcon(data, 30);
    ASSERT_EQ(a.width(), 32);
    EXPECT_EQ(a.pixel(5, 5), 0xFF00FF00u);
    EXPECT_EQ(pickIcon(data, 16).pixel(0, 0), 0x80FF0000u); // alpha survives
    EXPECT_EQ(pickIcon(data, 48).width(), 64);              // a tie goes to the larger
    EXPECT_EQ(pickIcon(data, 1000).width(), 64);
    // The header claims 9 pixels but only one follows, so no entry survives and the result is a
    // null image.
    EXPECT_TRUE(pickIcon({3, 3, 1}, 32).isNull());
}

// With the flag false, each byte is one character, so 0xE9 reads as é.
TEST(TextProperty, DecodesUntrustedBytesSafely) {
    EXPECT_EQ(decodeText(QByteArray("Caf\xc3\xa9"), true), QString::fromUtf8("Café"));
    EXPECT_EQ(decodeText(QByteArray("Caf\xe9"), false), QString::fromUtf8("Café"));
    // The literal is split because "\xfe" followed by "cd" would otherwise parse as a single hex
    // escape.
    QString broken = decodeText(QByteArray("ab\xff\xfe"
                                           "cd"),
                                true);
    EXPECT_TRUE(broken.startsWith("ab"));
    EXPECT_TRUE(broken.endsWith("cd"));
    EXPECT_TRUE(broken.contains(QChar::ReplacementCharacter));
    // The explicit length keeps both trailing NULs in the data, and decoding drops them.
    EXPECT_EQ(decodeText(QByteArray("title\0\0", 7), true), "title");
    EXPECT_EQ(decodeText(QByteArray(100000, 'x'), true).size(), maxTitleLength);
    // A cut never leaves half a surrogate pair behind.
    QByteArray emoji;
    // Each four-byte sequence is one character outside the BMP, which is a surrogate pair in
    // QString, so a cut by length can fall between the two halves.
    for (int i = 0; i < 600; ++i)
        emoji += "\xf0\x9f\x98\x80";
    QString cut = decodeText(emoji, true);
    EXPECT_LE(cut.size(), maxTitleLength);
    EXPECT_FALSE(cut.back().isHighSurrogate());
}

TEST(TextProperty, WmClassHasInstanceThenClass) {
    // The length of 18 keeps both NUL separators. The part before the first separator is the
    // instance and the part after it is the class.
    auto c = parseWmClass(QByteArray("navigator\0Firefox\0", 18));
    EXPECT_EQ(c.instance, "navigator");
    EXPECT_EQ(c.className, "Firefox");
    EXPECT_EQ(parseWmClass(QByteArray("lonely")).className, "");
}

// The values are left, right, top and bottom. Three values, or one impossibly large value, give
// all-zero extents rather than a partial result.
TEST(Extents, BogusValuesReadAsZero) {
    EXPECT_EQ(parseExtents({1, 1, 20, 5}), (FrameExtents{1, 1, 20, 5}));
    EXPECT_EQ(parseExtents({1, 1, 20}), FrameExtents{});
    EXPECT_EQ(parseExtents({1, 0xFFFFFFFF, 20, 5}), FrameExtents{});
}

// Openbox case: the client at 101,120 minus left 1 and top 20 gives 100,100, and its size plus 1+1
// and 20+5 gives 402x325. In the shadow case the GTK insets go inward: 90+10, 92+8, 420-20,
// 320-20. In the "both" case: 101-1+4=104, 120-20+4=104, 402-8=394, 325-8=317.
TEST(Extents, OuterFrameAndMoveResizeAreInverse) {
    struct Case {
        const char* what;
        FrameExtents wm, gtk;
        Rect client;   // in root coordinates
        Rect outer;    // what the user sees
        MoveResize mr; // what the window manager is asked for to land `outer`
    };
    std::vector<Case> cases = {
        {"no decorations", {}, {}, {10, 20, 400, 300}, {10, 20, 400, 300}, {10, 20, 400, 300}},
        {"openbox frame",
         {1, 1, 20, 5},
         {},
         {101, 120, 400, 300},
         {100, 100, 402, 325},
         {100, 100, 400, 300}},
        {"client-side shadows",
         {},
         {10, 10, 8, 12},
         {90, 92, 420, 320},
         {100, 100, 400, 300},
         {90, 92, 420, 320}},
        {"both",
         {1, 1, 20, 5},
         {4, 4, 4, 4},
         {101, 120, 400, 300},
         {104, 104, 394, 317},
         {100, 100, 400, 300}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(outerFrame(c.client, c.wm, c.gtk), c.outer) << c.what;
        auto mr = moveResizeFor(c.outer, c.wm, c.gtk);
        ASSERT_TRUE(mr) << c.what;
        EXPECT_EQ(*mr, c.mr) << c.what;
    }
}

// A Static-gravity client (every Qt window) is placed by its own corner, inside
// the window manager's frame; any other gravity by the frame's corner.
TEST(Extents, MoveResizeFollowsTheClientsGravity) {
    const FrameExtents openbox{1, 1, 20, 5};
    // Static gravity asks for the client's own corner: 100+1, 100+20, with the size less the
    // decorations.
    auto m = moveResizeFor({100, 100, 402, 325}, openbox, {}, gravityStatic);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (MoveResize{101, 120, 400, 300, gravityStatic}));
    // The GTK shadow comes off first and the frame is added back: 104-4+1=101 and 104-4+20=120.
    m = moveResizeFor({104, 104, 394, 317}, openbox, {4, 4, 4, 4}, gravityStatic);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m, (MoveResize{101, 120, 400, 300, gravityStatic}));
    // Any other gravity asks for the frame's corner, and the request always carries
    // gravityNorthWest.
    for (std::uint32_t other : {1u, 3u, 5u, 9u}) {
        m = moveResizeFor({100, 100, 402, 325}, openbox, {}, other);
        ASSERT_TRUE(m);
        EXPECT_EQ(*m, (MoveResize{100, 100, 400, 300, gravityNorthWest})) << other;
    }
}

TEST(NormalHints, WinGravityOnlyWhenFlaggedAndValid) {
    // Builds a WM_NORMAL_HINTS array with the flags in word 0 and win_gravity in word 17. With n
    // at 17 or less, that word is absent.
    auto hints = [](std::uint32_t flags, std::uint32_t gravity, std::size_t n = 18) {
        std::vector<std::uint32_t> v(n, 0);
        v[0] = flags;
        if (n > 17)
            v[17] = gravity;
        return v;
    };
    constexpr std::uint32_t pWinGravity = 1u << 9;
    struct Case {
        const char* what;
        std::vector<std::uint32_t> hints;
        std::uint32_t gravity;
    } cases[] = {
        {"Static", hints(pWinGravity, 10), gravityStatic},
        {"South-east", hints(pWinGravity | 1, 9), 9},
        {"not flagged", hints(1 << 8, 10), gravityNorthWest},
        {"an old 15-value hint", hints(pWinGravity, 10, 15), gravityNorthWest},
        {"none", {}, gravityNorthWest},
        {"unmap is no gravity for a placed window", hints(pWinGravity, 0), gravityNorthWest},
        {"out of range", hints(pWinGravity, 4000), gravityNorthWest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseWinGravity(c.hints), c.gravity) << c.what;
}

TEST(Extents, MoveResizeRoundsEdgesOnceAndRefusesNonsense) {
    // Edges 10.5 and 110.6 round to 11 and 111: the size is 100, not round(100.1).
    auto m = moveResizeFor({10.5, 0.4, 100.1, 50.2}, {}, {});
    ASSERT_TRUE(m);
    // Vertically, 0.4 rounds to 0 and the bottom edge 50.6 rounds to 51, so the height is 51.
    EXPECT_EQ(*m, (MoveResize{11, 0, 100, 51}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Non-finite values and a finite but huge width all yield no request.
    EXPECT_FALSE(moveResizeFor({nan, 0, 100, 100}, {}, {}));
    EXPECT_FALSE(moveResizeFor({0, 0, inf, 100}, {}, {}));
    EXPECT_FALSE(moveResizeFor({0, 0, 1e9, 100}, {}, {}));
    // Smaller than the decorations: nothing left for the client.
    EXPECT_FALSE(moveResizeFor({0, 0, 2, 10}, {1, 1, 20, 5}, {}));
}
