// WindowDragController's press: which window a session follows, from the hit test
// and the listing; and the Super state the drag events carry.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragLogText.h"

namespace kelo::dragsnap {

void WindowDragController::handleMouseDown(Point point, bool superHeld) {
    session_.reset();
    notifiedFrame_.reset();
    disarmMoveStart();
    endCarriedMove();
    if (!dragSnapEnabled() && !adjacentResizeEnabled()) {
        qCDebug(lcDrag, "mouseDown at %.*f,%.*f — %s", 0, point.x, 0, point.y, logtext::kBothOff);
        return;
    }
    const auto hit = windowService_.hitTestWindow(point);
    if (!hit) {
        qCDebug(lcDrag,
                "mouseDown at %.*f,%.*f — AX hit-test found no window (nil elementRef, or no "
                "ancestor with AXWindow role)",
                0, point.x, 0, point.y);
        return;
    }
    if (hit->pid == platform_.applications().ownPid()) {
        qCDebug(lcDrag, "mouseDown hit Kelo's own window — ignoring");
        return;
    }
    // Grabbing the window that is still gliding into place ends the glide first,
    // so the frame read next is the one the window keeps.
    endGlideOf(hit->window);
    const auto frame = windowService_.frame(hit->window);
    if (!frame) {
        qCDebug(lcDrag, "mouseDown hit pid %d but AXPosition/AXSize read failed", hit->pid);
        return;
    }

    // The hit test names the grabbed window exactly; matching by frame could
    // pick another window of the same application, which would then be left out
    // of the obstacles while the grabbed one counted as one.
    bool listed = false;
    long ofProcess = 0;
    for (const auto& w : windowService_.listWindows()) {
        if (w.pid != hit->pid)
            continue;
        ++ofProcess;
        listed = listed || w.windowID == hit->window;
    }
    if (!listed) {
        qCDebug(lcDrag, "mouseDown hit window %u of pid %d, which is not listed — ignoring",
                hit->window, hit->pid);
        return;
    }
    const std::optional<platform::WindowId> matched = hit->window;

    lastCursorPoint_ = point;
    DragSession s;
    s.window = hit->window;
    s.pid = hit->pid;
    s.windowID = matched;
    s.originalFrame = *frame;
    s.press = point;
    s.lastLiveFrame = *frame;
    session_ = s;
    qCDebug(lcDrag, "%s: pid=%d windowID=%u (correlated against %ld windows for that pid) frame=%s",
            logtext::kSessionStarted, s.pid, matched.value_or(0), ofProcess,
            qPrintable(describe(s.originalFrame)));
    // Only for a move that can snap or a resize that neighbours follow: with
    // the feature off, the press is left as the window manager took it.
    if (superHeld)
        armMoveStart(s.window, point, s.originalFrame);
}

void WindowDragController::handleFlagsChanged(bool commandDown) {
    commandHeld_ = commandDown;
}

} // namespace kelo::dragsnap
