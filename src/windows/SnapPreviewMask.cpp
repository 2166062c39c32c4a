/*
 * Builds the region covered by the snap preview's drawing as a union of shapes. The shapes are
 * rounded tiles for the drawable secondary and primary targets, corner brackets around the primary
 * tile, a pill for the guide and a ring for the highlight. Each shape is converted from
 * bottom-left points into the window's top-left logical rectangle, scaled by `s`.
 */
#include "windows/SnapPreviewMask.h"

#include <QPainterPath>
#include <QPolygon>

#include <algorithm>

namespace kelo::windows {

namespace M = SnapPreviewMetrics;

namespace {

// Converts a bottom-left point rectangle into the window's logical rectangle.
QRectF toWindow(const Rect& r, double containerHeight, double scale) {
    // y flips against the container height. At scale 1, a rectangle at y 0 with height 50 in a
    // container 800 high lands with its top at 750.
    return QRectF(r.x * scale, (containerHeight - r.maxY()) * scale, r.width * scale,
                  r.height * scale);
}

QRegion rounded(const QRectF& r, double radius) {
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // The path's fill polygon is rounded to integer points, so the rounded region is a pixel
    // approximation.
    return QRegion(path.toFillPolygon().toPolygon());
}

QRegion box(const QRectF& r) {
    // toAlignedRect rounds outward to whole pixels, so an arm never loses a partial pixel.
    return QRegion(r.toAlignedRect());
}

// The tile's rectangle: the target less 6 pt on each side, at least 1 pt.
Rect tileOf(const Rect& target) {
    const double w = std::max(target.width - 2 * M::tileInset, 1.0);
    const double h = std::max(target.height - 2 * M::tileInset, 1.0);
    return {target.midX() - w / 2, target.midY() - h / 2, w, h};
}

// Arm length L is bracketShare of the tile's shorter side. Each corner of the outset rectangle
// gets one horizontal and one vertical arm, each lengthened by half the stroke at both ends.
QRegion brackets(const Rect& tile, double ch, double s) {
    const double L = M::bracketShare * std::min(tile.width, tile.height);
    const double o = M::bracketOutset;
    const double half = M::bracketWidth / 2;
    const Rect outer{tile.x - o, tile.y - o, tile.width + 2 * o, tile.height + 2 * o};
    QRegion region;
    const double xs[] = {outer.minX(), outer.maxX()};
    const double ys[] = {outer.minY(), outer.maxY()};
    for (double x : xs)
        for (double y : ys) {
            // dx and dy point inward from the corner: +1 at the min edge and -1 at the max edge.
            const double dx = x == outer.minX() ? 1 : -1;
            const double dy = y == outer.minY() ? 1 : -1;
            // The horizontal and the vertical arm, with the round caps' half width.
            Rect h{std::min(x, x + dx * L) - half, y - half, L + 2 * half, 2 * half};
            Rect v{x - half, std::min(y, y + dy * L) - half, 2 * half, L + 2 * half};
            region += box(toWindow(h, ch, s));
            region += box(toWindow(v, ch, s));
        }
    return region;
}

} // namespace

QRegion snapPreviewMask(const SnapPreviewState& state, double ch, double s) {
    QRegion region;
    if (SnapPreviewState::isDrawable(state.secondary())) {
        const Rect t = tileOf(*state.secondary());
        region += rounded(toWindow(t, ch, s), M::tileRadius * s);
    }
    if (SnapPreviewState::isDrawable(state.primary())) {
        const Rect t = tileOf(state.primary());
        region += rounded(toWindow(t, ch, s), M::tileRadius * s);
        region += brackets(t, ch, s);
    }
    if (SnapPreviewState::isDrawable(state.guide())) {
        const QRectF g = toWindow(*state.guide(), ch, s);
        // A radius of half the shorter side makes the guide a pill.
        region += rounded(g, std::min(g.width(), g.height()) / 2);
    }
    if (SnapPreviewState::isDrawable(state.highlight())) {
        const QRectF outer = toWindow(*state.highlight(), ch, s);
        const double w = M::outlineWidth * s;
        const QRectF inner = outer.adjusted(w, w, -w, -w);
        QRegion ring = rounded(outer, M::outlineRadius * s);
        // When the stroke is as wide as half the highlight, no inner cut is made and the whole
        // rounded box stays filled.
        if (inner.width() > 0 && inner.height() > 0)
            ring -= rounded(inner, std::max(M::outlineRadius * s - w, 0.0));
        region += ring;
    }
    return region;
}

} // namespace kelo::windows
