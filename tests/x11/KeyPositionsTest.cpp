/*
 * Checks the two-way mapping between integer position codes and XKB key names. Each listed pair
 * must map both ways, and the library's own table must hold 68 distinct codes and 68 distinct
 * names. Names or codes outside the table must map to -1 or to an empty name.
 */
#include "platform/x11/KeyPositions.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kelo::platform {
namespace {

// One expected pair, checked in both directions by the first test.
struct Case {
    std::int64_t code;
    const char* name;
};

// Every position code with the physical key it stands for on an ANSI keyboard.
constexpr Case kCases[] = {
    {0, "AC01"},   {1, "AC02"},   {2, "AC03"},   {3, "AC04"},   {4, "AC06"},   {5, "AC05"},
    {6, "AB01"},   {7, "AB02"},   {8, "AB03"},   {9, "AB04"},   {11, "AB05"},  {12, "AD01"},
    {13, "AD02"},  {14, "AD03"},  {15, "AD04"},  {16, "AD06"},  {17, "AD05"},  {31, "AD09"},
    {32, "AD07"},  {34, "AD08"},  {35, "AD10"},  {37, "AC09"},  {38, "AC07"},  {40, "AC08"},
    {45, "AB06"},  {46, "AB07"},  {18, "AE01"},  {19, "AE02"},  {20, "AE03"},  {21, "AE04"},
    {23, "AE05"},  {22, "AE06"},  {26, "AE07"},  {28, "AE08"},  {25, "AE09"},  {29, "AE10"},
    {24, "AE12"},  {27, "AE11"},  {30, "AD12"},  {33, "AD11"},  {39, "AC11"},  {41, "AC10"},
    {42, "BKSL"},  {43, "AB08"},  {44, "AB10"},  {47, "AB09"},  {50, "TLDE"},  {36, "RTRN"},
    {48, "TAB"},   {49, "SPCE"},  {51, "BKSP"},  {53, "ESC"},   {123, "LEFT"}, {124, "RGHT"},
    {125, "DOWN"}, {126, "UP"},   {122, "FK01"}, {120, "FK02"}, {99, "FK03"},  {118, "FK04"},
    {96, "FK05"},  {97, "FK06"},  {98, "FK07"},  {100, "FK08"}, {101, "FK09"}, {109, "FK10"},
    {103, "FK11"}, {111, "FK12"},
};

TEST(KeyPositions, EveryPositionRoundTripsThroughItsXkbName) {
    // Guards the list itself, since a dropped row would quietly shrink coverage while every
    // remaining check still passed.
    ASSERT_EQ(std::size(kCases), 68u);
    for (const Case& c : kCases) {
        // Tags each failure with the XKB name so the failing row can be found.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(xkbNameForKeyCode(c.code), c.name);
        EXPECT_EQ(keyCodeForXkbName(c.name), c.code);
    }
}

TEST(KeyPositions, TheTableHasSixtyEightDistinctCodesAndNames) {
    std::set<std::int64_t> codes;
    std::set<std::string> names;
    // Sets drop repeats, so each size reaches 68 only if the table has 68 entries with no shared
    // code and no shared name.
    for (const KeyPosition& p : keyPositions()) {
        codes.insert(p.code);
        names.insert(std::string(p.xkbName));
    }
    EXPECT_EQ(codes.size(), 68u);
    EXPECT_EQ(names.size(), 68u);
}

TEST(KeyPositions, UnknownKeysHaveNoPosition) {
    // Names match exactly: lower case, a cut-short name, the empty string and real names outside
    // the table all give -1.
    for (const char* name : {"KPEN", "LFSH", "CAPS", "FK13", "", "ac01", "AC0"})
        EXPECT_EQ(keyCodeForXkbName(name), -1) << name;
    // Gaps inside the code range (10, 52), -1 itself and values past the largest code all give an
    // empty name.
    for (std::int64_t code : {-1, 10, 52, 127, 1000})
        EXPECT_TRUE(xkbNameForKeyCode(code).empty()) << code;
}

} // namespace
} // namespace kelo::platform
