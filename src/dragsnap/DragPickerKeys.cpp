// WindowDragController's "Align next to…" keys: typing into the list or moving
// its selection picks the window the drop goes beside.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragLogText.h"
#include "dragsnap/DragMoveTarget.h"
#include "dragsnap/DragTargetPickerOverlay.h"

namespace kelo::dragsnap {

namespace SE = windows::SnapEngine;

void WindowDragController::handleKey(std::int64_t keyCode,
                                     const std::optional<QString>& characters) {
    if (!dragSnapEnabled() || !session_ || !commandHeld_ || session_->mode != SE::DragMode::move)
        return;
    DragTargetPickerState& state = picker_.state();
    switch (keyCode) {
    case kKeyTab:
    case kKeyDown:
        state.moveSelection(+1);
        break;
    case kKeyUp:
        state.moveSelection(-1);
        break;
    case kKeyDelete:
        state.deleteBackward();
        break;
    default:
        if (!characters || characters->isEmpty() || containsNonPrintableASCII(*characters))
            return;
        state.appendSearchText(*characters);
        break;
    }
    retargetFromPicker();
}

void WindowDragController::retargetFromPicker() {
    const auto screen = screenUnderCursor(lastCursorPoint_, platform_.screens());
    if (!screen)
        return;
    const auto picked = picker_.state().selectedCandidate();
    if (!picked)
        return;
    qCDebug(lcDrag, "%s \"%s\" %s %u (%s)", logtext::kTargetList,
            qUtf8Printable(picker_.state().searchText()), logtext::kPicksWindow, picked->windowID,
            qUtf8Printable(picked->title));
    const auto others = obstacles();
    const auto rects = boundsOf(others);
    const MoveTarget target = targetFor(picked, lastCursorPoint_, others, screen->visibleFrame);
    const Rect free = SE::availableRect(target.anchor, rects, screen->visibleFrame);
    playHaptic();
    if (free.width <= kSmallestTarget || free.height <= kSmallestTarget) {
        // No room beside the picked window: no target, so no preview either; the
        // picker's list still shows which window is picked.
        session_->lastAvailableRect.reset();
        endDragPreview();
        return;
    }
    session_->lastAvailableRect = free;
    showTarget(free, picked->bounds, screen->screen);
}

} // namespace kelo::dragsnap
