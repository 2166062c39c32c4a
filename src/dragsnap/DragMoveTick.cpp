// The move tick and the picker keys of WindowDragController.
#include "dragsnap/WindowDragController.h"

#include "dragsnap/DragGeometry.h"
#include "dragsnap/DragLog.h"
#include "dragsnap/DragTargetPickerOverlay.h"

#include "windows/SnapPreviewOverlay.h"
#include "windows/WindowResizeService.h"

namespace kelo::dragsnap {

namespace SE = windows::SnapEngine;
using windows::WindowManagerService;

namespace {

struct Target {
    Point anchor;
    std::optional<Rect> highlight;
};

// The point to search from: just beside the picked window's side nearest the
// cursor, else the cursor itself. The gaps snapped windows keep count as the
// picked window's edge, so the search never lands inside one.
Target targetFor(const std::optional<DragTargetPickerState::Candidate>& picked, Point cursor,
                 const std::vector<WindowManagerService::WindowBounds>& others,
                 const Rect& visible) {
    if (!picked)
        return {cursor, std::nullopt};
    std::vector<Rect> around;
    around.reserve(others.size());
    for (const auto& w : others)
        if (w.windowID != picked->windowID)
            around.push_back(w.bounds);
    const double reach =
        windows::WindowResizeService::edgeGap() + WindowDragController::kTouchTolerance;
    return {SE::probeBeside(picked->bounds, cursor, around, visible, reach).point, picked->bounds};
}

std::vector<Rect> boundsOf(const std::vector<WindowManagerService::WindowBounds>& list) {
    std::vector<Rect> out;
    out.reserve(list.size());
    for (const auto& w : list)
        out.push_back(w.bounds);
    return out;
}

} // namespace

std::vector<WindowManagerService::WindowBounds> WindowDragController::obstacles() {
    auto list = windowService_.listWindowBounds();
    std::erase_if(list, [this](const WindowManagerService::WindowBounds& w) {
        return session_->windowID ? w.windowID == *session_->windowID : w.pid == session_->pid;
    });
    return list;
}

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
        if (!picker_.holdsKeyboard())
            takeOverMove();
    }

    const Target target =
        targetFor(state.selectedCandidate(), cursor, others, screen->visibleFrame);
    const std::vector<Rect> rects = boundsOf(others);
    const Rect free = SE::availableRect(target.anchor, rects, screen->visibleFrame);

    if (free.width <= kSmallestTarget || free.height <= kSmallestTarget) {
        qCDebug(lcDrag, "move: %ld obstacles, anchor=%s → rect too small (%s), skipping this tick",
                static_cast<long>(rects.size()), qPrintable(describe(target.anchor)),
                qPrintable(describe(free)));
        // A release now snaps nothing, so nothing may look like a target.
        session_->lastAvailableRect.reset();
        endDragPreview();
        return;
    }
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
    if (session_->lastAvailableRect)
        playHaptic();
    session_->lastAvailableRect = free;
    showTarget(free, target.highlight, screen->screen);
}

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
    qCDebug(lcDrag, "target list \"%s\" picks window %u (%s)",
            qUtf8Printable(picker_.state().searchText()), picked->windowID,
            qUtf8Printable(picked->title));
    const auto others = obstacles();
    const auto rects = boundsOf(others);
    const Target target = targetFor(picked, lastCursorPoint_, others, screen->visibleFrame);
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
