#pragma once

#include "platform/Scheduler.h"
#include "platform/Screens.h"

#include <QtGlobal>

namespace kelo::cleaning {

// One veil of cleaning mode, as the controller drives it. The real one is a QML
// window (CleaningPanelWindow); tests use a recording fake.
class CleaningPanel {
public:
    virtual ~CleaningPanel() = default;
    // Covers the screen's whole frame; `primaryHeight` is the primary screen's
    // frame height, against which screen coordinates are flipped.
    virtual void cover(const platform::ScreenInfo& screen, double primaryHeight) = 0;
    virtual void setOpacity(double opacity) = 0;
    // Starts an opacity animation; the controller times what follows.
    virtual void animateOpacity(double to, platform::Millis duration) = 0;
    // Maps the veil above every other window without activating anything.
    virtual void orderFront() = 0;
    virtual void orderOut() = 0;
    // The veil's native window (made now if need be), 0 when it has none.
    virtual quint64 nativeWindow() = 0;
};

} // namespace kelo::cleaning
