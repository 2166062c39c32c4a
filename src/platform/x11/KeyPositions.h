#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace kelo::platform {

// Kelo stores key combinations by key position, not by character, so that a binding
// keeps working when the layout changes. Each position code is tied to the XKB name of
// that physical key (AC01 is the key right of Caps Lock, whatever it types).
struct KeyPosition {
    std::int64_t code;
    std::string_view xkbName;
};

// The 68 positions Kelo knows, in no particular order.
std::span<const KeyPosition> keyPositions();

// The XKB key name of a position code, or empty for a code Kelo does not know.
std::string_view xkbNameForKeyCode(std::int64_t code);

// The position code of an XKB key name, or -1 for any other key.
std::int64_t keyCodeForXkbName(std::string_view name);

} // namespace kelo::platform
