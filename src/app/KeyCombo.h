#pragma once

#include <QString>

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
    // name: "Ctrl+Alt+Super+←".
    QString displayString() const;

    // The key's name as its keycap reads ("A", "Space", "Return", "Esc", "←", "F5"),
    // else "Key <code>".
    static QString keyName(std::int64_t keyCode);

    // Keys outside the named positions are kept as this base plus their X keycode
    // (8 to 255).
    static constexpr std::int64_t kXKeycodeBase = 1000;
    // A code a binding may hold: a named position or a kept X keycode. Anything
    // else, -1 ("no position") above all, would match keys the user never chose.
    static bool isBindableKeyCode(std::int64_t keyCode);
};

} // namespace kelo::app
