#pragma once

// Lines the switcher and the palette log (kelo.switching, debug) that are the one
// outside witness of what they say: which apps the recent list holds and in what
// order, how many rows a panel showed, what its search field held, how many
// pictures an opening took. The end-to-end tests include this header, so that a
// reworded line changes both sides.
namespace kelo::switching::logtext {

// Followed by the recent apps, most recent first: "recent apps: AppB, AppC, AppA".
inline constexpr char kRecentApps[] = "recent apps:";
// Followed by the row count: "switcher shown with 3 rows".
inline constexpr char kSwitcherShown[] = "switcher shown with";
// Followed by the query, quoted: "switcher query: \"appa\"".
inline constexpr char kSwitcherQuery[] = "switcher query:";
// Followed by the counts: "palette shown with 3 groups, 6 windows; ...".
inline constexpr char kPaletteShown[] = "palette shown with";
// Followed by the query and its groups: "palette query: ledg matches 1 groups".
inline constexpr char kPaletteQuery[] = "palette query:";
// Followed by the window and the picture's size: "thumbnail of window 4194313: 96x67".
inline constexpr char kThumbnail[] = "thumbnail of window";

} // namespace kelo::switching::logtext
