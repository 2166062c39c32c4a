#pragma once

#include "platform/Screens.h"

#include <chrono>

namespace kelo::windows {

// The window the snap preview is drawn in, as the overlay drives it. The real
// one is a QML window (SnapPreviewWindow); tests use a recording fake.
class SnapPreviewSurface {
public:
    enum class Curve { easeIn, easeOut };

    virtual ~SnapPreviewSurface() = default;
    // Covers the screen's whole frame (menu bar and docks included).
    virtual void cover(const platform::ScreenInfo& screen) = 0;
    virtual void setOpacity(double opacity) = 0;
    // Starts an opacity animation; it only draws, the overlay times what follows.
    virtual void animateOpacity(double to, std::chrono::milliseconds duration, Curve curve) = 0;
    // Maps the window above all others without taking the focus.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    virtual bool isShown() const = 0;
};

} // namespace kelo::windows
