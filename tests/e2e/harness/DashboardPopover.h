#pragma once

#include "Desktop.h"

#include <QImage>

#include <optional>

namespace kelo::e2e {

// Kelo's dashboard under its tray icon, on a desktop whose tray (trayer) holds
// only Kelo's icon, at the top right. Positions are the popover's own, in points
// (380 × 600); on a desktop at `scale` the popover is that many pixels a point.
class DashboardPopover {
public:
    explicit DashboardPopover(Desktop& desktop, int scale = 1) : desktop_(desktop), scale_(scale) {}

    // The mapped popover, or none.
    std::optional<XRect> find();
    // Clicks the tray icon and waits for the popover; the icon may still be on
    // its way into the tray right after a start, so an unanswered click is repeated.
    std::optional<XRect> open();
    // Clicks outside it, at this root point, and waits until it has gone.
    bool close(int x = 300, int y = 700);
    QImage image(const XRect& popover);
    bool click(const XRect& popover, int x, int y);

private:
    Desktop& desktop_;
    int scale_;
};

} // namespace kelo::e2e
