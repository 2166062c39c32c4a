/*
 * Holds a fixed table of position codes and XKB key names and looks up either side by a linear
 * scan, where the first match wins and an unknown key yields an empty view or -1.
 */
#include "platform/x11/KeyPositions.h"

#include <array>

namespace kelo::platform {

namespace {

// Grouped by kind, not by code, and the codes are not contiguous: 10 and 52 are absent, and the
// function keys run from 96 to 122. The entry for 53 is the position
// EmergencyChord::kEscapePosition names.
constexpr std::array<KeyPosition, 68> kPositions{{
    // Letters.
    {0, "AC01"},
    {1, "AC02"},
    {2, "AC03"},
    {3, "AC04"},
    {4, "AC06"},
    {5, "AC05"},
    {6, "AB01"},
    {7, "AB02"},
    {8, "AB03"},
    {9, "AB04"},
    {11, "AB05"},
    {12, "AD01"},
    {13, "AD02"},
    {14, "AD03"},
    {15, "AD04"},
    {16, "AD06"},
    {17, "AD05"},
    {31, "AD09"},
    {32, "AD07"},
    {34, "AD08"},
    {35, "AD10"},
    {37, "AC09"},
    {38, "AC07"},
    {40, "AC08"},
    {45, "AB06"},
    {46, "AB07"},
    // Digits.
    {18, "AE01"},
    {19, "AE02"},
    {20, "AE03"},
    {21, "AE04"},
    {23, "AE05"},
    {22, "AE06"},
    {26, "AE07"},
    {28, "AE08"},
    {25, "AE09"},
    {29, "AE10"},
    // Punctuation.
    {24, "AE12"},
    {27, "AE11"},
    {30, "AD12"},
    {33, "AD11"},
    {39, "AC11"},
    {41, "AC10"},
    {42, "BKSL"},
    {43, "AB08"},
    {44, "AB10"},
    {47, "AB09"},
    {50, "TLDE"},
    // Named keys.
    {36, "RTRN"},
    {48, "TAB"},
    {49, "SPCE"},
    {51, "BKSP"},
    {53, "ESC"},
    {123, "LEFT"},
    {124, "RGHT"},
    {125, "DOWN"},
    {126, "UP"},
    // Function keys.
    {122, "FK01"},
    {120, "FK02"},
    {99, "FK03"},
    {118, "FK04"},
    {96, "FK05"},
    {97, "FK06"},
    {98, "FK07"},
    {100, "FK08"},
    {101, "FK09"},
    {109, "FK10"},
    {103, "FK11"},
    {111, "FK12"},
}};

} // namespace

// A view of the static table itself, valid for the whole program.
std::span<const KeyPosition> keyPositions() {
    return kPositions;
}

// Example: code 5 returns "AC05", and code 10 returns an empty view.
std::string_view xkbNameForKeyCode(std::int64_t code) {
    for (const KeyPosition& p : kPositions)
        if (p.code == code)
            return p.xkbName;
    return {};
}

// Example: "ESC" returns 53. The comparison is exact, so "esc" returns -1.
std::int64_t keyCodeForXkbName(std::string_view name) {
    for (const KeyPosition& p : kPositions)
        if (p.xkbName == name)
            return p.code;
    return -1;
}

} // namespace kelo::platform
