#include "platform/x11/EmergencyChord.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace kelo::platform {
namespace {

// Keycodes of the stock evdev keymap with the usual modifier mapping: Super on
// Mod4, Alt on Mod1, Num Lock on Mod2, AltGr (ISO_Level3_Shift) on Mod5.
constexpr std::uint32_t kEsc = 9, kSuperL = 133, kSuperR = 134, kAltL = 64, kAltR = 108,
                        kAltGr = 92, kShiftL = 50, kCtrlL = 37, kCaps = 66, kNumLock = 77, kA = 38;

EmergencyChord makeChord() {
    std::array<ModifierRole, 256> roles{};
    roles[kSuperL] = roles[kSuperR] = ModifierRole::Command;
    roles[kAltL] = roles[kAltR] = ModifierRole::Option;
    roles[kCtrlL] = ModifierRole::Control;
    roles[kShiftL] = ModifierRole::Shift;
    roles[kCaps] = roles[kNumLock] = roles[kAltGr] = ModifierRole::Other;
    std::bitset<256> escape;
    escape.set(kEsc);
    EmergencyChord chord;
    chord.setKeymap(roles, escape);
    return chord;
}

// Presses the keys in order; answers whether the last press completed the chord.
bool pressAll(EmergencyChord& chord, std::initializer_list<std::uint32_t> keys) {
    bool done = false;
    for (auto k : keys)
        done = chord.press(k);
    return done;
}

TEST(EmergencyChord, SuperAltEscapeWhateverElseIsHeld) {
    struct Case {
        const char* name;
        std::initializer_list<std::uint32_t> keys;
        bool unlocks;
    } cases[] = {
        {"super alt esc", {kSuperL, kAltL, kEsc}, true},
        {"alt super esc", {kAltL, kSuperL, kEsc}, true},
        {"right-hand keys", {kSuperR, kAltR, kEsc}, true},
        {"with shift", {kShiftL, kSuperL, kAltL, kEsc}, true},
        {"with control", {kCtrlL, kSuperL, kAltL, kEsc}, true},
        {"with caps lock", {kCaps, kSuperL, kAltL, kEsc}, true},
        {"with num lock", {kNumLock, kSuperL, kAltL, kEsc}, true},
        {"with altgr", {kAltGr, kSuperL, kAltL, kEsc}, true},
        {"repeated escape", {kSuperL, kAltL, kEsc, kEsc}, true},
        {"esc alone", {kEsc}, false},
        {"super esc", {kSuperL, kEsc}, false},
        {"alt esc", {kAltL, kEsc}, false},
        {"altgr is not alt", {kSuperL, kAltGr, kEsc}, false},
        {"super alt a", {kSuperL, kAltL, kA}, false},
        {"esc before the modifiers", {kEsc, kSuperL, kAltL}, false},
    };
    for (const Case& c : cases) {
        EmergencyChord chord = makeChord();
        EXPECT_EQ(pressAll(chord, c.keys), c.unlocks) << c.name;
    }
}

TEST(EmergencyChord, ReleasedModifiersNoLongerCountAndHeldOnesDo) {
    EmergencyChord chord = makeChord();
    EXPECT_FALSE(pressAll(chord, {kSuperL, kAltL}));
    chord.release(kAltL);
    EXPECT_FALSE(chord.press(kEsc));
    chord.release(kEsc);
    // xdotool sends releases of keys that are not down: they change nothing.
    chord.release(kShiftL);
    EXPECT_TRUE(pressAll(chord, {kAltR, kEsc}));

    // Keys already down when the grab began count.
    EmergencyChord held = makeChord();
    std::bitset<256> down;
    down.set(kSuperL).set(kAltL);
    held.setDownKeys(down);
    EXPECT_TRUE(held.press(kEsc));
}

TEST(EmergencyChord, AnotherKeymapMovesTheKeys) {
    // A keymap with Super and Alt swapped onto other keys, and Escape elsewhere.
    std::array<ModifierRole, 256> roles{};
    roles[kAltL] = ModifierRole::Command;
    roles[kSuperL] = ModifierRole::Option;
    std::bitset<256> escape;
    escape.set(kCaps);
    EmergencyChord chord;
    chord.setKeymap(roles, escape);
    EXPECT_FALSE(pressAll(chord, {kSuperL, kAltL, kEsc}));
    EXPECT_TRUE(chord.press(kCaps));
}

} // namespace
} // namespace kelo::platform
