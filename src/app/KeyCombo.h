#pragma once

#include <QString>

namespace kelo::platform {
class KeyboardLayout;
}

#include <cstdint>

namespace kelo::app {

// One key combination: a layout-independent key position code and the four
// modifiers. Caps lock and other flags are never part of it.
struct KeyCombo {
    std::int64_t keyCode = 0;
    bool command = false;
    bool option = false;
    bool control = false;
    bool shift = false;

    friend bool operator==(const KeyCombo&, const KeyCombo&) = default;

    // "Ctrl+Alt+Shift+Super+" (those held, in that order) followed by the key's
    // name in `layout`: "Ctrl+Alt+Super+←". Without a layout, in the keyboard layout
    // of the platform Kelo runs on (US names when it has none).
    QString displayString() const;
    QString displayString(const platform::KeyboardLayout* layout) const;

    // The key's name as its keycap reads on a US keyboard ("A", "Space", "Return",
    // "Esc", "←", "F5"), else "Key <code>".
    static QString keyName(std::int64_t keyCode);
    // The key's name in `layout`: what the layout gives that position ("J" for the C
    // position on Dvorak, ":" for the "." position on AZERTY), in capitals for a
    // letter; the US name for keys that give no character (Return, arrows, Space)
    // and when no layout is known.
    static QString keyName(std::int64_t keyCode, const platform::KeyboardLayout* layout);
    // The platform's layout, or null when none runs (a test without a platform).
    static const platform::KeyboardLayout* currentLayout();

    // Keys outside the named positions are kept as this base plus their X keycode
    // (8 to 255).
    static constexpr std::int64_t kXKeycodeBase = 1000;
    // A code a binding may hold: a named position or a kept X keycode. Anything
    // else, -1 ("no position") above all, would match keys the user never chose.
    static bool isBindableKeyCode(std::int64_t keyCode);
};

} // namespace kelo::app
