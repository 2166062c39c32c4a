#pragma once

#include "platform/x11/ModifierTracker.h"

#include <QString>

#include <array>
#include <cstdint>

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

    // Sets up XKB on the connection and selects its keymap and state events. False
    // when the server has no usable XKB.
    bool attach(xcb_connection_t* connection);
    // Reads the keymap, state and modifier map again. False when they cannot be read
    // (the previous ones stay).
    bool reload();

    // Handles an XKB event (response type == eventBase()); answers true when the keymap
    // was reloaded (roles may have changed).
    bool handleEvent(const void* event);
    std::uint8_t eventBase() const { return m_eventBase; }

    std::int64_t positionCode(std::uint32_t keycode) const;
    // The characters the key types in the current layout and modifier state.
    QString text(std::uint32_t keycode) const;
    const std::array<ModifierRole, 256>& roles() const { return m_roles; }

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
};

} // namespace kelo::platform
