#pragma once

// The warning the store logs when its file cannot be used and Kelo runs on a store
// in memory instead: nothing outside the process shows that it does (the file is
// left as it was). The end-to-end tests include this header, so that a reworded
// line changes both sides.
namespace kelo::store::logtext {

// Followed by the reason, the detail and the file left unchanged.
inline constexpr char kInMemory[] = "using a store in memory for this run:";

} // namespace kelo::store::logtext
