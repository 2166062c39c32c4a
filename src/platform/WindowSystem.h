#pragma once

#include "platform/Geometry.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace kelo::platform {

// An X window: a managed client window, or any window of the tree (a frame, a
// title bar) when it comes out of a hit test. Equivalent of an accessibility
// element of a window.
using WindowId = std::uint32_t;
using Pid = std::int32_t;

// One entry of the server's on-screen window list, as loosely typed as the list
// itself: a field the server could not tell is absent, and the listing code
// decides what to skip.
struct RawWindowEntry {
    std::optional<std::uint32_t> number; // the client window's id
    std::optional<Pid> ownerPid;
    std::optional<QString> ownerName;  // the owning application's name
    std::optional<std::int64_t> layer; // 0 for normal and dialog windows
    std::optional<QString> name;       // the window's title
    std::optional<Rect> bounds;        // outer frame, top-left coordinates
};

// Other applications' windows: listing, reading and writing frames, the focused
// window, hit testing and raising. Every call answers at once; a window that has
// gone away is an answer (none, false), never an error.
class WindowSystem : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~WindowSystem() override = default;

    // On-screen windows front to back (mapped, on the current desktop or sticky,
    // not hidden), desktop and dock windows left out. None when the server gives
    // no list.
    virtual std::optional<std::vector<RawWindowEntry>> windowList() = 0;
    // The listing's entry of one window, none when the listing leaves it out. A
    // platform may answer it without naming every listed window's app.
    virtual std::optional<RawWindowEntry> windowEntry(WindowId window) {
        auto list = windowList();
        if (!list)
            return std::nullopt;
        for (auto& e : *list)
            if (e.number == window)
                return std::move(e);
        return std::nullopt;
    }

    // Outer frame in top-left coordinates, as the server knows it now.
    virtual std::optional<Rect> frame(WindowId window) = 0;

    // Asks the window manager to give the window this outer frame (top-left
    // coordinates). Answers false when the request could not be sent (the window
    // is gone). The frame changes later, when the window manager acts.
    virtual bool requestFrame(WindowId window, const Rect& outerFrame) = 0;

    // What the window manager made of the frame requests sent for a window.
    struct FrameAnswer {
        Rect frame; // the window's outer frame when the wait ended
        // The window manager had dealt with every request sent before the wait;
        // false when the time ran out first, and `frame` is then only the frame
        // as it stood (a busy window manager may still act on the requests).
        bool answered = false;
    };
    // Waits, at most `timeout`, until the window manager has answered the frame
    // requests sent so far for the window (none when the window is gone).
    virtual std::optional<FrameAnswer> awaitFrameAnswer(WindowId window,
                                                        std::chrono::milliseconds timeout) = 0;

    // The managed windows of one process, in the application's own order (oldest
    // first).
    virtual std::vector<WindowId> windowsOfProcess(Pid pid) = 0;
    // The same for several processes at once, process by process in the order
    // given: one read of the window list instead of one per process.
    virtual std::vector<WindowId> windowsOfProcesses(const std::vector<Pid>& pids) {
        std::vector<WindowId> out;
        for (Pid pid : pids)
            for (WindowId w : windowsOfProcess(pid))
                out.push_back(w);
        return out;
    }

    virtual std::optional<QString> title(WindowId window) = 0;
    // Several titles in one batch, in the order given; none for a window that is gone.
    virtual std::vector<std::optional<QString>> titles(const std::vector<WindowId>& windows) {
        std::vector<std::optional<QString>> out;
        for (WindowId w : windows)
            out.push_back(title(w));
        return out;
    }

    // The process owning a window (for a frame or decoration window, its client's
    // process).
    virtual std::optional<Pid> pidOf(WindowId window) = 0;
    // The class a client window gives itself (WM_CLASS's class, "XTerm"); none
    // when the window is gone or names none.
    virtual std::optional<QString> windowClass(WindowId window) = 0;

    // The window the window manager reports as active, when it is a managed
    // client window.
    virtual std::optional<WindowId> activeWindow() = 0;

    // Hit-test primitives. `deepestWindowAt` answers the innermost window of the
    // tree under a root point; `clientWindowOf` the managed client window that a
    // window belongs to (itself, or the client inside a frame); `parentOf` the
    // parent (none at the root); `isClientWindow` whether the window is a
    // managed client window (carries WM_STATE).
    virtual std::optional<WindowId> deepestWindowAt(Point rootPoint) = 0;
    virtual std::optional<WindowId> clientWindowOf(WindowId window) = 0;
    virtual std::optional<WindowId> parentOf(WindowId window) = 0;
    virtual bool isClientWindow(WindowId window) = 0;

    // Raises the window and gives it the focus (as a pager would). False when the
    // window is gone.
    virtual bool raise(WindowId window) = 0;

    // Brings a window that is on another desktop, or minimized, onto the current
    // desktop and restores it (as a pager would), waiting at most `timeout` for
    // the window manager. True when it is then on screen (at once for a window
    // already there); false when it is gone or stays where it was.
    virtual bool bringOnScreen(WindowId window, std::chrono::milliseconds timeout) = 0;

    // Asks the window manager to start its own interactive move of the window, as
    // if the user had begun dragging its title bar at `rootPoint` with the left
    // button (still held). False when the window is gone.
    virtual bool beginInteractiveMove(WindowId window, Point rootPoint) = 0;
    // The edges and corners of a window's frame, clockwise from the top left.
    enum class FrameEdge { topLeft, top, topRight, right, bottomRight, bottom, bottomLeft, left };
    // Asks the window manager to start its own interactive resize of the window
    // from `edge`, as if the user had begun dragging that edge of its frame at
    // `rootPoint` with the left button (still held). False when the window is gone.
    virtual bool beginInteractiveResize(WindowId window, Point rootPoint, FrameEdge edge) = 0;
    // Asks the window manager to end its interactive move or resize of the window
    // at once, wherever it is in it. Not every window manager does. False when the
    // window is gone.
    virtual bool endInteractiveMove(WindowId window) = 0;

    // Holds the pointer for Kelo until releasePointer(), as a window manager does
    // for its own move: motion and the button's release reach no other client (the
    // window manager included); Kelo's listen-only monitor still sees them. False
    // when another client holds it.
    virtual bool holdPointer() = 0;
    virtual void releasePointer() = 0;

    // The window's own icon (_NET_WM_ICON), the size nearest `preferredSize`.
    virtual QImage icon(WindowId window, int preferredSize) = 0;

    // The frame of the window manager's decorations around the client
    // (left, right, top, bottom), zero when unknown.
    struct Extents {
        double left = 0, right = 0, top = 0, bottom = 0;
    };
    virtual Extents frameExtents(WindowId window) = 0;

signals:
    // A managed window's outer frame changed (from the server's configure events).
    void frameChanged(kelo::platform::WindowId window, kelo::Rect frame);
    // A managed window was destroyed or unmapped.
    void windowClosed(kelo::platform::WindowId window);
    // The active window changed; 0 when no window is active.
    void activeWindowChanged(kelo::platform::WindowId window);
};

} // namespace kelo::platform
