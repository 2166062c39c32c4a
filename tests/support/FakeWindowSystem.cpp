/*
 * Keeps the fake desktop as a front-to-back vector of windows plus a list of ids in the order they
 * were added, so hit tests and listings follow the stacking while windowsOfProcess follows
 * creation. Queries look windows up by id through find, so an unknown or removed id gives an empty
 * answer, and most overrides log their call for tests to read back. requestFrame applies the size
 * rules, then either lands the frame with frameChanged or, for slow windows, holds it until
 * landHeldFrames.
 */
#include "FakeWindowSystem.h"

#include <algorithm>

namespace kelo::test {

using platform::WindowId;

// The returned reference points into windows_, so a later add, remove or bringToFront may
// invalidate it.
FakeWindowSystem::Window& FakeWindowSystem::add(Window w) {
    creationOrder_.push_back(w.id);
    windows_.push_back(std::move(w));
    return windows_.back();
}

FakeWindowSystem::Window* FakeWindowSystem::find(WindowId id) {
    for (auto& w : windows_)
        if (w.id == id)
            return &w;
    return nullptr;
}

// windowClosed is emitted even when no window had this id.
void FakeWindowSystem::remove(WindowId id) {
    std::erase_if(windows_, [id](const Window& w) { return w.id == id; });
    std::erase(creationOrder_, id);
    if (active_ == id)
        active_.reset();
    emit windowClosed(id);
}

// The copy is taken before erase invalidates the iterator; the creation order is left alone.
void FakeWindowSystem::bringToFront(WindowId id) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [id](const Window& w) { return w.id == id; });
    if (it == windows_.end())
        return;
    Window w = *it;
    windows_.erase(it);
    windows_.insert(windows_.begin(), w);
}

void FakeWindowSystem::setActive(std::optional<WindowId> id) {
    active_ = id;
    emit activeWindowChanged(id.value_or(0));
}

void FakeWindowSystem::moveBy(WindowId id, Rect newFrame) {
    if (auto* w = find(id)) {
        w->frame = newFrame;
        emit frameChanged(id, newFrame);
    }
}

// A scriptedList holding an empty inner optional makes the listing fail; listCalls counts scripted
// answers too.
std::optional<std::vector<platform::RawWindowEntry>> FakeWindowSystem::windowList() {
    ++listCalls;
    if (scriptedList)
        return *scriptedList;
    std::vector<platform::RawWindowEntry> out;
    for (const auto& w : windows_) {
        if (!w.isClient || !w.onScreen)
            continue;
        out.push_back({w.id, w.pid, w.ownerName, w.layer, w.title, w.frame});
    }
    return out;
}

std::optional<Rect> FakeWindowSystem::frame(WindowId window) {
    ++frameReads;
    if (auto* w = find(window))
        return w->frame;
    return std::nullopt;
}

// The request is logged before the lookup, so requests for unknown windows show too. A
// non-resizable 500 x 400 window asked for 800 x 600 keeps 500 x 400 at the new position; a 600 x
// 300 minimum turns a 500 x 400 request into 600 x 400.
bool FakeWindowSystem::requestFrame(WindowId window, const Rect& outerFrame) {
    frameRequests.push_back({window, outerFrame});
    if (onFrameRequest)
        onFrameRequest(frameRequests.back());
    auto* w = find(window);
    if (!w)
        return false;
    Rect next = outerFrame;
    if (!w->resizable) {
        next.width = w->frame.width;
        next.height = w->frame.height;
    }
    next.width = std::max(next.width, w->minSize.width);
    next.height = std::max(next.height, w->minSize.height);
    if (w->slow) {
        heldFrames.push_back({window, next});
        return true;
    }
    if (next != w->frame) {
        w->frame = next;
        emit frameChanged(window, next);
    }
    return true;
}

void FakeWindowSystem::landHeldFrames() {
    // Moving the list out first keeps requests made by frameChanged handlers for the next call;
    // windows removed meanwhile and unchanged frames are skipped.
    auto held = std::move(heldFrames);
    heldFrames.clear();
    for (const auto& [window, next] : held)
        if (auto* w = find(window); w && next != w->frame) {
            w->frame = next;
            emit frameChanged(window, next);
        }
}

// The timeout is ignored; a slow window answers with its old frame and the second field false.
std::optional<platform::WindowSystem::FrameAnswer>
FakeWindowSystem::awaitFrameAnswer(WindowId window, std::chrono::milliseconds) {
    ++answerWaits;
    auto* w = find(window);
    if (!w)
        return std::nullopt;
    return FrameAnswer{w->frame, !w->slow};
}

// Follows creation order, so raising a window does not reorder the result; off-screen windows
// count.
std::vector<WindowId> FakeWindowSystem::windowsOfProcess(platform::Pid pid) {
    std::vector<WindowId> out;
    for (WindowId id : creationOrder_)
        if (auto* w = find(id); w && w->isClient && w->pid == pid)
            out.push_back(id);
    return out;
}

std::optional<QString> FakeWindowSystem::title(WindowId window) {
    if (auto* w = find(window))
        return w->title;
    return std::nullopt;
}

std::optional<QString> FakeWindowSystem::windowClass(WindowId window) {
    auto* w = find(window);
    if (!w || w->windowClass.isEmpty())
        return std::nullopt;
    return w->windowClass;
}

std::optional<platform::Pid> FakeWindowSystem::pidOf(WindowId window) {
    auto* w = find(window);
    if (!w)
        return std::nullopt;
    if (!w->isClient)
        if (auto c = clientWindowOf(window))
            if (auto* cw = find(*c))
                return cw->pid;
    return w->pid;
}

std::optional<WindowId> FakeWindowSystem::activeWindow() {
    if (active_ && find(*active_))
        return active_;
    return std::nullopt;
}

// Left and top edges are inside, right and bottom are not, so frames that touch never share a
// point.
std::optional<WindowId> FakeWindowSystem::deepestWindowAt(Point p) {
    if (scriptedHit)
        return scriptedHit(p);
    for (const auto& w : windows_) {
        if (!w.isClient || !w.onScreen)
            continue;
        const Rect& f = w.frame;
        if (p.x >= f.minX() && p.x < f.maxX() && p.y >= f.minY() && p.y < f.maxY())
            return w.id;
    }
    return std::nullopt;
}

// A decoration node gives the frontmost client whose parent it is.
std::optional<WindowId> FakeWindowSystem::clientWindowOf(WindowId window) {
    auto* w = find(window);
    if (!w)
        return std::nullopt;
    if (w->isClient)
        return window;
    // A decoration node: the client among its children.
    for (const auto& c : windows_)
        if (c.isClient && c.parent == window)
            return c.id;
    return std::nullopt;
}

std::optional<WindowId> FakeWindowSystem::parentOf(WindowId window) {
    if (auto* w = find(window))
        return w->parent;
    return std::nullopt;
}

bool FakeWindowSystem::isClientWindow(WindowId window) {
    auto* w = find(window);
    return w && w->isClient;
}

bool FakeWindowSystem::raise(WindowId window) {
    raised.push_back(window);
    if (!find(window))
        return false;
    bringToFront(window);
    setActive(window);
    return true;
}

// A staysAway window remains off screen and answers false; only windows that really come back are
// logged.
bool FakeWindowSystem::bringOnScreen(WindowId window, std::chrono::milliseconds) {
    auto* w = find(window);
    if (!w)
        return false;
    if (!w->onScreen && !w->staysAway) {
        w->onScreen = true;
        broughtOnScreen.push_back(window);
    }
    return w->onScreen;
}

bool FakeWindowSystem::beginInteractiveMove(WindowId window, Point rootPoint) {
    interactiveMoves.push_back({window, rootPoint});
    return find(window) != nullptr;
}

bool FakeWindowSystem::beginInteractiveResize(WindowId window, Point rootPoint, FrameEdge edge) {
    interactiveResizes.push_back({window, rootPoint, edge});
    return find(window) != nullptr;
}

bool FakeWindowSystem::endInteractiveMove(WindowId window) {
    endedMoves.push_back(window);
    return find(window) != nullptr;
}

// Once held, the pointer stays held, even if pointerFree turns false, until releasePointer.
bool FakeWindowSystem::holdPointer() {
    ++pointerHolds;
    holdingPointer = holdingPointer || pointerFree;
    return holdingPointer;
}

void FakeWindowSystem::releasePointer() {
    holdingPointer = false;
}

QImage FakeWindowSystem::icon(WindowId, int) {
    return {};
}

platform::WindowSystem::Extents FakeWindowSystem::frameExtents(WindowId window) {
    if (auto* w = find(window))
        return w->extents;
    return {};
}

} // namespace kelo::test
