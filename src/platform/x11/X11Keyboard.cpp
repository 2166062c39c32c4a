#include "platform/x11/X11Keyboard.h"

#include "platform/x11/KeyPositions.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>
// xkb.h names a field `explicit`, a C++ keyword.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

namespace kelo::platform {

namespace {

// The fields every XKB event starts with.
struct XkbAnyEvent {
    std::uint8_t responseType;
    std::uint8_t xkbType;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t deviceID;
};

bool isSuper(xkb_keysym_t s) {
    return s == XKB_KEY_Super_L || s == XKB_KEY_Super_R;
}
bool isAlt(xkb_keysym_t s) {
    return s == XKB_KEY_Alt_L || s == XKB_KEY_Alt_R || s == XKB_KEY_Meta_L || s == XKB_KEY_Meta_R;
}

// A dead key types nothing by itself; its keycap shows the accent it adds.
char32_t deadKeyAccent(xkb_keysym_t s) {
    switch (s) {
    case XKB_KEY_dead_grave:
        return U'`';
    case XKB_KEY_dead_acute:
        return U'\u00b4';
    case XKB_KEY_dead_circumflex:
        return U'^';
    case XKB_KEY_dead_tilde:
        return U'~';
    case XKB_KEY_dead_diaeresis:
        return U'\u00a8';
    case XKB_KEY_dead_cedilla:
        return U'\u00b8';
    case XKB_KEY_dead_caron:
        return U'\u02c7';
    case XKB_KEY_dead_abovering:
        return U'\u02da';
    default:
        return 0;
    }
}

} // namespace

X11Keyboard::X11Keyboard() {
    m_positions.fill(-1);
    m_roles.fill(ModifierRole::None);
}

X11Keyboard::~X11Keyboard() {
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    xkb_context_unref(m_context);
}

bool X11Keyboard::attach(xcb_connection_t* connection, bool followState, bool groupsOnly) {
    m_conn = connection;
    std::uint8_t firstEvent = 0;
    if (!xkb_x11_setup_xkb_extension(
            m_conn, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr))
        return false;
    m_eventBase = firstEvent;
    m_deviceId = xkb_x11_get_core_keyboard_device_id(m_conn);
    if (m_deviceId < 0)
        return false;
    // Attached again (a monitor that starts again): the last context goes.
    xkb_context_unref(m_context);
    m_context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!m_context)
        return false;

    enum : std::uint16_t {
        events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                 XCB_XKB_EVENT_TYPE_STATE_NOTIFY,
        mapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                   XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                   XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                   XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP,
        stateParts = XCB_XKB_STATE_PART_MODIFIER_BASE | XCB_XKB_STATE_PART_MODIFIER_LATCH |
                     XCB_XKB_STATE_PART_MODIFIER_LOCK | XCB_XKB_STATE_PART_GROUP_BASE |
                     XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK,
    };
    xcb_xkb_select_events_details_t details{};
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    const std::uint16_t groupParts = XCB_XKB_STATE_PART_GROUP_BASE |
                                     XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;
    const std::uint16_t followed = !followState ? 0
                                   : groupsOnly ? groupParts
                                                : std::uint16_t(stateParts);
    details.affectState = followed;
    details.stateDetails = followed;
    const std::uint16_t selected =
        std::uint16_t(followState ? events : events & ~XCB_XKB_EVENT_TYPE_STATE_NOTIFY);
    const x11::CheckedRequest selection(
        m_conn, xcb_xkb_select_events_aux_checked(m_conn, xcb_xkb_device_spec_t(m_deviceId),
                                                  selected, 0, 0, mapParts, mapParts, &details));
    if (!selection.succeeded())
        return false;
    return reload();
}

bool X11Keyboard::reload() {
    xkb_keymap* keymap =
        xkb_x11_keymap_new_from_device(m_context, m_conn, m_deviceId, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (!keymap)
        return false;
    xkb_state* state = xkb_x11_state_new_from_device(keymap, m_conn, m_deviceId);
    if (!state) {
        xkb_keymap_unref(keymap);
        return false;
    }
    xkb_state_unref(m_state);
    xkb_keymap_unref(m_keymap);
    m_keymap = keymap;
    m_state = state;

    m_positions.fill(-1);
    for (const KeyPosition& p : keyPositions()) {
        std::string name(p.xkbName);
        xkb_keycode_t kc = xkb_keymap_key_by_name(m_keymap, name.c_str());
        if (kc != XKB_KEYCODE_INVALID && kc < 256)
            m_positions[kc] = p.code;
    }
    readModifierMap();
    return true;
}

void X11Keyboard::readModifierMap() {
    const x11::GetModifierMapping reply(m_conn);
    if (!reply)
        return;
    const int perRow = reply->keycodes_per_modifier;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(reply.get());
    if (xcb_get_modifier_mapping_keycodes_length(reply.get()) < perRow * 8)
        return;

    // The rows are Shift, Lock, Control, Mod1..Mod5. Which ModN is Alt or Super depends
    // on the keymap, so each of those rows is named by the keysyms of its keys.
    auto rowRole = [&](int row) {
        switch (row) {
        case 0:
            return ModifierRole::Shift;
        case 2:
            return ModifierRole::Control;
        case 1:
            return ModifierRole::Other;
        default:
            break;
        }
        bool alt = false;
        for (int i = 0; i < perRow; ++i) {
            xcb_keycode_t kc = codes[row * perRow + i];
            if (kc == 0)
                continue;
            const xkb_keysym_t* syms = nullptr;
            int n = xkb_keymap_key_get_syms_by_level(m_keymap, kc, 0, 0, &syms);
            for (int s = 0; s < n; ++s) {
                if (isSuper(syms[s]))
                    return ModifierRole::Command;
                alt = alt || isAlt(syms[s]);
            }
        }
        return alt ? ModifierRole::Option : ModifierRole::Other;
    };

    auto rowHasNumLock = [&](int row) {
        for (int i = 0; i < perRow; ++i) {
            xcb_keycode_t kc = codes[row * perRow + i];
            const xkb_keysym_t* syms = nullptr;
            int n = kc ? xkb_keymap_key_get_syms_by_level(m_keymap, kc, 0, 0, &syms) : 0;
            for (int s = 0; s < n; ++s)
                if (syms[s] == XKB_KEY_Num_Lock)
                    return true;
        }
        return false;
    };

    m_roles.fill(ModifierRole::None);
    m_altMask = m_superMask = m_numLockMask = 0;
    for (int row = 0; row < 8; ++row) {
        ModifierRole role = rowRole(row);
        if (row >= 3) {
            const auto bit = std::uint16_t(1u << row);
            if (role == ModifierRole::Option)
                m_altMask |= bit;
            else if (role == ModifierRole::Command)
                m_superMask |= bit;
            else if (rowHasNumLock(row))
                m_numLockMask |= bit;
        }
        for (int i = 0; i < perRow; ++i) {
            xcb_keycode_t kc = codes[row * perRow + i];
            if (kc != 0 && m_roles[kc] == ModifierRole::None)
                m_roles[kc] = role;
        }
    }
}

bool X11Keyboard::handleEvent(const void* event) {
    auto* any = static_cast<const XkbAnyEvent*>(event);
    if (m_deviceId < 0 || any->deviceID != m_deviceId)
        return false;
    switch (any->xkbType) {
    case XCB_XKB_NEW_KEYBOARD_NOTIFY: {
        auto* e = static_cast<const xcb_xkb_new_keyboard_notify_event_t*>(event);
        if (e->changed & XCB_XKB_NKN_DETAIL_KEYCODES)
            return reload();
        return false;
    }
    case XCB_XKB_MAP_NOTIFY:
        return reload();
    case XCB_XKB_STATE_NOTIFY: {
        auto* e = static_cast<const xcb_xkb_state_notify_event_t*>(event);
        if (m_state)
            xkb_state_update_mask(m_state, e->baseMods, e->latchedMods, e->lockedMods,
                                  xkb_layout_index_t(e->baseGroup),
                                  xkb_layout_index_t(e->latchedGroup),
                                  xkb_layout_index_t(e->lockedGroup));
        return false;
    }
    default:
        return false;
    }
}

std::int64_t X11Keyboard::positionCode(std::uint32_t keycode) const {
    return keycode < 256 ? m_positions[keycode] : -1;
}

std::uint32_t X11Keyboard::keycodeOf(std::int64_t positionCode) const {
    if (positionCode < 0)
        return 0;
    for (std::uint32_t kc = 8; kc < m_positions.size(); ++kc)
        if (m_positions[kc] == positionCode)
            return kc;
    return 0;
}

X11Keyboard::Typed X11Keyboard::typed(std::uint32_t keycode, std::uint16_t coreState) const {
    Typed out;
    if (!m_keymap)
        return out;
    std::unique_ptr<xkb_state, void (*)(xkb_state*)> state(xkb_state_new(m_keymap),
                                                           xkb_state_unref);
    if (!state)
        return out;
    // The core state carries the modifiers and, in bits 13 and 14, the layout group;
    // Caps Lock and Num Lock are locks, the rest held.
    const std::uint32_t mods = coreState & 0xff;
    const std::uint32_t locks = mods & (XCB_MOD_MASK_LOCK | m_numLockMask);
    xkb_state_update_mask(state.get(), mods & ~locks, 0, locks, 0, 0, (coreState >> 13) & 3);
    out.keysym = xkb_state_key_get_one_sym(state.get(), keycode);
    char buf[64];
    int n = xkb_state_key_get_utf8(state.get(), keycode, buf, sizeof buf);
    if (n > 0 && n < int(sizeof buf))
        out.text = QString::fromUtf8(buf, n);
    return out;
}

std::vector<std::uint32_t> X11Keyboard::fingerprint() const {
    std::vector<std::uint32_t> out{m_altMask, m_superMask, m_numLockMask};
    if (!m_keymap)
        return out;
    const xkb_layout_index_t layouts = xkb_keymap_num_layouts(m_keymap);
    for (xkb_keycode_t kc = 8; kc < 256; ++kc)
        for (xkb_layout_index_t l = 0; l < layouts; ++l)
            for (xkb_level_index_t level = 0; level < 2; ++level) {
                const xkb_keysym_t* syms = nullptr;
                const int n = xkb_keymap_key_get_syms_by_level(m_keymap, kc, l, level, &syms);
                out.push_back(n > 0 ? syms[0] : 0);
            }
    return out;
}

int X11Keyboard::groupCount() const {
    return m_keymap ? int(xkb_keymap_num_layouts(m_keymap)) : 0;
}

int X11Keyboard::activeGroup() const {
    return m_state ? int(xkb_state_serialize_layout(m_state, XKB_STATE_LAYOUT_EFFECTIVE)) : 0;
}

QString X11Keyboard::character(std::uint32_t keycode, int group) const {
    if (!m_keymap || group < 0 || keycode < 8 || keycode > 255)
        return {};
    const xkb_keysym_t* syms = nullptr;
    const int n =
        xkb_keymap_key_get_syms_by_level(m_keymap, keycode, xkb_layout_index_t(group), 0, &syms);
    if (n != 1)
        return {};
    char32_t c = xkb_keysym_to_utf32(syms[0]);
    if (c == 0)
        c = deadKeyAccent(syms[0]);
    // Space, Return, Tab and the like keep their names.
    if (c == 0 || !QChar::isPrint(c) || QChar::isSpace(c))
        return {};
    return QString::fromUcs4(&c, 1);
}

std::uint32_t X11Keyboard::keycodeOfName(const char* xkbName) const {
    if (!m_keymap)
        return 0;
    const xkb_keycode_t kc = xkb_keymap_key_by_name(m_keymap, xkbName);
    return kc != XKB_KEYCODE_INVALID && kc < 256 ? kc : 0;
}

QString X11Keyboard::text(std::uint32_t keycode) const {
    if (!m_state)
        return {};
    char buf[64];
    int n = xkb_state_key_get_utf8(m_state, keycode, buf, sizeof buf);
    if (n <= 0 || n >= int(sizeof buf))
        return {};
    return QString::fromUtf8(buf, n);
}

} // namespace kelo::platform
