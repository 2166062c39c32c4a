#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

namespace kelo::platform {

// One key going down or up, by its keycode.
struct KeyStroke {
    bool press = true;
    std::uint8_t keycode = 0;
    friend bool operator==(const KeyStroke&, const KeyStroke&) = default;
};

// What to type again, as a synthetic keyboard, for keys a hold kept that belong to
// the window in front after all: every press, in order; a release only of a key
// whose press is typed again (the release of a key that went down before the hold,
// the combination's own key, is nobody's to type); and at the end a release of each
// key still down, so that the synthetic keyboard leaves no key held.
inline std::vector<KeyStroke> replayOf(const std::vector<KeyStroke>& kept) {
    std::vector<KeyStroke> out;
    std::bitset<256> down;
    for (const KeyStroke& k : kept) {
        if (k.press) {
            down.set(k.keycode);
            out.push_back(k);
        } else if (down.test(k.keycode)) {
            down.reset(k.keycode);
            out.push_back(k);
        }
    }
    for (std::size_t kc = 0; kc < down.size(); ++kc)
        if (down.test(kc))
            out.push_back({false, std::uint8_t(kc)});
    return out;
}

} // namespace kelo::platform
