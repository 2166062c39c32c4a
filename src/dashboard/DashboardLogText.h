#pragma once

// Lines the dashboard logs (kelo.dashboard and kelo.dashboard.insights, debug) that are
// the one outside witness of what they say: the texts handed to the views (a sample's
// rings and Storage text, the system and uptime chips, the workspaces tile's message; their pixels
// are checked too, but pixels hold no words), and, with a store in memory, that the
// usage events still come. The end-to-end tests include this header, so that a
// reworded line changes both sides.
namespace kelo::dashboard::logtext {

// Followed by the rings and the Storage text: "sample: CPU 7%, Memory 38%, ...".
inline constexpr char kSample[] = "sample:";
// Followed by the chip's text.
inline constexpr char kSystemChip[] = "system chip:";
// Followed by the chip's text, each time it changes: "uptime chip: 0h 12m".
inline constexpr char kUptimeChip[] = "uptime chip:";
// Followed by the tile's message: "workspaces tile: Couldn't start Gone App".
inline constexpr char kWorkspacesTile[] = "workspaces tile:";
// Followed by the app's id: "usage event: AppB".
inline constexpr char kUsageEvent[] = "usage event:";

} // namespace kelo::dashboard::logtext
