#pragma once

#include "platform/Geometry.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Pure readings of window properties. Other clients write these properties, so
// every length and size is checked here before it is used.
namespace kelo::platform::x11 {

// Titles longer than this are cut: a client may set megabytes of name.
constexpr int maxTitleLength = 1024;

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const FrameExtents&, const FrameExtents&) = default;
};

// _NET_FRAME_EXTENTS or _GTK_FRAME_EXTENTS: four cardinals; anything else, or a
// value no screen could hold, reads as zero extents.
FrameExtents parseExtents(const std::vector<std::uint32_t>& values);

// Text from a property: UTF-8 (invalid sequences replaced) or Latin-1, trailing
// NULs dropped, bounded to maxTitleLength characters.
QString decodeText(const QByteArray& bytes, bool utf8);

// WM_CLASS: "instance\0class\0".
struct WmClass {
    QString instance;
    QString className;
};
WmClass parseWmClass(const QByteArray& bytes);

// One image inside _NET_WM_ICON: width, height, then width*height ARGB pixels.
struct IconEntry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t offset = 0; // index of the first pixel
};
// Every well-formed image, stopping at the first whose size overruns the data.
std::vector<IconEntry> iconEntries(const std::uint32_t* data, std::size_t count);
// The image whose larger side is nearest `preferredSize` (the larger one on a tie),
// or a null image.
QImage pickIcon(const std::vector<std::uint32_t>& data, int preferredSize);

// The visible outer frame of a window: the client's rectangle in root
// coordinates grown by the window manager's frame and shrunk by the client's own
// invisible shadow margins.
Rect outerFrame(const Rect& clientInRoot, const FrameExtents& wm, const FrameExtents& gtk);

// Window gravities (X protocol values) that frame requests use.
constexpr std::uint32_t gravityNorthWest = 1;
constexpr std::uint32_t gravityStatic = 10;

// The client's win_gravity from WM_NORMAL_HINTS (18 cardinals, the gravity last,
// counted when the PWinGravity flag is set); NorthWest, the default, otherwise.
std::uint32_t parseWinGravity(const std::vector<std::uint32_t>& hints);

// What _NET_MOVERESIZE_WINDOW needs so that the visible outer frame lands on
// `outer`: the client size, rounded once, and a position in the client's own
// gravity. The window manager keeps interpreting the window's position in that
// gravity (openbox does at its next border resize), so a request in another one
// lands right but moves the window later: a Static-gravity client (every Qt
// window) jumped by its title bar. Static gives the client's own corner,
// every other gravity NorthWest and the corner of the window manager's frame.
// None for non-finite input or an empty result.
struct MoveResize {
    int x = 0, y = 0, width = 0, height = 0;
    std::uint32_t gravity = gravityNorthWest;
    friend bool operator==(const MoveResize&, const MoveResize&) = default;
};
std::optional<MoveResize> moveResizeFor(const Rect& outer, const FrameExtents& wm,
                                        const FrameExtents& gtk,
                                        std::uint32_t winGravity = gravityNorthWest);

} // namespace kelo::platform::x11
