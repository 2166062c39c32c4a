#include "platform/x11/X11KeyInjection.h"

#include <xcb/xtest.h>

namespace kelo::platform::x11 {

namespace {
// Where a US keyboard has V (a layout without V anywhere gets that key), and the XKB
// names of the left Control and Shift keys.
constexpr std::int64_t kUsVPosition = 9;
constexpr const char* kControlName = "LCTL";
constexpr const char* kShiftName = "LFSH";
} // namespace

X11KeyInjection::X11KeyInjection(XcbConnection& conn, WindowSystem& windows,
                                 X11KeyboardLayout& layout)
    : conn_(conn), windows_(windows), layout_(layout) {}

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
    // A layout switched just before the paste has been announced by now.
    layout_.catchUp();
    const std::int64_t v = shortcutPosition(layout_, QLatin1Char('v'), kUsVPosition);
    const Keys keys{layout_.keycodeOfName(kControlName), layout_.keycodeOfName(kShiftName),
                    layout_.keycodeOf(v)};
    auto usable = [](std::uint32_t k) { return k >= 8 && k < 256; };
    if (!usable(keys.control) || !usable(keys.shift) || !usable(keys.v))
        return std::nullopt;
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
    auto key = [&](std::uint8_t type, std::uint32_t code) {
        xcb_test_fake_input(c, type, std::uint8_t(code), XCB_CURRENT_TIME, root, 0, 0, 0);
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
