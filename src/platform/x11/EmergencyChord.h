#pragma once

#include "platform/x11/ModifierTracker.h"

#include <array>
#include <bitset>
#include <cstdint>

namespace kelo::platform {

// Recognises Super+Alt+Escape among the keys a keyboard grab receives. Super and
// Alt are whichever keys the modifier mapping gives those roles; lock and level
// keys (Caps Lock, Num Lock, AltGr) count neither for nor against it, and Shift,
// Control and auto-repeat are not looked at, so Super+Alt+Shift+Escape and a
// repeated Escape unlock too.
class EmergencyChord {
public:
    static constexpr std::int64_t kEscapePosition = 53;

    // The keymap: each keycode's modifier role and which keycodes are Escape.
    void setKeymap(const std::array<ModifierRole, 256>& roles, const std::bitset<256>& escapeKeys);
    // Keys already down when the grab began.
    void setDownKeys(const std::bitset<256>& down);

    // A key press; true when it completes the chord.
    bool press(std::uint32_t keycode);
    void release(std::uint32_t keycode);

private:
    ModifierTracker tracker_;
    std::bitset<256> escape_;
};

} // namespace kelo::platform
