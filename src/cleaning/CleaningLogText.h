#pragma once

// Lines cleaning mode logs (kelo.cleaning, info) that are the one outside witness of
// what they say: the duration a lock was started with, that it asked again for a
// keyboard another client held, and that it saw the lock end. The end-to-end tests
// include this header, so that a reworded line changes both sides.
namespace kelo::cleaning::logtext {

// Followed by the seconds: "keyboard locked for 120 s".
inline constexpr char kLockedFor[] = "keyboard locked for";
inline constexpr char kAskingAgain[] = "the keyboard is held elsewhere, asking again";
inline constexpr char kUnlocked[] = "keyboard unlocked";

} // namespace kelo::cleaning::logtext
