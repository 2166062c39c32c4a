// The resize tick of WindowDragController: neighbours follow the moved edge.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"

#include "windows/SnapPreviewOverlay.h"
#include "windows/WindowResizeService.h"

namespace kelo::dragsnap {

namespace SE = windows::SnapEngine;

void WindowDragController::resizeTick(Point cursor) {
    if (!adjacentResizeEnabled())
        return;
    const auto screen = screenUnderCursor(cursor, platform_.screens());
    if (!screen)
        return;

    DragSession& s = *session_;
    if (!s.neighborSnapshots) {
        std::vector<SE::WindowSnapshot> snapshots;
        std::map<platform::WindowId, platform::WindowId> elements;
        for (const auto& w : windowService_.listWindows()) {
            if (s.windowID ? w.windowID == *s.windowID : w.pid == s.pid)
                continue;
            snapshots.push_back({w.windowID, w.bounds});
            if (auto element = windowService_.axWindow(w))
                elements.emplace(w.windowID, *element);
        }
        s.neighborSnapshots = std::move(snapshots);
        s.neighborWindows = std::move(elements);
        // Windows Kelo placed side by side stand the edge gap apart.
        s.neighborGap = windows::WindowResizeService::edgeGap();
    }

    // Measured from the start of the drag, so each tick recomputes every
    // neighbour from its snapshot.
    const auto movements = SE::edgeMovements(s.originalFrame, s.lastLiveFrame, kEdgeThreshold);
    const auto resizes = SE::neighborResizes(movements, *s.neighborSnapshots, s.originalFrame,
                                             kTouchTolerance, s.neighborGap);
    if (resizes.empty())
        return;
    applyNeighborResizes(resizes, *s.neighborWindows);
    if (!s.firedResizeHaptic) {
        playHaptic();
        s.firedResizeHaptic = true;
    }
    const auto guide = guideRect(movements, s.lastLiveFrame);
    if (!guide)
        return;
    preview_.showPersistent(Rect{}, flippedRect(*guide, platform_.screens()), std::nullopt,
                            std::nullopt, screen->screen);
}

void WindowDragController::applyNeighborResizes(
    const std::vector<SE::NeighborResize>& resizes,
    const std::map<platform::WindowId, platform::WindowId>& windows) {
    for (const auto& r : resizes) {
        auto it = windows.find(r.windowID);
        if (it == windows.end())
            continue;
        // Written without waiting for the window manager: the next tick rewrites
        // every neighbour from its snapshot anyway.
        platform_.windows().requestFrame(it->second, r.newFrame);
    }
}

} // namespace kelo::dragsnap
