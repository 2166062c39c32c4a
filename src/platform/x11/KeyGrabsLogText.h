#pragma once

// Lines the key combinations' grabs log (kelo.platform, debug) that are the one
// outside witness of what they say; the end-to-end tests include this header.
namespace kelo::platform::logtext {

// A press read too late to act on: "a key combination read 3012 ms after it was
// pressed is let go".
inline constexpr char kLatePress[] = "ms after it was pressed is let go";
// A press only the listen-only monitor saw while another client held the keyboard.
inline constexpr char kKeyboardHeldElsewhere[] =
    "a key combination another client holds the keyboard for is left to it";
// The short hold at a panel's press reached its deadline.
inline constexpr char kHoldLapsed[] =
    "no panel took the keyboard in time; the keys typed meanwhile go to the window in front";

} // namespace kelo::platform::logtext
