/*
 * Supplies first-level key tables for a few stock layouts, each filling the same eighteen key
 * positions, so a test can swap layouts and see what one physical key types in each. group turns
 * position and UTF-8 text pairs into a Group; each layout function only lists its pairs.
 */
#pragma once

#include "platform/KeyboardLayout.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace kelo::test {

// What some stock layouts give a few key positions on their first level: the bottom
// letter row (Z X C V B N M , . /), A, Q, W, J, K, "2", "-" and "[" of a US keyboard.
namespace layouts {

using Group = platform::KeyboardLayoutTable::Group;

// Text is read as UTF-8 so the accented, Cyrillic and Greek literals survive; a repeated position
// keeps its last text.
inline Group group(std::initializer_list<std::pair<std::int64_t, const char*>> keys) {
    Group g;
    for (const auto& [position, text] : keys)
        g[position] = QString::fromUtf8(text);
    return g;
}

// The reference layout: position 6 gives z, 0 gives a and 44 gives a slash.
inline Group us() {
    return group({{6, "z"},
                  {7, "x"},
                  {8, "c"},
                  {9, "v"},
                  {11, "b"},
                  {45, "n"},
                  {46, "m"},
                  {43, ","},
                  {47, "."},
                  {44, "/"},
                  {0, "a"},
                  {12, "q"},
                  {13, "w"},
                  {38, "j"},
                  {40, "k"},
                  {19, "2"},
                  {27, "-"},
                  {33, "["}});
}
// Same positions, other letters: 8 gives j here against c in us, and 27 gives [ where us gives -.
inline Group dvorak() {
    return group({{6, ";"},
                  {7, "q"},
                  {8, "j"},
                  {9, "k"},
                  {11, "x"},
                  {45, "b"},
                  {46, "m"},
                  {43, "w"},
                  {47, "v"},
                  {44, "z"},
                  {0, "a"},
                  {12, "'"},
                  {13, ","},
                  {38, "h"},
                  {40, "t"},
                  {19, "2"},
                  {27, "["},
                  {33, "/"}});
}
// AZERTY; "[" is a dead circumflex.
inline Group fr() {
    // Against us, positions 0 and 12 swap to q and a, 13 gives z, and the digit position 19 gives
    // é.
    return group({{6, "w"},
                  {7, "x"},
                  {8, "c"},
                  {9, "v"},
                  {11, "b"},
                  {45, "n"},
                  {46, ","},
                  {43, ";"},
                  {47, ":"},
                  {44, "!"},
                  {0, "q"},
                  {12, "a"},
                  {13, "z"},
                  {38, "j"},
                  {40, "k"},
                  {19, "é"},
                  {27, ")"},
                  {33, "^"}});
}
// Only 6 (y) and 44 (-) differ from us along the bottom row; 27 and 33 give the letters ß and ü.
inline Group de() {
    return group({{6, "y"},
                  {7, "x"},
                  {8, "c"},
                  {9, "v"},
                  {11, "b"},
                  {45, "n"},
                  {46, "m"},
                  {43, ","},
                  {47, "."},
                  {44, "-"},
                  {0, "a"},
                  {12, "q"},
                  {13, "w"},
                  {38, "j"},
                  {40, "k"},
                  {19, "2"},
                  {27, "ß"},
                  {33, "ü"}});
}
// Every letter position gives Cyrillic; 44 gives a full stop, and 19 and 27 match us.
inline Group ru() {
    return group({{6, "я"},
                  {7, "ч"},
                  {8, "с"},
                  {9, "м"},
                  {11, "и"},
                  {45, "т"},
                  {46, "ь"},
                  {43, "б"},
                  {47, "ю"},
                  {44, "."},
                  {0, "ф"},
                  {12, "й"},
                  {13, "ц"},
                  {38, "о"},
                  {40, "л"},
                  {19, "2"},
                  {27, "-"},
                  {33, "х"}});
}
// Greek letters on the letter positions except 12, which gives a semicolon, while 43, 47, 44, 19,
// 27 and 33 match us.
inline Group gr() {
    return group({{6, "ζ"},
                  {7, "χ"},
                  {8, "ψ"},
                  {9, "ω"},
                  {11, "β"},
                  {45, "ν"},
                  {46, "μ"},
                  {43, ","},
                  {47, "."},
                  {44, "/"},
                  {0, "α"},
                  {12, ";"},
                  {13, "ς"},
                  {38, "ξ"},
                  {40, "κ"},
                  {19, "2"},
                  {27, "-"},
                  {33, "["}});
}

} // namespace layouts
} // namespace kelo::test
