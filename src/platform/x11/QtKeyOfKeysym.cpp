/*
 * Translates an X keysym into the Qt::Key value a Qt key event would carry. It tries the fixed
 * table of named keys first, then the function-key and keypad-digit ranges, and finally the
 * keysym's character.
 */
#include "platform/x11/QtKeyOfKeysym.h"

#include <QChar>
#include <Qt>

#include <xkbcommon/xkbcommon.h>

#include <array>
#include <utility>

namespace kelo::platform {

namespace {
// The keys Kelo's panels and their search fields act on, and the modifiers.
constexpr std::array<std::pair<std::uint32_t, int>, 37> kNamed{{
    {XKB_KEY_Return, Qt::Key_Return},
    {XKB_KEY_KP_Enter, Qt::Key_Enter},
    {XKB_KEY_Escape, Qt::Key_Escape},
    {XKB_KEY_Tab, Qt::Key_Tab},
    {XKB_KEY_ISO_Left_Tab, Qt::Key_Backtab},
    {XKB_KEY_BackSpace, Qt::Key_Backspace},
    {XKB_KEY_Delete, Qt::Key_Delete},
    {XKB_KEY_KP_Delete, Qt::Key_Delete},
    {XKB_KEY_Insert, Qt::Key_Insert},
    {XKB_KEY_Home, Qt::Key_Home},
    {XKB_KEY_End, Qt::Key_End},
    {XKB_KEY_Left, Qt::Key_Left},
    {XKB_KEY_Right, Qt::Key_Right},
    {XKB_KEY_Up, Qt::Key_Up},
    {XKB_KEY_Down, Qt::Key_Down},
    {XKB_KEY_KP_Left, Qt::Key_Left},
    {XKB_KEY_KP_Right, Qt::Key_Right},
    {XKB_KEY_KP_Up, Qt::Key_Up},
    {XKB_KEY_KP_Down, Qt::Key_Down},
    {XKB_KEY_Page_Up, Qt::Key_PageUp},
    {XKB_KEY_Page_Down, Qt::Key_PageDown},
    {XKB_KEY_Shift_L, Qt::Key_Shift},
    {XKB_KEY_Shift_R, Qt::Key_Shift},
    {XKB_KEY_Control_L, Qt::Key_Control},
    {XKB_KEY_Control_R, Qt::Key_Control},
    {XKB_KEY_Alt_L, Qt::Key_Alt},
    {XKB_KEY_Alt_R, Qt::Key_Alt},
    {XKB_KEY_Meta_L, Qt::Key_Meta},
    {XKB_KEY_Meta_R, Qt::Key_Meta},
    {XKB_KEY_Super_L, Qt::Key_Super_L},
    {XKB_KEY_Super_R, Qt::Key_Super_R},
    {XKB_KEY_ISO_Level3_Shift, Qt::Key_AltGr},
    {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
    {XKB_KEY_Num_Lock, Qt::Key_NumLock},
    {XKB_KEY_Menu, Qt::Key_Menu},
    {XKB_KEY_space, Qt::Key_Space},
    {XKB_KEY_KP_Space, Qt::Key_Space},
}};
} // namespace

int qtKeyOfKeysym(std::uint32_t keysym) {
    // A linear scan of the 37 entries; several keysyms share one key, so keypad arrows, KP_Delete
    // and KP_Space give the same Qt keys as the main keys.
    for (const auto& [sym, key] : kNamed)
        if (sym == keysym)
            return key;
    // F1 to F35 are consecutive in both enums, so the offset carries over: F5 is F1 + 4 and gives
    // Qt::Key_F1 + 4.
    if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F35)
        return Qt::Key_F1 + int(keysym - XKB_KEY_F1);
    // Keypad digits give the plain digit keys: KP_7 is KP_0 + 7, so it gives Qt::Key_0 + 7, the
    // key of '7'.
    if (keysym >= XKB_KEY_KP_0 && keysym <= XKB_KEY_KP_9)
        return Qt::Key_0 + int(keysym - XKB_KEY_KP_0);
    const std::uint32_t ch = xkb_keysym_to_utf32(keysym);
    // Only printable characters within 16 bits pass; control characters, DEL, anything past U+FFFF
    // and keysyms with no character (answered as 0) fall through. Letters are upper-cased, so 'a'
    // gives Qt::Key_A.
    if (ch >= 0x20 && ch != 0x7f && ch <= 0xffff)
        return QChar(char16_t(ch)).toUpper().unicode();
    return 0;
}

} // namespace kelo::platform
