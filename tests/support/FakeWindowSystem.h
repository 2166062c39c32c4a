#pragma once

#include "platform/WindowSystem.h"

#include <functional>
#include <map>
#include <vector>

namespace kelo::test {

// A scriptable desktop of windows. Tests add windows (front to back in the order
// added, unless reordered), read back the frame requests the code made, and may
// script the hit test and malformed listings.
class FakeWindowSystem final : public platform::WindowSystem {
public:
    struct Window {
        platform::WindowId id = 0;
        platform::Pid pid = 0;
        QString ownerName;
        QString title;
        Rect frame;
        std::int64_t layer = 0;
        bool onScreen = true;
        bool resizable = true; // false: size requests are ignored, moves still apply
        Size minSize;          // smaller size requests are raised to it
        std::optional<platform::WindowId> parent; // for hit-test trees
        bool isClient = true;
        Extents extents; // the window manager's decorations, none by default
        // A busy window manager: frame requests land only with landHeldFrames(),
        // after any wait for them is over, which ends unanswered.
        bool slow = false;
        QString windowClass; // WM_CLASS's class; empty: none
        // Off screen (another desktop, minimized) and refusing to come back.
        bool staysAway = false;
    };

    // Adds a window behind the ones already added (the first added is frontmost).
    Window& add(Window w);
    Window* find(platform::WindowId id);
    void remove(platform::WindowId id); // the window is gone from now on
    void bringToFront(platform::WindowId id);
    void setActive(std::optional<platform::WindowId> id);
    // Moves a window as its user would (emits frameChanged).
    void moveBy(platform::WindowId id, Rect newFrame);
    void landHeldFrames();

    // When set, windowList() answers this instead of the windows (malformed lists).
    std::optional<std::optional<std::vector<platform::RawWindowEntry>>> scriptedList;
    // When set, deepestWindowAt() answers through it; else the frontmost listed
    // window whose frame contains the point.
    std::function<std::optional<platform::WindowId>(Point)> scriptedHit;

    struct FrameRequest {
        platform::WindowId window;
        Rect frame;
    };
    std::vector<FrameRequest> frameRequests;
    // Called at each frame request, before it lands: what else had happened by then.
    std::function<void(const FrameRequest&)> onFrameRequest;
    std::vector<std::pair<platform::WindowId, Rect>> heldFrames; // of slow windows
    std::vector<platform::WindowId> raised;
    std::vector<platform::WindowId> broughtOnScreen;
    struct MoveStart {
        platform::WindowId window;
        Point rootPoint;
        friend bool operator==(const MoveStart&, const MoveStart&) = default;
    };
    std::vector<MoveStart> interactiveMoves;
    struct ResizeStart {
        platform::WindowId window;
        Point rootPoint;
        FrameEdge edge;
        friend bool operator==(const ResizeStart&, const ResizeStart&) = default;
    };
    std::vector<ResizeStart> interactiveResizes;
    std::vector<platform::WindowId> endedMoves; // endInteractiveMove() calls
    // holdPointer() answers this (false: another client, a window manager's move,
    // holds the pointer).
    bool pointerFree = true;
    bool holdingPointer = false;
    int pointerHolds = 0;
    int listCalls = 0;
    int frameReads = 0;
    int answerWaits = 0;

    // WindowSystem
    std::optional<std::vector<platform::RawWindowEntry>> windowList() override;
    std::optional<Rect> frame(platform::WindowId window) override;
    bool requestFrame(platform::WindowId window, const Rect& outerFrame) override;
    std::optional<FrameAnswer> awaitFrameAnswer(platform::WindowId window,
                                                std::chrono::milliseconds timeout) override;
    std::vector<platform::WindowId> windowsOfProcess(platform::Pid pid) override;
    std::optional<QString> title(platform::WindowId window) override;
    std::optional<platform::Pid> pidOf(platform::WindowId window) override;
    std::optional<QString> windowClass(platform::WindowId window) override;
    std::optional<platform::WindowId> activeWindow() override;
    std::optional<platform::WindowId> deepestWindowAt(Point rootPoint) override;
    std::optional<platform::WindowId> clientWindowOf(platform::WindowId window) override;
    std::optional<platform::WindowId> parentOf(platform::WindowId window) override;
    bool isClientWindow(platform::WindowId window) override;
    bool raise(platform::WindowId window) override;
    bool bringOnScreen(platform::WindowId window, std::chrono::milliseconds timeout) override;
    bool beginInteractiveMove(platform::WindowId window, Point rootPoint) override;
    bool beginInteractiveResize(platform::WindowId window, Point rootPoint,
                                FrameEdge edge) override;
    bool endInteractiveMove(platform::WindowId window) override;
    bool holdPointer() override;
    void releasePointer() override;
    QImage icon(platform::WindowId window, int preferredSize) override;
    Extents frameExtents(platform::WindowId window) override;

private:
    std::vector<Window> windows_; // front to back; includes non-client tree nodes
    std::optional<platform::WindowId> active_;
    std::vector<platform::WindowId> creationOrder_;
};

} // namespace kelo::test
