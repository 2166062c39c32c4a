#pragma once

#include "windows/AppIconCache.h"
#include "windows/WindowInfo.h"

#include "platform/Applications.h"
#include "platform/Platform.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace kelo::windows {

// The program's way to see and move other applications' windows. Stateless:
// create one where it is needed. Main thread only; every call answers at once
// (setFrame waits at most 250 ms for the window manager).
class WindowManagerService {
public:
    // One listed window without icon and identity (the drag code's obstacles).
    struct WindowBounds {
        platform::WindowId windowID = 0;
        platform::Pid pid = 0;
        QString appName;
        QString title; // the owner's name when untitled
        Rect bounds;   // top-left coordinates
    };

    // The window under a point: the client window and its process.
    struct HitResult {
        platform::WindowId window = 0;
        platform::Pid pid = 0;
        friend bool operator==(const HitResult&, const HitResult&) = default;
    };

    // Works on `platform`, or on Platform::current() at every call when null.
    explicit WindowManagerService(platform::Platform* platform = nullptr);

    // Owner names never listed (this program's own windows are also left out by
    // process id).
    static const QSet<QString>& excludedOwners();

    // Other applications' on-screen windows, front to back; at least 100 x 50.
    // With `iconCache`, application icons come from it and fill it.
    std::vector<WindowInfo> listWindows(AppIconCache* iconCache = nullptr);
    std::vector<WindowBounds> listWindowBounds();

    // Outer frame in top-left coordinates, or none (window gone).
    std::optional<Rect> frame(platform::WindowId window);

    // Asks for the outer frame (top-left coordinates) and answers the frame the
    // window took, read back once the window manager has answered the request,
    // or `rect` when it cannot be read. A non-finite rectangle is never sent.
    // `answered`, when given, tells whether the frame answered is the window
    // manager's answer to this request; false when the wait ran out first, and
    // the frame answered is then only where the window stood.
    Rect setFrame(platform::WindowId window, const Rect& rect, bool* answered = nullptr);

    // The window of a listed record, by its window number; none when it is gone.
    std::optional<platform::WindowId> axWindow(const WindowInfo& info);

    // The client window under a top-left point, or none (desktop, or more than
    // 32 levels between the hit and its client window).
    std::optional<HitResult> hitTestWindow(Point windowServerPoint);

    // The focused window of an application: for the frontmost one the active
    // window (when it is an ordinary window of another program), for any other
    // its topmost listed window.
    std::optional<platform::WindowId> focusedWindow(const platform::RunningApp& app);

    // The active window when it is an ordinary window of `front`, the process of
    // the app the caller has just found frontmost: the snap keys' path asks for
    // the front app once, not a second time here.
    std::optional<platform::WindowId> activeWindowOf(platform::Pid front);

    // Raises the window and gives it the focus.
    bool raise(platform::WindowId window);

    // How long setFrame waits for the window manager's answer. The wait ends as
    // soon as the answer is there (a few milliseconds); the bound is for a window
    // manager that is busy, or answers no round trip and leaves the frame as it is.
    static constexpr std::chrono::milliseconds kFrameWait{250};
    // Elements examined by the hit test climb: the hit and 31 ancestors.
    static constexpr int kClimbLimit = 32;

private:
    platform::Platform& platform() const;
    platform::Platform* platform_;
};

} // namespace kelo::windows
