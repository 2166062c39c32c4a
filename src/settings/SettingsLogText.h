#pragma once

// Lines the settings log that are the one outside witness of what they report; the
// end-to-end tests include this header, so that a reworded line changes both sides.
namespace kelo::settings::logtext {

// A warning, followed by "on" or "off", when the desktop refuses the change to the
// autostart entry (the switch itself only goes back to what the desktop holds).
inline constexpr char kLaunchAtLoginRefused[] = "launch at login could not be turned";

} // namespace kelo::settings::logtext
