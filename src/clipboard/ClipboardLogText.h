#pragma once

// Lines the clipboard history logs (kelo.clipboard) that are the one outside
// witness of what they say: why a copy was read and left out of the history (the
// store only shows that it is not there), that a copy was taken into the history
// before a quit could save it, and what the panel's popups and its dismissal did
// (a popup is drawn inside the panel's window; the window fades before it goes).
// The end-to-end tests include this header, so that a reworded line changes both
// sides.
namespace kelo::clipboard::logtext {

// Followed by the kind and the app in front: "recorded text from SourceApp" (debug).
inline constexpr char kRecorded[] = "recorded";
// Left out, each followed by "was not recorded" where it gives a bound (info, or
// debug for the concealed copy and the unreadable types).
inline constexpr char kConcealed[] = "a concealed copy was not recorded";
inline constexpr char kTypesUnreadable[] =
    "the clipboard's types could not be read; nothing recorded";
inline constexpr char kTextOver[] = "a text over";
inline constexpr char kImageOver[] = "an image over";
inline constexpr char kImageUndecodable[] =
    "an image that does not decode within the bounds was not recorded";
// The history panel (debug).
inline constexpr char kHistoryHidden[] = "history hidden";
inline constexpr char kPopupOpened[] = "history popup opened";
inline constexpr char kPopupClosed[] = "history popup closed";

} // namespace kelo::clipboard::logtext
