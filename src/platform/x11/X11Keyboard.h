#pragma once

#include "platform/x11/ModifierTracker.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

struct xcb_connection_t;
struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace kelo::platform {

// The core keyboard's XKB keymap and state, read through xkbcommon-x11: X keycodes to
// Kelo's key positions, the text a key types, and each key's modifier role. Reloaded
// whenever the server announces a new keyboard or keymap.
class X11Keyboard {
public:
    X11Keyboard();
    ~X11Keyboard();
    X11Keyboard(const X11Keyboard&) = delete;
    X11Keyboard& operator=(const X11Keyboard&) = delete;

    // Sets up XKB on the connection and selects its keymap events, and its state
    // events when `followState` (text() needs them): only changes of the active
    // group with `groupsOnly` (no event at each modifier press). False when the
    // server has no usable XKB.
    bool attach(xcb_connection_t* connection, bool followState = true, bool groupsOnly = false);
    // Reads the keymap, state and modifier map again. False when they cannot be read
    // (the previous ones stay).
    bool reload();

    // Handles an XKB event (response type == eventBase()); answers true when the keymap
    // was reloaded (roles may have changed).
    bool handleEvent(const void* event);
    std::uint8_t eventBase() const { return m_eventBase; }

    std::int64_t positionCode(std::uint32_t keycode) const;
    // The X keycode of a key position in the current keymap, 0 when it has none.
    std::uint32_t keycodeOf(std::int64_t positionCode) const;
    // The core modifier bits (Mod1..Mod5) that Alt, Super and Num Lock sit on in the
    // current keymap; 0 when the keymap has no such key.
    std::uint16_t altMask() const { return m_altMask; }
    std::uint16_t superMask() const { return m_superMask; }
    std::uint16_t numLockMask() const { return m_numLockMask; }
    // The characters the key types in the current layout and modifier state.
    QString text(std::uint32_t keycode) const;
    // What the key types under a core event's modifier and group state (the state of
    // a KeyPress), whatever the keyboard's state is now.
    struct Typed {
        std::uint32_t keysym = 0;
        QString text;
    };
    Typed typed(std::uint32_t keycode, std::uint16_t coreState) const;
    const std::array<ModifierRole, 256>& roles() const { return m_roles; }
    // The keymap's groups (layouts) and the one keys type in now (its state is
    // followed only when attached with `followState`).
    int groupCount() const;
    int activeGroup() const;
    // The printable character a key gives on its first level in `group` (a dead key
    // as the accent it puts on); empty when it gives none.
    QString character(std::uint32_t keycode, int group) const;
    // The X keycode of an XKB key name ("LCTL"), 0 when the keymap has no such key.
    std::uint32_t keycodeOfName(const char* xkbName) const;
    // What every key types on its first two levels in every layout, and the modifier
    // bits: equal for two reads of the same keymap.
    std::vector<std::uint32_t> fingerprint() const;

private:
    void readModifierMap();

    xcb_connection_t* m_conn = nullptr;
    xkb_context* m_context = nullptr;
    xkb_keymap* m_keymap = nullptr;
    xkb_state* m_state = nullptr;
    std::int32_t m_deviceId = -1;
    std::uint8_t m_eventBase = 0;
    std::array<std::int64_t, 256> m_positions{};
    std::array<ModifierRole, 256> m_roles{};
    std::uint16_t m_altMask = 0;
    std::uint16_t m_superMask = 0;
    std::uint16_t m_numLockMask = 0;
};

} // namespace kelo::platform
