#pragma once

#include "platform/InputMonitor.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace kelo::platform {

// What a key does as a modifier, from the keyboard's modifier map. `Other` is a
// modifier key Kelo does not track (Caps Lock, Num Lock, AltGr): it is still no
// ordinary key.
enum class ModifierRole : std::uint8_t { None, Command, Option, Control, Shift, Other };

// Follows which keys are down, from raw presses and releases, and derives the four
// modifiers from them. Idempotent: a second press of a held key is a repeat, a release
// of a key that is not down changes nothing (xdotool sends such releases).
class ModifierTracker {
public:
    struct Change {
        bool repeat = false;           // a press of a key that was already down
        bool wasDown = false;          // a release of a key that was down
        bool modifierKey = false;      // the key has a modifier role
        bool modifiersChanged = false; // modifiers() differs from before
    };

    Change press(std::uint32_t keycode);
    Change release(std::uint32_t keycode);

    // New roles (a new keymap); answers whether modifiers() changed.
    bool setRoles(const std::array<ModifierRole, 256>& roles);
    // The keys down right now (when listening starts); answers whether modifiers() changed.
    bool setDownKeys(const std::bitset<256>& down);
    void clear();

    ModifierRole role(std::uint32_t keycode) const;
    bool isDown(std::uint32_t keycode) const { return keycode < 256 && m_down.test(keycode); }
    Modifiers modifiers() const { return m_modifiers; }

private:
    bool recompute();

    std::array<ModifierRole, 256> m_roles{};
    std::bitset<256> m_down;
    Modifiers m_modifiers;
};

} // namespace kelo::platform
