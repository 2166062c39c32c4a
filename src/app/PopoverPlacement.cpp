#include "app/PopoverPlacement.h"

#include <algorithm>

namespace kelo::app {

QPoint popoverOrigin(QSize size, std::optional<QRect> anchor, QPoint pointer,
                     const QRect& screenArea) {
    int x = 0;
    int y = 0;
    if (anchor && anchor->isValid() && !anchor->isEmpty()) {
        x = anchor->x() + anchor->width() / 2 - size.width() / 2;
        y = anchor->bottom() + 1;
        // A tray at the bottom edge: open upwards.
        if (y + size.height() > screenArea.bottom() + 1 &&
            anchor->top() - size.height() >= screenArea.top())
            y = anchor->top() - size.height();
    } else {
        x = pointer.x() - size.width() / 2;
        y = pointer.y();
    }
    // Keep it inside; a screen smaller than the popover pins its top-left.
    x = std::max(screenArea.left(), std::min(x, screenArea.right() + 1 - size.width()));
    y = std::max(screenArea.top(), std::min(y, screenArea.bottom() + 1 - size.height()));
    return {x, y};
}

} // namespace kelo::app
