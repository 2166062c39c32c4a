#pragma once

#include "platform/Geometry.h"
#include "platform/WindowSystem.h"

#include <QImage>
#include <QObject>
#include <QSize>

#include <functional>

namespace kelo::platform {

// The pixel size of a picture of a `source`-sized window that fits inside
// `maximum`: only ever reduced, never enlarged, proportions kept, at least 1 × 1.
// Whole parts are taken with a tiny allowance, so a product that lands a hair
// below a whole number in floating point (147 × 96/147) still gives that number.
QSize fitWithin(Size source, Size maximum);

// One-shot pictures of other applications' windows, for thumbnails. A capture
// works off the main thread; its answer arrives later on the main thread. Other
// clients' pixels are untrusted: a window that is gone, not viewable (minimized),
// empty or unreasonably large gives a null image, never an error.
class WindowCapture : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(QImage)>;

    using QObject::QObject;
    ~WindowCapture() override = default;

    // Captures the window's own content (what it drew, not what covers it),
    // scaled down to fit `maximum` pixels by fitWithin. `done` runs on the main
    // thread, exactly once, unless the capture object is destroyed first.
    virtual void capture(WindowId window, QSize maximum, Completion done) = 0;

    // The pictures are no longer needed: undo whatever the captures set up on
    // the windows (on X11, the redirections Kelo made).
    virtual void releaseWindows() = 0;
};

} // namespace kelo::platform
