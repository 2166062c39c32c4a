/*
 * Tests ModifierTracker, which turns key presses and releases into four modifier flags using a
 * per-keycode role table. makeTracker builds the table for one keymap. Each test feeds events and
 * checks both the change record returned (modifierKey, repeat, wasDown, modifiersChanged) and
 * modifiers(). The cases cover duplicate and unmatched events, two keys sharing a role, keys
 * already down at start, a role table replaced while a key is held, and keycodes past the
 * 256-entry table.
 */
#include "platform/x11/ModifierTracker.h"

#include <gtest/gtest.h>

namespace kelo::platform {
namespace {

// Keycodes of the stock evdev keymap.
constexpr std::uint32_t kSuperL = 133, kAltL = 64, kCtrlL = 37, kCtrlR = 105, kShiftL = 50,
                        kCaps = 66, kA = 38;

// Unassigned entries stay value-initialised, which the tests treat as an ordinary key, as kA
// shows.
ModifierTracker makeTracker() {
    std::array<ModifierRole, 256> roles{};
    roles[kSuperL] = ModifierRole::Command;
    roles[kAltL] = ModifierRole::Option;
    roles[kCtrlL] = roles[kCtrlR] = ModifierRole::Control;
    roles[kShiftL] = ModifierRole::Shift;
    roles[kCaps] = ModifierRole::Other;
    ModifierTracker t;
    t.setRoles(roles);
    return t;
}

TEST(ModifierTracker, EachModifierKeySetsItsFlag) {
    struct Case {
        std::uint32_t key;
        // The flags run command, option, control, shift, as the Super, Alt, Control and Shift rows
        // show.
        Modifiers expected;
    } cases[] = {
        {kSuperL, {true, false, false, false}},
        {kAltL, {false, true, false, false}},
        {kCtrlL, {false, false, true, false}},
        {kShiftL, {false, false, false, true}},
        {kCaps, {}},
    };
    for (const Case& c : cases) {
        ModifierTracker t = makeTracker();
        auto change = t.press(c.key);
        EXPECT_TRUE(change.modifierKey) << c.key;
        EXPECT_EQ(t.modifiers(), c.expected) << c.key;
        // Caps Lock is a modifier key through its Other role yet sets no flag, so modifiersChanged
        // is expected only for rows with a non-empty expectation.
        EXPECT_EQ(change.modifiersChanged, !(c.expected == Modifiers{})) << c.key;
        t.release(c.key);
        EXPECT_EQ(t.modifiers(), Modifiers{}) << c.key;
    }
}

TEST(ModifierTracker, ExtraReleasesAndSecondPressesChangeNothing) {
    ModifierTracker t = makeTracker();
    EXPECT_FALSE(t.release(kCtrlL).modifiersChanged); // xdotool releases before pressing
    // wasDown tells a real release apart from one of a key that was never pressed.
    EXPECT_FALSE(t.release(kCtrlL).wasDown);
    EXPECT_TRUE(t.press(kCtrlL).modifiersChanged);
    auto again = t.press(kCtrlL);
    // A second press while the key is down is reported as a repeat and leaves the flags untouched.
    EXPECT_TRUE(again.repeat);
    EXPECT_FALSE(again.modifiersChanged);
    EXPECT_TRUE(t.release(kCtrlL).modifiersChanged);
    EXPECT_FALSE(t.release(kCtrlL).modifiersChanged);
    EXPECT_EQ(t.modifiers(), Modifiers{});
}

TEST(ModifierTracker, AModifierStaysWhileEitherOfItsKeysIsDown) {
    ModifierTracker t = makeTracker();
    t.press(kCtrlL);
    t.press(kCtrlR);
    // The control flag follows whether any key with that role is still down, not the last event
    // seen.
    EXPECT_FALSE(t.release(kCtrlL).modifiersChanged);
    EXPECT_TRUE(t.modifiers().control);
    EXPECT_TRUE(t.release(kCtrlR).modifiersChanged);
    EXPECT_FALSE(t.modifiers().control);
}

TEST(ModifierTracker, OrdinaryKeysRepeatWhenPressedWhileDown) {
    ModifierTracker t = makeTracker();
    auto first = t.press(kA);
    EXPECT_FALSE(first.modifierKey);
    EXPECT_FALSE(first.repeat);
    EXPECT_TRUE(t.press(kA).repeat);
    EXPECT_TRUE(t.release(kA).wasDown);
    // Only a press after a release starts fresh; every press while the key is held reports a
    // repeat.
    EXPECT_FALSE(t.press(kA).repeat);
}

TEST(ModifierTracker, KeysHeldAtStartAndNewRolesCount) {
    ModifierTracker t = makeTracker();
    std::bitset<256> down;
    down.set(kSuperL);
    // setDownKeys returns true here because seeding a held Super changes the flags.
    EXPECT_TRUE(t.setDownKeys(down));
    EXPECT_TRUE(t.modifiers().command);
    EXPECT_TRUE(t.release(kSuperL).modifiersChanged);

    // A keymap that no longer treats the key as Super drops the flag.
    t.press(kSuperL);
    std::array<ModifierRole, 256> none{};
    // Replacing the roles while Super is held clears command and returns true. The key stays down
    // but no longer counts as a modifier.
    EXPECT_TRUE(t.setRoles(none));
    EXPECT_EQ(t.modifiers(), Modifiers{});
    EXPECT_FALSE(t.press(kSuperL).modifierKey);
}

TEST(ModifierTracker, OutOfRangeKeycodesAreIgnored) {
    ModifierTracker t = makeTracker();
    // 300 lies past the 256-entry role table, so press reports nothing and release says the key
    // was not down.
    auto change = t.press(300);
    EXPECT_FALSE(change.modifierKey || change.repeat || change.modifiersChanged);
    EXPECT_FALSE(t.release(300).wasDown);
}

} // namespace
} // namespace kelo::platform
