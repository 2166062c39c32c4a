/*
 * Parses property values that other clients write. Each function bounds counts and sizes before it
 * uses them and returns an empty or default result on bad data. pickIcon chooses among the entries
 * found by iconEntries. outerFrame and moveResizeFor are inverse conversions between a client
 * rectangle and its visible frame.
 */
#include "platform/x11/X11Properties.h"

#include <cmath>
#include <cstdlib>

namespace kelo::platform::x11 {

namespace {
// Larger than any frame or shadow a sane client or window manager sets.
constexpr std::uint32_t maxExtent = 4096;
// _NET_WM_ICON images above this side are refused (a 4096² icon is 64 MiB).
constexpr std::uint32_t maxIconSide = 1024;
} // namespace

FrameExtents parseExtents(const std::vector<std::uint32_t>& v) {
    // Values beyond the fourth are ignored; for example, {0, 0, 28, 4} reads as left 0, right 0,
    // top 28 and bottom 4.
    if (v.size() < 4)
        return {};
    for (int i = 0; i < 4; ++i)
        if (v[i] > maxExtent)
            return {};
    // Each value is at most maxExtent here, so it fits an int.
    return {int(v[0]), int(v[1]), int(v[2]), int(v[3])};
}

QString decodeText(const QByteArray& bytes, bool utf8) {
    QByteArray b = bytes;
    while (!b.isEmpty() && b.back() == '\0')
        b.chop(1);
    // Cut the bytes first so that a huge property costs nothing to decode.
    if (b.size() > maxTitleLength * 4)
        b.truncate(maxTitleLength * 4);
    QString s = utf8 ? QString::fromUtf8(b) : QString::fromLatin1(b);
    if (s.size() > maxTitleLength) {
        int cut = maxTitleLength;
        // The cut never splits a surrogate pair: if the last kept unit is a high surrogate, one
        // unit fewer is kept.
        if (s.at(cut - 1).isHighSurrogate())
            --cut;
        s.truncate(cut);
    }
    return s;
}

WmClass parseWmClass(const QByteArray& bytes) {
    // "a\0b\0" splits into "a", "b" and a trailing empty part, which is ignored; a missing class
    // leaves className empty.
    QList<QByteArray> parts = bytes.split('\0');
    WmClass c;
    if (!parts.isEmpty())
        c.instance = decodeText(parts.value(0), false);
    if (parts.size() > 1)
        c.className = decodeText(parts.value(1), false);
    return c;
}

std::vector<IconEntry> iconEntries(const std::uint32_t* data, std::size_t count) {
    std::vector<IconEntry> out;
    std::size_t i = 0;
    // count - i is unsigned, but i never passes count because each image's pixels fit what
    // remains, so the loop stops once fewer than two words are left.
    while (count - i >= 2) {
        std::uint32_t w = data[i], h = data[i + 1];
        if (w == 0 || h == 0 || w > maxIconSide || h > maxIconSide)
            break;
        // The product is taken in 64 bits; with sides capped at 1024 it is at most 1048576.
        std::uint64_t pixels = std::uint64_t(w) * h;
        // Example: with count 10 and a 2x2 image at 0, 4 pixels fit into 8 words, so the entry's
        // offset is 2 and i moves to 6. A second image there may then have at most 2 pixels.
        if (pixels > count - i - 2)
            break;
        out.push_back({w, h, i + 2});
        i += 2 + pixels;
    }
    return out;
}

QImage pickIcon(const std::vector<std::uint32_t>& data, int preferredSize) {
    auto entries = iconEntries(data.data(), data.size());
    if (entries.empty())
        return {};
    const IconEntry* best = nullptr;
    long bestDistance = 0;
    for (const auto& e : entries) {
        long side = long(std::max(e.width, e.height));
        long d = std::labs(side - preferredSize);
        // Example: for a preferred size of 32, sides of 24 and 40 are both 8 away, and the tie
        // goes to 40.
        if (!best || d < bestDistance ||
            (d == bestDistance && side > long(std::max(best->width, best->height)))) {
            best = &e;
            bestDistance = d;
        }
    }
    QImage img(int(best->width), int(best->height), QImage::Format_ARGB32);
    // The image is null if the allocation failed.
    if (img.isNull())
        return {};
    for (std::uint32_t y = 0; y < best->height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(int(y)));
        for (std::uint32_t x = 0; x < best->width; ++x)
            line[x] = data[best->offset + std::size_t(y) * best->width + x];
    }
    return img;
}

Rect outerFrame(const Rect& c, const FrameExtents& wm, const FrameExtents& gtk) {
    // Example: a client at (100,50) sized 800x600, with window-manager extents of 24 on top and 1
    // on every other side and no shadows, gives (99,26) sized 802x625.
    return {c.x - wm.left + gtk.left, c.y - wm.top + gtk.top,
            c.width + wm.left + wm.right - gtk.left - gtk.right,
            c.height + wm.top + wm.bottom - gtk.top - gtk.bottom};
}

std::uint32_t parseWinGravity(const std::vector<std::uint32_t>& hints) {
    constexpr std::uint32_t pWinGravity = 1u << 9;
    constexpr std::size_t gravityIndex = 17;
    // Flag bit 9 of word 0 marks the gravity field as valid.
    if (hints.size() <= gravityIndex || !(hints[0] & pWinGravity))
        return gravityNorthWest;
    const std::uint32_t g = hints[gravityIndex];
    // 0 (unmap) means nothing for a placed window; above 10 is no gravity.
    return g >= 1 && g <= gravityStatic ? g : gravityNorthWest;
}

std::optional<MoveResize> moveResizeFor(const Rect& outer, const FrameExtents& wm,
                                        const FrameExtents& gtk, std::uint32_t winGravity) {
    if (!outer.isFinite())
        return std::nullopt;
    // Beyond what X coordinates (16 bits) can carry.
    constexpr double limit = 32767;
    if (std::abs(outer.x) > limit || std::abs(outer.y) > limit || outer.width > limit ||
        outer.height > limit)
        return std::nullopt;
    // Round the edges, not the sizes, so that both edges land on the nearest pixel.
    long left = std::lround(outer.minX()), right = std::lround(outer.maxX());
    long top = std::lround(outer.minY()), bottom = std::lround(outer.maxY());
    MoveResize m;
    // In NorthWest this is the window manager's frame corner; the shadow margins lie inside the
    // visible frame, so they are subtracted.
    m.x = int(left - gtk.left);
    m.y = int(top - gtk.top);
    if (winGravity == gravityStatic) {
        m.gravity = gravityStatic;
        // Static gravity places the client's own corner, which sits the frame extents further in.
        m.x += wm.left;
        m.y += wm.top;
    }
    // This inverts outerFrame: the earlier 802x625 frame, with the same extents, gives back
    // 800x600.
    m.width = int(right - left - wm.left - wm.right + gtk.left + gtk.right);
    m.height = int(bottom - top - wm.top - wm.bottom + gtk.top + gtk.bottom);
    // A target smaller than the decorations leaves no client area.
    if (m.width < 1 || m.height < 1)
        return std::nullopt;
    return m;
}

} // namespace kelo::platform::x11
