#pragma once

#include <cstdint>

namespace kelo::platform {

// The Qt::Key a window's key event carries for an X keysym: the named keys by a
// table, characters as their upper case; 0 for a keysym with no Qt key.
int qtKeyOfKeysym(std::uint32_t keysym);

} // namespace kelo::platform
