#pragma once

// Lines the drag controller logs (kelo.drag, debug) that are the one outside
// witness of what they say: that it took a press as the start of a drag, and its
// end, which way it read the drag, that it left a press alone (the settings switched
// both features off, or the window manager moves the window itself), that it took
// a move over from the window manager, what the target list picked for the typed
// text, and a target room too small to offer. The window frames, the preview's shape
// and the requests to the window manager show the rest. The end-to-end tests include
// this header, so that a reworded line changes both sides.
namespace kelo::dragsnap::logtext {

// Followed by the window and its frame: "drag session started: pid=... frame=...".
inline constexpr char kSessionStarted[] = "drag session started";
// Followed by what the session was: "drag session ended: hadSession=true mode=move".
inline constexpr char kSessionEnded[] = "drag session ended";
// Followed by "move" or "resize" and the frames.
inline constexpr char kClassifiedAs[] = "classified as";
// After the press's point: "mouseDown at 1100,110 — both features disabled in Settings".
inline constexpr char kBothOff[] = "both features disabled in Settings";
// After the window: "Super press on the frame of window 4194313: the window
// manager takes it itself".
inline constexpr char kWindowManagerMovesIt[] = "the window manager takes it itself";
// After the window: "the window manager ended its move of window 4194313: Kelo moves it".
inline constexpr char kKeloMovesIt[] = "Kelo moves it";
// Followed by the room, in parentheses: "rect too small ((0, 536, 1920, 8))".
inline constexpr char kTooSmall[] = "rect too small";
// Around the typed text, quoted, then the window and its title:
// "target list \"draft\" picks window 4194313 (Alpha Draft)".
inline constexpr char kTargetList[] = "target list";
inline constexpr char kPicksWindow[] = "picks window";

} // namespace kelo::dragsnap::logtext
