/*
 * Keeps a bitset of down keycodes and a role for each keycode, and rebuilds the four modifier
 * flags from both after every change, reporting whether they differ from the last result.
 */
#include "platform/x11/ModifierTracker.h"

namespace kelo::platform {

ModifierTracker::Change ModifierTracker::press(std::uint32_t keycode) {
    Change c;
    // Keycodes of 256 and up fall outside both tables: they return an all-false Change and leave
    // the state alone.
    if (keycode >= 256)
        return c;
    c.modifierKey = m_roles[keycode] != ModifierRole::None;
    // Tested before the set, so a second press of a held key reports a repeat and leaves the down
    // set unchanged.
    c.repeat = m_down.test(keycode);
    m_down.set(keycode);
    c.modifiersChanged = recompute();
    return c;
}

ModifierTracker::Change ModifierTracker::release(std::uint32_t keycode) {
    Change c;
    if (keycode >= 256)
        return c;
    c.modifierKey = m_roles[keycode] != ModifierRole::None;
    c.wasDown = m_down.test(keycode);
    m_down.reset(keycode);
    c.modifiersChanged = recompute();
    return c;
}

bool ModifierTracker::setRoles(const std::array<ModifierRole, 256>& roles) {
    m_roles = roles;
    return recompute();
}

bool ModifierTracker::setDownKeys(const std::bitset<256>& down) {
    m_down = down;
    return recompute();
}

// Resets the flags directly instead of through recompute, and the roles stay.
void ModifierTracker::clear() {
    m_down.reset();
    m_modifiers = {};
}

ModifierRole ModifierTracker::role(std::uint32_t keycode) const {
    return keycode < 256 ? m_roles[keycode] : ModifierRole::None;
}

bool ModifierTracker::recompute() {
    Modifiers m;
    // A full scan rather than a toggle: with two Command-role keys down, releasing one leaves
    // command set, because the other is still found.
    for (std::size_t k = 0; k < 256; ++k) {
        if (!m_down.test(k))
            continue;
        switch (m_roles[k]) {
        case ModifierRole::Command:
            m.command = true;
            break;
        case ModifierRole::Option:
            m.option = true;
            break;
        case ModifierRole::Control:
            m.control = true;
            break;
        case ModifierRole::Shift:
            m.shift = true;
            break;
        case ModifierRole::None:
        case ModifierRole::Other:
            break;
        }
    }
    if (m == m_modifiers)
        return false;
    m_modifiers = m;
    return true;
}

} // namespace kelo::platform
