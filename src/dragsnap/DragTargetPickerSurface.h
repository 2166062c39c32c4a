#pragma once

#include "platform/Geometry.h"

namespace kelo::dragsnap {

// The window the picker is drawn in, as the overlay drives it. The real one is a
// click-through, never-focused QML window; tests use a recording fake.
class DragTargetPickerSurface {
public:
    virtual ~DragTargetPickerSurface() = default;
    // The size the content wants right now, in points.
    virtual Size fittingSize() = 0;
    // Places the window; top-left global coordinates, in the pixels of a screen
    // with this device pixel ratio.
    virtual void setFrame(const Rect& topLeftFrame, double devicePixelRatio) = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual double opacity() const = 0;
    // Maps the window above all others without taking the focus.
    virtual void orderFront() = 0;
    // Restacks a shown window above all others.
    virtual void raise() = 0;
    virtual void orderOut() = 0;
    virtual bool isShown() const = 0;
};

} // namespace kelo::dragsnap
