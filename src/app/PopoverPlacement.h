#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

namespace kelo::app {

// Where the popover goes (Qt's top-left logical coordinates): hanging below the
// tray icon, centred on it, or above it when the icon sits at the bottom of the
// screen; with no icon geometry, hanging below the pointer. Always kept inside
// `screenArea`.
QPoint popoverOrigin(QSize size, std::optional<QRect> anchor, QPoint pointer,
                     const QRect& screenArea);

} // namespace kelo::app
