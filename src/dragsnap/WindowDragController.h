#pragma once

#include "dragsnap/DragSession.h"
#include "dragsnap/SnapAnimator.h"

#include "windows/WindowManagerService.h"

#include "platform/InputMonitor.h"
#include "platform/Platform.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

namespace kelo::windows {
class SnapPreviewOverlay;
}

namespace kelo::dragsnap {

class DragTargetPickerOverlay;
struct CursorScreen;

// Follows each left-button drag of another application's window through a
// listen-only input monitor. With Super held it classifies the drag once as a
// move or a resize: a move snaps into the free space beside a window picked in
// the "Align next to…" list, a resize makes the touching neighbours follow the
// moved edge. Main thread only; every input event is handled on a later turn, in
// arrival order, through `current()`.
// Its jobs span one file each: WindowDragController.cpp (making, the running
// controller, the listening), DragEventQueue.cpp (the events and their order),
// DragPress.cpp (the press and the Super state), DragTracking.cpp (the live frame
// and the move-or-resize choice), DragMoveTick.cpp (the move's target and its
// preview), DragPickerKeys.cpp (the "Align next to…" keys), DragResizeTick.cpp
// (the neighbours of a resize), DragMoveStart.cpp (the window manager's move
// asked for), DragMoveCarry.cpp (the move carried by Kelo) and DragDrop.cpp (the
// release and the glides).
class WindowDragController final : public QObject {
    Q_OBJECT
public:
    // The real desktop and the shared overlays.
    WindowDragController();
    WindowDragController(platform::Platform& platform, windows::SnapPreviewOverlay& preview,
                         DragTargetPickerOverlay& picker, QObject* parent = nullptr);
    ~WindowDragController() override;

    // The running controller (weak), set by its owner.
    static WindowDragController* current();
    static void setCurrent(WindowDragController* controller);

    // Starts the input monitor, or retries every 1.5 s until it can.
    void start();
    // Removes the monitor and ends the session, the preview and the picker.
    void stop();

    // `superHeld`: Super was down at the press (a press on a title bar or an edge
    // then may have to start the window manager's move or resize, see
    // DragMoveStart.cpp).
    void handleMouseDown(Point point, bool superHeld = false);
    void handleDrag(Point point, bool commandDown);
    void handleFlagsChanged(bool commandDown);
    void handleKey(std::int64_t keyCode, const std::optional<QString>& characters);
    void handleMouseUp(Point point);

    const std::optional<DragSession>& session() const { return session_; }
    bool commandHeld() const { return commandHeld_; }
    Point lastCursorPoint() const { return lastCursorPoint_; }
    SnapAnimator* activeAnimator() const { return activeAnimator_.get(); }
    bool isListening() const { return monitor_ && monitor_->isRunning(); }
    bool isRetrying() const { return retryTimer_ != nullptr; }

    static constexpr platform::Millis kRetryInterval{1500};
    static constexpr double kResizeThreshold = 6.0;
    static constexpr double kMoveThreshold = 1.5;
    static constexpr double kSmallestTarget = 40.0;
    static constexpr double kUnchangedTarget = 2.0;
    static constexpr double kEdgeThreshold = 1.5;
    static constexpr double kTouchTolerance = 3.0;
    // A Super press on a title bar or an edge that the window manager left alone:
    // how far the pointer goes, and how long Kelo then still waits for the window
    // manager's own move or resize, before asking for one.
    static constexpr double kMoveStartDistance = 6.0;
    static constexpr platform::Millis kMoveStartGrace{100};
    // After Kelo asked for a resize from the edge pressed: how long the window
    // manager has to begin it before Kelo asks for a move instead.
    static constexpr platform::Millis kResizeStartGrace{300};
    // After Kelo asked the window manager to end its move: how often it asks for
    // the pointer and the keyboard, and for how long.
    static constexpr platform::Millis kTakeOverRetry{10};
    static constexpr platform::Millis kTakeOverWait{500};

    // Key-position codes of the picker keys.
    static constexpr std::int64_t kKeyTab = 48;
    static constexpr std::int64_t kKeyDelete = 51;
    static constexpr std::int64_t kKeyDown = 125;
    static constexpr std::int64_t kKeyUp = 126;

private:
    void scheduleRetry();
    void onMouseEvent(const platform::MouseEvent& event);
    void onKeyDown(const platform::KeyEvent& event);
    void onModifiers(const platform::Modifiers& modifiers);
    void onFrameChanged(platform::WindowId window, const Rect& frame);
    void onWindowClosed(platform::WindowId window);
    void postDrag(Point point, bool commandDown);
    void post(std::function<void(WindowDragController&)> handler);

    std::optional<Rect> readLiveFrame();
    void armMoveStart(platform::WindowId window, Point press, const Rect& frame);
    void followMoveStart(Point cursor);
    void requestMoveStart();
    void disarmMoveStart();
    void takeOverMove();
    void retryTakeOver();
    void carryTo(Point cursor);
    void endCarriedMove();
    void moveTick(Point cursor);
    void resizeTick(Point cursor);
    void retargetFromPicker();
    void applyNeighborResizes(const std::vector<windows::SnapEngine::NeighborResize>& resizes,
                              const std::map<platform::WindowId, platform::WindowId>& windows);
    std::vector<windows::WindowManagerService::WindowBounds> obstacles();
    // Shows `target` in the persistent preview, `highlight` outlined.
    void showTarget(const Rect& target, const std::optional<Rect>& highlight,
                    const platform::ScreenInfo& screen);
    void endDragPreview();
    void startSnap(const CursorScreen& screen);
    void cancelAnimationOf(platform::WindowId window);
    // Puts a gliding window at its glide's target and waits for the window
    // manager's answer.
    void endGlideOf(platform::WindowId window);
    bool dragSnapEnabled() const;
    bool adjacentResizeEnabled() const;
    void playHaptic();

    platform::Platform& platform_;
    windows::SnapPreviewOverlay& preview_;
    DragTargetPickerOverlay& picker_;
    windows::WindowManagerService windowService_;
    std::unique_ptr<platform::InputMonitor> monitor_;
    std::unique_ptr<platform::Timer> retryTimer_;
    bool commandHeld_ = false;
    std::optional<DragSession> session_;
    std::shared_ptr<SnapAnimator> activeAnimator_; // the newest
    // Every glide started; each keeps itself alive while it runs.
    std::vector<std::weak_ptr<SnapAnimator>> animations_;
    Point lastCursorPoint_;
    // The dragged window's frame as its last configure event gave it.
    std::optional<Rect> notifiedFrame_;
    // The newest drag waiting to run; later drags before it runs only update it.
    struct PendingDrag {
        Point point;
        bool commandDown = false;
        bool open = true;
    };
    std::shared_ptr<PendingDrag> pendingDrag_;
    // A Super press on a title bar or an edge, until the window moves or Kelo
    // asked the window manager to move it (or to resize it from that edge).
    struct MoveStart {
        platform::WindowId window = 0;
        Point press;
        std::optional<platform::WindowSystem::FrameEdge> edge; // none: a move
        bool resizeAsked = false; // a resize from the edge pressed was asked for already
    };
    std::optional<MoveStart> moveStart_;
    std::unique_ptr<platform::Timer> moveStartTimer_;
    // The window manager's move, ended for the "Align next to…" list (see
    // DragMoveCarry.cpp): Kelo moves the window after the pointer until the button
    // goes up.
    struct CarriedMove {
        platform::WindowId window = 0;
        Point offset; // the frame's top-left from the cursor: the grab point kept
        Size size;
        std::chrono::steady_clock::time_point asked;
        bool endAsked = false; // the window manager was asked to end its move
        bool pointerHeld = false;
        bool gaveUp = false;             // the window manager kept the pointer
        std::optional<Point> lastCursor; // the position last moved to
        // While the window manager keeps the pointer: the cursor of the last drag
        // event, and whether the window manager stopped moving the window.
        std::optional<Point> seenCursor;
        bool keloMoves = false;
    };
    std::optional<CarriedMove> carry_;
    std::unique_ptr<platform::Timer> carryTimer_;

    static QPointer<WindowDragController> current_;
};

} // namespace kelo::dragsnap
