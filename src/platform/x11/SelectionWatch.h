#pragma once

#include "platform/x11/XcbConnection.h"

#include <optional>

namespace kelo::platform::x11 {

// Asks XFixes to report every change of a selection's owner (a new owner, the owner's
// window destroyed, its client gone) as an XFixes SelectionNotify on `conn`. Answers
// the XFixes first event number, or none when the server has no usable XFixes.
std::optional<std::uint8_t> watchSelectionOwner(XcbConnection& conn, xcb_atom_t selection);

// The selection's owner right now, or XCB_NONE.
xcb_window_t selectionOwner(XcbConnection& conn, xcb_atom_t selection);

} // namespace kelo::platform::x11
