// WindowDragController's move tick: the free room beside the picked window or the
// cursor becomes the drop target, shown in the persistent preview.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragLogText.h"
#include "dragsnap/DragMoveTarget.h"
#include "dragsnap/DragTargetPickerOverlay.h"

#include "windows/SnapPreviewOverlay.h"

namespace kelo::dragsnap {

namespace SE = windows::SnapEngine;
using windows::WindowManagerService;

// Every listed window but the dragged one, matched by window ID when the session has one, else by
// pid, which drops every window of that process; session_ must be set.
std::vector<WindowManagerService::WindowBounds> WindowDragController::obstacles() {
    auto list = windowService_.listWindowBounds();
    std::erase_if(list, [this](const WindowManagerService::WindowBounds& w) {
        return session_->windowID ? w.windowID == *session_->windowID : w.pid == session_->pid;
    });
    return list;
}

// Runs on each motion of a move drag with a session set. It rebuilds the list's candidates from
// the current obstacles, shows the list on the first tick, then searches free room from the anchor
// and touches the preview only when the room or the outlined window changed.
void WindowDragController::moveTick(Point cursor) {
    if (!dragSnapEnabled())
        return;
    const auto screen = screenUnderCursor(cursor, platform_.screens());
    if (!screen)
        return;
    session_->tickCursor = cursor;

    const auto others = obstacles();
    std::vector<DragTargetPickerState::Candidate> candidates;
    candidates.reserve(others.size());
    for (const auto& w : others)
        candidates.push_back({w.windowID, w.pid, w.appName, w.title, w.bounds});
    DragTargetPickerState& state = picker_.state();
    state.setCandidates(std::move(candidates));
    state.updateOrder(cursor);

    if (!session_->pickerShown) {
        picker_.show(cursor, screen->screen);
        session_->pickerShown = true;
        // A list that could not take the keyboard means another client holds it, so takeOverMove
        // asks the window manager to end its move and let Kelo carry the window.
        if (!picker_.holdsKeyboard())
            takeOverMove();
    }

    const MoveTarget target =
        targetFor(state.selectedCandidate(), cursor, others, screen->visibleFrame);
    const std::vector<Rect> rects = boundsOf(others);
    const Rect free = SE::availableRect(target.anchor, rects, screen->visibleFrame);

    // The bound is exclusive: a room exactly kSmallestTarget wide or high is refused as well.
    if (free.width <= kSmallestTarget || free.height <= kSmallestTarget) {
        qCDebug(lcDrag, "move: %ld obstacles, anchor=%s → %s (%s), skipping this tick",
                static_cast<long>(rects.size()), qPrintable(describe(target.anchor)),
                logtext::kTooSmall, qPrintable(describe(free)));
        // A release now snaps nothing, so nothing may look like a target.
        session_->lastAvailableRect.reset();
        endDragPreview();
        return;
    }
    // kUnchangedTarget lets a room that only shifts slightly keep the shown preview, log nothing
    // and play no haptic.
    if (session_->lastAvailableRect &&
        rectsApproximatelyEqual(*session_->lastAvailableRect, free, kUnchangedTarget)) {
        // The same room, reached beside another window: outline that one.
        if (target.highlight != session_->shownHighlight)
            showTarget(*session_->lastAvailableRect, target.highlight, screen->screen);
        return;
    }

    qCDebug(lcDrag, "move: %ld obstacles %s, anchor=%s → rect=%s (screen bounds=%s)",
            static_cast<long>(rects.size()), qPrintable(describe(rects)),
            qPrintable(describe(target.anchor)), qPrintable(describe(free)),
            qPrintable(describe(screen->visibleFrame)));
    // The haptic marks a change of target, not the first target a drag finds.
    if (session_->lastAvailableRect)
        playHaptic();
    session_->lastAvailableRect = free;
    showTarget(free, target.highlight, screen->screen);
}

// Records the outline before showing, so the next tick can compare highlights; both rectangles are
// flipped to bottom-left coordinates for the preview.
void WindowDragController::showTarget(const Rect& target, const std::optional<Rect>& highlight,
                                      const platform::ScreenInfo& screen) {
    session_->shownHighlight = highlight;
    std::optional<Rect> outline;
    if (highlight)
        outline = flippedRect(*highlight, platform_.screens());
    preview_.showPersistent(flippedRect(target, platform_.screens()), std::nullopt, outline,
                            std::nullopt, screen);
    // The preview covers the whole screen: the list must stay visible above it.
    picker_.keepAbove();
}

// Only a persistent preview belongs to the drag; a non-persistent one is left as it is.
void WindowDragController::endDragPreview() {
    if (!preview_.isPersistent())
        return;
    preview_.setPersistent(false);
    preview_.hide();
}

} // namespace kelo::dragsnap
