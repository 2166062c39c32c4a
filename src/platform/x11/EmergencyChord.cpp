/*
 * Keeps a ModifierTracker of the grab's keys current and reports an Escape press made while keys
 * with the Command and Option roles are down.
 */
#include "platform/x11/EmergencyChord.h"

namespace kelo::platform {

void EmergencyChord::setKeymap(const std::array<ModifierRole, 256>& roles,
                               const std::bitset<256>& escapeKeys) {
    tracker_.setRoles(roles);
    escape_ = escapeKeys;
}

void EmergencyChord::setDownKeys(const std::bitset<256>& down) {
    tracker_.setDownKeys(down);
}

bool EmergencyChord::press(std::uint32_t keycode) {
    // Recorded before the Escape test, so every key, Escape or not, keeps the held set current.
    tracker_.press(keycode);
    if (keycode >= 256 || !escape_.test(keycode))
        return false;
    const Modifiers held = tracker_.modifiers();
    return held.command && held.option;
}

void EmergencyChord::release(std::uint32_t keycode) {
    tracker_.release(keycode);
}

} // namespace kelo::platform
