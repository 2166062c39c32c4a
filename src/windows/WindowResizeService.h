#pragma once

#include "windows/WindowLayout.h"
#include "windows/WindowManagerService.h"

#include "platform/Applications.h"
#include "platform/Platform.h"
#include "platform/Screens.h"

#include <QString>

#include <optional>

namespace kelo::windows {

// Places an application's focused window in one of the ten layouts with the
// edge gap, cycles a repeated half through 1/2, 2/3 and 1/3, steps a window
// through preset sizes and places the partner window. Frames it answers are in
// screen coordinates (bottom-left origin). Main thread only.
class WindowResizeService {
public:
    // Works on `platform`, or on Platform::current() at every call when null.
    explicit WindowResizeService(platform::Platform* platform = nullptr);

    // The one instance that remembers the last half snap.
    static WindowResizeService& shared();

    // Places the frontmost application's focused window; the frame computed,
    // or none (no frontmost app, no focused window, no screen). `placedApp`, when
    // given, is set to the process of the window placed (left as it is when
    // nothing was).
    std::optional<Rect> snap(WindowLayout layout,
                             std::optional<platform::Pid>* placedApp = nullptr);

    // Places `app`'s focused window with the given share for halves; never
    // touches the cycle.
    std::optional<Rect> snap(const platform::RunningApp& app, WindowLayout layout, double fraction);

    // Places the focused window of the first other application in front-to-back
    // order; each process is tried once.
    std::optional<Rect> snapPartner(std::optional<platform::Pid> excludedPid, WindowLayout layout,
                                    double fraction);

    // "1/3", "2/3" or "3/3" while `layout` is the last half snapped.
    std::optional<QString> cycleIndicator(WindowLayout layout) const;

    struct StepResult {
        Rect frame;    // screen coordinates
        QString label; // "30%", "50%", "70%" or "90%"
    };
    // Grows or shrinks the frontmost focused window to the next preset width
    // share and centres it on its screen.
    std::optional<StepResult> stepResize(bool shrink);

    // The layout's frame on a screen, with the current gap.
    Rect layoutFrame(WindowLayout layout, const platform::ScreenInfo& screen) const;

    // The gap: `edgeGap` from the settings, clamped to 0...40, 0 when not a number.
    static double edgeGap();
    // A stored gap as every reader uses it: 0...40, 0 when not a finite number.
    static double clampGap(double raw);
    // The screen's visible frame inset by `gap` on all sides.
    static Rect workingArea(const platform::ScreenInfo& screen, double gap);
    // A half's frame with share `fraction` (1/2 gives the fixed half frames).
    static Rect halfFrame(WindowLayout half, const Rect& workingArea, double gap, double fraction);
    static bool framesMatch(const Rect& a, const Rect& b, double tolerance);

    // The screen whose frame holds the window's top-left corner.
    std::optional<platform::ScreenInfo> screenContaining(platform::WindowId window);
    // That screen, else the main screen, else the first one.
    std::optional<platform::ScreenInfo> screenOfPlacement(platform::WindowId window);
    // Writes a screen-coordinate frame to the window and answers the frame the
    // window manager gave it (top-left coordinates), or none when nothing was sent.
    std::optional<Rect> apply(platform::WindowId window, const platform::ScreenInfo& screen,
                              const Rect& frame);
    // The next frame of the half's cycle; the cycle fields change only when that
    // frame is usable.
    Rect cycledHalfFrame(WindowLayout half, const platform::ScreenInfo& screen,
                         platform::WindowId window);

    // The cycle state.
    std::optional<WindowLayout> lastCycleLayout() const { return lastCycleLayout_; }
    int lastCycleIndex() const { return lastCycleIndex_; }
    std::optional<double> lastCycleFraction() const { return lastCycleFraction_; }
    std::optional<Rect> lastCycleCGFrame() const { return lastCycleCGFrame_; }
    void resetCycle();

    static constexpr double kCycleTolerance = 24.0;
    static constexpr double kMaxGap = 40.0;

private:
    // Where a placement ended: the frame answered to the caller (screen
    // coordinates) and the window manager's frame after it (top-left).
    struct Settled {
        Rect frame;
        Rect given;
    };
    // Applies `target`; a window that keeps another size is placed again by the
    // size it took (see SettledPlacement). None when nothing was sent.
    std::optional<Settled> settle(platform::WindowId window, const platform::ScreenInfo& screen,
                                  WindowLayout layout, const Rect& target, bool centred = false);
    platform::Platform& platform() const;
    double primaryHeightOr(const platform::ScreenInfo& screen) const;

    platform::Platform* platform_;
    std::optional<WindowLayout> lastCycleLayout_;
    int lastCycleIndex_ = 0;
    std::optional<double> lastCycleFraction_;
    std::optional<Rect> lastCycleCGFrame_;
    // What the last cycling press asked for: a busy window manager may apply it
    // only after the wait for its answer, which then shows the old frame.
    std::optional<Rect> lastCycleAskedFrame_;
};

} // namespace kelo::windows
