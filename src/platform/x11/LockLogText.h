#pragma once

// Lines the keyboard lock and its watchdog log that are the one outside witness of
// what they say: how long the server-side lock may last, and which of them ended it
// (the keyboard comes free either way). The end-to-end tests include this header, so
// that a reworded line changes both sides.
namespace kelo::platform::logtext {

// Followed by the deadline: "keyboard locked for at most 20000 ms" (kelo.platform.lock, debug).
inline constexpr char kLockedAtMost[] = "keyboard locked for at most";
// Kelo's own lock thread saw the chord (kelo.platform.lock, info).
inline constexpr char kChordUnlocked[] = "emergency chord: keyboard unlocked";
// The watchdog freed the keyboard Kelo did not: "watchdog: the lock's deadline passed
// and Kelo did not end the lock: ..." (warning).
inline constexpr char kWatchdog[] = "watchdog:";
inline constexpr char kDeadline[] = "the lock's deadline";
inline constexpr char kChord[] = "the emergency chord";
inline constexpr char kKeloDidNotEnd[] = "passed and Kelo did not end the lock";

} // namespace kelo::platform::logtext
