#include "platform/x11/X11KeyInjection.h"

#include "platform/x11/KeyPositions.h"

#include <xcb/xtest.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <string>

namespace kelo::platform::x11 {

namespace {
// The key position Kelo stores for V, and the XKB names of the left Control and
// Shift keys.
constexpr std::int64_t kVPosition = 9;
constexpr const char* kControlName = "LCTL";
constexpr const char* kShiftName = "LFSH";
} // namespace

X11KeyInjection::X11KeyInjection(XcbConnection& conn, WindowSystem& windows)
    : conn_(conn), windows_(windows) {}

bool X11KeyInjection::modifiersHeld() {
    xcb_connection_t* c = conn_.raw();
    const GetModifierMapping map(c);
    const QueryKeymap keys(c);
    if (!map || !keys)
        return true; // unknown: never paste into a shortcut
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(map.get());
    const int perModifier = map->keycodes_per_modifier;
    for (int modifier = 0; modifier < 8; ++modifier) {
        if (modifier == 1)
            continue; // Lock: a held Caps Lock combines with nothing
        for (int i = 0; i < perModifier; ++i) {
            xcb_keycode_t k = codes[modifier * perModifier + i];
            if (k != 0 && (keys->keys[k / 8] & (1 << (k % 8))))
                return true;
        }
    }
    return false;
}

std::optional<X11KeyInjection::Keys> X11KeyInjection::pasteKeys() {
    xcb_connection_t* c = conn_.raw();
    if (!xkbReady_) {
        xkbReady_ = xkb_x11_setup_xkb_extension(
            c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
            XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr);
        if (!xkbReady_)
            return std::nullopt;
    }
    // The keymap is read at every paste, so a layout change is always followed.
    std::int32_t device = xkb_x11_get_core_keyboard_device_id(c);
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context)
        return std::nullopt;
    xkb_keymap* keymap = device < 0 ? nullptr
                                    : xkb_x11_keymap_new_from_device(context, c, device,
                                                                     XKB_KEYMAP_COMPILE_NO_FLAGS);
    std::optional<Keys> keys;
    if (keymap) {
        const std::string vName(xkbNameForKeyCode(kVPosition));
        xkb_keycode_t v = xkb_keymap_key_by_name(keymap, vName.c_str());
        xkb_keycode_t control = xkb_keymap_key_by_name(keymap, kControlName);
        xkb_keycode_t shift = xkb_keymap_key_by_name(keymap, kShiftName);
        auto usable = [](xkb_keycode_t k) { return k != XKB_KEYCODE_INVALID && k < 256; };
        if (usable(v) && usable(control) && usable(shift))
            keys = Keys{xcb_keycode_t(control), xcb_keycode_t(shift), xcb_keycode_t(v)};
        xkb_keymap_unref(keymap);
    }
    xkb_context_unref(context);
    return keys;
}

bool X11KeyInjection::sendPaste(WindowId window, PasteKeys chord) {
    auto keys = pasteKeys();
    if (!keys)
        return false;
    // Checked last, right before the keys go out: the keys must never reach
    // whatever happens to be in front.
    if (windows_.activeWindow() != window)
        return false;
    xcb_connection_t* c = conn_.raw();
    const xcb_window_t root = conn_.root();
    const bool shifted = chord == PasteKeys::controlShiftV;
    auto key = [&](std::uint8_t type, xcb_keycode_t code) {
        xcb_test_fake_input(c, type, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    };
    key(XCB_KEY_PRESS, keys->control);
    if (shifted)
        key(XCB_KEY_PRESS, keys->shift);
    key(XCB_KEY_PRESS, keys->v);
    key(XCB_KEY_RELEASE, keys->v);
    if (shifted)
        key(XCB_KEY_RELEASE, keys->shift);
    key(XCB_KEY_RELEASE, keys->control);
    sync(c); // the keys have been processed
    return !conn_.hasError();
}

} // namespace kelo::platform::x11
