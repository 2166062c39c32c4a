#pragma once

// Lines Kelo's app layer logs (kelo.app) that are the one outside witness of what they
// say: that every launch step has run, that the shutdown ran, which way the run ended,
// how often a combination acted, and which combinations another program holds (the
// user's only word of it besides the settings window). The end-to-end tests include
// this header, so that a reworded line changes both sides.
namespace kelo::app::logtext {

// The key combinations are being watched (debug).
inline constexpr char kListeningForKeys[] = "listening for key combinations";
// The last launch step has run (info).
inline constexpr char kRunning[] = "Kelo is running";
// The shutdown steps run (debug).
inline constexpr char kQuitting[] = "Kelo is quitting";
// Between "signal" and the number, and after it: "signal 15 received; quitting" (info).
inline constexpr char kSignal[] = "signal";
inline constexpr char kSignalReceived[] = "received; quitting";
// The X server went (warning).
inline constexpr char kDisplayGone[] = "the X display went away; shutting down";
// No tray host at the start (info).
inline constexpr char kNoTray[] =
    "no system tray on this desktop yet; the icon shows when one starts";
// No tray host a while after the launch: the notice says so (info).
inline constexpr char kNoTrayNotice[] = "no system tray after the launch; the notice says so";
// A combination pressed during cleaning mode (debug).
inline constexpr char kCombinationWhileCleaning[] =
    "a key combination during cleaning mode is ignored";
// Followed by the action, quoted, and "(taken)" or kHeldElsewhere (debug):
// "key combination \"snapLeftHalf\" (taken)".
inline constexpr char kCombination[] = "key combination";
inline constexpr char kHeldElsewhere[] = "is another program's; left to it";
// Followed by what the session lacks (debug): "key combinations wait: This is a
// Wayland session ...".
inline constexpr char kKeysWait[] = "key combinations wait:";
// Followed by the holder and the combinations (info): "key combinations taken by the
// window manager (Openbox), left to it: Ctrl+Alt+← (Left Half), ...".
inline constexpr char kTakenBy[] = "key combinations taken by";
// While a row of the Shortcuts pane records, and once it no longer does (debug).
inline constexpr char kKeysHeldBack[] = "key combinations held back while one is recorded";
inline constexpr char kKeysActAgain[] = "key combinations act again";
// Once no combination is held any more (info).
inline constexpr char kNoneHeld[] = "no other program holds Kelo's key combinations any more";

} // namespace kelo::app::logtext
