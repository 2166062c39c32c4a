/*
 * Computes target frames for window layouts on a screen's visible frame inset by the edge gap, and
 * sends them through WindowManagerService. It converts between its own screen coordinates
 * (bottom-left origin) and the window manager's top-left ones using the primary screen's height.
 * settle sends a frame, and when the window manager answers with another size, it places the
 * window again by that size. cycledHalfFrame writes the cycle fields and snap overwrites one of
 * them with the frame the window took, so the next press of the same half recognises the window
 * and moves on to the next share. The app-taking snap and snapPartner use the same layout maths
 * but never touch that state.
 */
#include "windows/WindowResizeService.h"

#include "platform/SettingKeys.h"

#include "windows/ScreenGeometry.h"
#include "windows/SettledPlacement.h"
#include "windows/WindowsLog.h"

#include "platform/Settings.h"

#include <array>
#include <cmath>

namespace kelo::windows {

using platform::ScreenInfo;
using platform::WindowId;

namespace {

// Shares of a cycling half by cycle index: 0 gives 1/2, 1 gives 2/3 and 2 gives 1/3, so a fourth
// press comes back to 1/2.
const std::array<double, 3> kCycleFractions = {1.0 / 2.0, 2.0 / 3.0, 1.0 / 3.0};

// A frame worth sending is finite, with positive width and height; a NaN size fails both
// comparisons and is refused too.
bool usable(const Rect& r) {
    return r.isFinite() && r.width > 0 && r.height > 0;
}

} // namespace

// Keeps only the pointer; platform() picks the platform anew at each call.
WindowResizeService::WindowResizeService(platform::Platform* platform) : platform_(platform) {}

// Built at its first call with no platform, so it always works on Platform::current(); its cycle
// state lasts as long as the program.
WindowResizeService& WindowResizeService::shared() {
    static WindowResizeService instance;
    return instance;
}

platform::Platform& WindowResizeService::platform() const {
    return platform_ ? *platform_ : platform::Platform::current();
}

double WindowResizeService::edgeGap() {
    // Limited to 0...40 (infinities too); anything that is not a number is 0.
    return readNumber(Settings::shared(), settingkeys::edgeGap);
}

// NaN gives 0; anything else is clamped, so -5 gives 0, and 55 or +infinity give 40.
double WindowResizeService::clampGap(double raw) {
    // As the settings table limits a stored gap.
    return std::isnan(raw) ? 0 : std::clamp(raw, 0.0, kMaxGap);
}

// Example: a visible frame {0, 0, 1440, 875} with gap 8 gives {8, 8, 1424, 859}. A gap of half the
// width or more leaves a width of zero or less, which usable() later refuses.
Rect WindowResizeService::workingArea(const ScreenInfo& screen, double gap) {
    const Rect& v = screen.visibleFrame;
    return {v.x + gap, v.y + gap, v.width - 2 * gap, v.height - 2 * gap};
}

// Half the gap comes off the half's inner side, so halves of shares f and 1 - f leave exactly the
// gap between them. For a left half in a {8, 8, 1424, 859} area with gap 8 and share 1/2, the
// width is 712 - 4 = 708; the right half is pinned to the area's right edge, at x = 8 + 1424 - 708
// = 724.
Rect WindowResizeService::halfFrame(WindowLayout half, const Rect& a, double gap, double fraction) {
    const double hg = gap / 2;
    switch (half) {
    case WindowLayout::leftHalf:
        return {a.minX(), a.minY(), fraction * a.width - hg, a.height};
    case WindowLayout::rightHalf: {
        double w = fraction * a.width - hg;
        return {a.minX() + a.width - w, a.minY(), w, a.height};
    }
    // With a bottom-left origin, the top half ends at the area's top edge, so its y is that edge
    // minus its height.
    case WindowLayout::topHalf: {
        double h = fraction * a.height - hg;
        return {a.minX(), a.minY() + a.height - h, a.width, h};
    }
    case WindowLayout::bottomHalf:
        return {a.minX(), a.minY(), a.width, fraction * a.height - hg};
    // Layouts that are not halves get the whole working area.
    default:
        return a;
    }
}

// Gives the same half frames as halfFrame with share 1/2, plus the four quarters, the whole area
// and a centred 60 % frame.
Rect WindowResizeService::layoutFrame(WindowLayout layout, const ScreenInfo& screen) const {
    const double g = edgeGap();
    const Rect a = workingArea(screen, g);
    const double hg = g / 2;
    const double halfW = a.width / 2 - hg;
    const double halfH = a.height / 2 - hg;
    // Right and top pieces start half a gap past the middle: with a 1424 wide area at x 8 and gap
    // 8, that is 8 + 712 + 4 = 724.
    const double rightX = a.minX() + a.width / 2 + hg;
    const double topY = a.minY() + a.height / 2 + hg;
    switch (layout) {
    case WindowLayout::leftHalf:
        return {a.minX(), a.minY(), halfW, a.height};
    case WindowLayout::rightHalf:
        return {rightX, a.minY(), halfW, a.height};
    case WindowLayout::topHalf:
        return {a.minX(), topY, a.width, halfH};
    case WindowLayout::bottomHalf:
        return {a.minX(), a.minY(), a.width, halfH};
    case WindowLayout::topLeft:
        return {a.minX(), topY, halfW, halfH};
    case WindowLayout::topRight:
        return {rightX, topY, halfW, halfH};
    case WindowLayout::bottomLeft:
        return {a.minX(), a.minY(), halfW, halfH};
    case WindowLayout::bottomRight:
        return {rightX, a.minY(), halfW, halfH};
    case WindowLayout::maximize:
        return a;
    // Takes 60 % of the area each way, centred: for 1424 x 859 at (8, 8), the result is a 854.4 x
    // 515.4 frame at (292.8, 179.8).
    case WindowLayout::center:
        return {a.minX() + (a.width - 0.6 * a.width) / 2,
                a.minY() + (a.height - 0.6 * a.height) / 2, 0.6 * a.width, 0.6 * a.height};
    }
    // Reached only for a value outside the listed layouts.
    return a;
}

// All four values must differ by strictly less than `tolerance`; a difference equal to it counts
// as no match.
bool WindowResizeService::framesMatch(const Rect& a, const Rect& b, double tolerance) {
    return std::abs(a.minX() - b.minX()) < tolerance && std::abs(a.minY() - b.minY()) < tolerance &&
           std::abs(a.width - b.width) < tolerance && std::abs(a.height - b.height) < tolerance;
}

// The height used to turn screen coordinates into top-left ones and back: the primary screen's, or
// this screen's own frame height when there is no primary one.
double WindowResizeService::primaryHeightOr(const ScreenInfo& screen) const {
    return ScreenGeometry::primaryHeight(platform().screens()).value_or(screen.frame.height);
}

// The window's frame comes in top-left coordinates, so its origin is converted before the screens
// are searched. The result is none when the window is gone or no screen holds that point.
std::optional<ScreenInfo> WindowResizeService::screenContaining(WindowId window) {
    auto f = WindowManagerService(&platform()).frame(window);
    if (!f)
        return std::nullopt;
    auto& screens = platform().screens();
    Point p = ScreenGeometry::convert(f->origin(), screens, 0);
    return ScreenGeometry::screenContaining(p, screens.screens());
}

// Answers none only when no screen holds the window and the list has neither a main screen nor any
// entry.
std::optional<ScreenInfo> WindowResizeService::screenOfPlacement(WindowId window) {
    if (auto s = screenContaining(window))
        return s;
    auto& screens = platform().screens();
    if (auto s = screens.mainScreen())
        return s;
    auto list = screens.screens();
    if (list.empty())
        return std::nullopt;
    return list.front();
}

std::optional<Rect> WindowResizeService::apply(WindowId window, const ScreenInfo& screen,
                                               const Rect& frame) {
    // Nothing is sent for a frame that is not finite or has no area: the caller gets none and a
    // warning is logged.
    if (!usable(frame)) {
        qCWarning(lcWindows) << "not applying an unusable frame to window" << window;
        return std::nullopt;
    }
    // setFrame takes top-left coordinates, so the screen-coordinate frame is flipped with the
    // primary height first.
    const Rect target = ScreenGeometry::convert(frame, primaryHeightOr(screen));
    return WindowManagerService(&platform()).setFrame(window, target);
}

std::optional<WindowResizeService::Settled>
WindowResizeService::settle(WindowId window, const ScreenInfo& screen, WindowLayout layout,
                            const Rect& target, bool centred) {
    if (!usable(target))
        return std::nullopt;
    // One height serves both requests, so the first and the second frame are converted alike.
    const double h0 = primaryHeightOr(screen);
    WindowManagerService wms(&platform());
    bool answered = false;
    const Rect given = wms.setFrame(window, ScreenGeometry::convert(target, h0), &answered);
    const Size size{given.width, given.height};
    // Only the window manager's answer to this request counts: a frame read
    // before it (the wait ran out, or the window manager was still restoring a
    // full-screen window's old frame) says nothing about what the window accepts.
    // An answer that left the frame as it was does: a fixed-size window already
    // against the target's edge stays where it is, and the preview shows it there.
    if (!answered || !usable(given) || !SettledPlacement::sizeDiffers(size, target))
        return Settled{target, given};
    // The window took another size: the layout decides where a frame of that size goes against the
    // target (`centred` keeps it centred), and it is sent once more. That second request's
    // answered flag is not asked for; the frame it returns becomes `given`.
    const Rect placed = SettledPlacement::place(layout, target, size, screen.visibleFrame, centred);
    qCDebug(lcWindows) << "window" << window << "keeps its size" << size.width << "x" << size.height
                       << "; placed by it";
    const Rect again = wms.setFrame(window, ScreenGeometry::convert(placed, h0));
    return Settled{placed, again};
}

Rect WindowResizeService::cycledHalfFrame(WindowLayout half, const ScreenInfo& screen,
                                          WindowId window) {
    const double g = edgeGap();
    const Rect a = workingArea(screen, g);
    const auto current = WindowManagerService(&platform()).frame(window);
    // Starts at 1/2 unless this press repeats the last half on the window that half left.
    int index = 0;
    auto matches = [&](const std::optional<Rect>& known) {
        return current && known && framesMatch(*current, *known, kCycleTolerance);
    };
    // The window counts as the one the last press placed when it lies within 24 pt of either the
    // frame it took or the frame asked for. After 2/3 (index 1), the next press gives (1 + 1) % 3
    // = 2, the 1/3 share; the press after that gives index 0 again.
    if (lastCycleLayout_ == half && (matches(lastCycleCGFrame_) || matches(lastCycleAskedFrame_)))
        index = (lastCycleIndex_ + 1) % 3;
    const double f = kCycleFractions[index];
    const Rect frame = halfFrame(half, a, g, f);
    if (!usable(frame))
        return frame; // nothing will be placed: the last half snap still stands
    lastCycleLayout_ = half;
    lastCycleIndex_ = index;
    lastCycleFraction_ = f;
    // Stored in top-left coordinates, as WindowManagerService::frame answers, so the next press
    // compares like with like; snap later replaces the first field with the frame the window took.
    lastCycleCGFrame_ = ScreenGeometry::convert(frame, primaryHeightOr(screen));
    lastCycleAskedFrame_ = lastCycleCGFrame_;
    return frame;
}

std::optional<Rect> WindowResizeService::snap(WindowLayout layout,
                                              std::optional<platform::Pid>* placedApp) {
    auto& p = platform();
    // The front app's process is all the move needs: naming the app would delay it.
    auto front = p.applications().frontmostAppPid();
    if (!front)
        return std::nullopt;
    // Only the active window of that process is placed; no other window of it is looked for.
    auto window = WindowManagerService(&p).activeWindowOf(*front);
    if (!window)
        return std::nullopt;
    auto screen = screenOfPlacement(*window);
    if (!screen)
        return std::nullopt;
    const bool cycling = isCyclingLayout(layout);
    const Rect frame =
        cycling ? cycledHalfFrame(layout, *screen, *window) : layoutFrame(layout, *screen);
    // When this check fails, cycledHalfFrame has already left the cycle fields as they were, so
    // the whole call changes nothing.
    if (!usable(frame))
        return std::nullopt;
    // Any other layout ends the cycle: the next half press starts at 1/2, and cycleIndicator
    // answers none.
    if (!cycling)
        lastCycleLayout_.reset();
    auto settled = settle(*window, *screen, layout, frame);
    if (!settled)
        return std::nullopt;
    // The next press compares the window with what the window manager made of
    // this one, so a window that keeps its own size still cycles.
    if (cycling && settled->given.isFinite())
        lastCycleCGFrame_ = settled->given;
    // Set only once a window was actually placed.
    if (placedApp)
        *placedApp = *front;
    // In screen coordinates: the target, or the frame re-placed by the size the window kept.
    return settled->frame;
}

std::optional<Rect> WindowResizeService::snap(const platform::RunningApp& app, WindowLayout layout,
                                              double fraction) {
    auto& p = platform();
    auto window = WindowManagerService(&p).focusedWindow(app);
    if (!window)
        return std::nullopt;
    auto screen = screenOfPlacement(*window);
    if (!screen)
        return std::nullopt;
    Rect frame;
    // Halves take the caller's share directly; the cycle fields are neither read nor written.
    if (isCyclingLayout(layout)) {
        const double g = edgeGap();
        frame = halfFrame(layout, workingArea(*screen, g), g, fraction);
    } else {
        frame = layoutFrame(layout, *screen);
    }
    if (!usable(frame))
        return std::nullopt; // e.g. a share that is not a number
    auto settled = settle(*window, *screen, layout, frame);
    if (!settled)
        return std::nullopt;
    return settled->frame;
}

std::optional<Rect> WindowResizeService::snapPartner(std::optional<platform::Pid> excludedPid,
                                                     WindowLayout layout, double fraction) {
    auto& p = platform();
    QSet<platform::Pid> tried;
    // Goes front to back, so the first application behind the excluded one that has a placeable
    // window wins.
    for (const auto& w : WindowManagerService(&p).listWindows()) {
        if (excludedPid && w.pid == *excludedPid)
            continue;
        // A process whose focused window could not be placed is not tried again for its later
        // windows.
        if (tried.contains(w.pid))
            continue;
        tried.insert(w.pid);
        auto app = p.applications().app(w.pid);
        if (!app)
            continue;
        // The first frame placed ends the search; the result is none when no process gave one.
        if (auto frame = snap(*app, layout, fraction))
            return frame;
    }
    return std::nullopt;
}

std::optional<QString> WindowResizeService::cycleIndicator(WindowLayout layout) const {
    if (!lastCycleLayout_ || *lastCycleLayout_ != layout)
        return std::nullopt;
    // Index 0, 1 and 2 show as 1/3, 2/3 and 3/3.
    return QStringLiteral("%1/3").arg(lastCycleIndex_ + 1);
}

std::optional<WindowResizeService::StepResult> WindowResizeService::stepResize(bool shrink) {
    auto& p = platform();
    WindowManagerService wms(&p);
    auto front = p.applications().frontmostAppPid();
    if (!front)
        return std::nullopt;
    // The active window of the frontmost process, as in snap.
    auto window = wms.activeWindowOf(*front);
    if (!window)
        return std::nullopt;
    auto current = wms.frame(*window);
    if (!current)
        return std::nullopt;
    auto screen = screenOfPlacement(*window);
    if (!screen)
        return std::nullopt;
    const double h0 = primaryHeightOr(*screen);
    // The visible frame in top-left coordinates, the same space as `current`, so the ratio and the
    // centre below are taken in one space.
    const Rect v = ScreenGeometry::convert(screen->visibleFrame, h0);
    // Also refuses a NaN size, for which both comparisons are false.
    if (!(v.width > 0) || !(v.height > 0))
        return std::nullopt;
    // The width share decides the step, and the 0.02 nudge moves a window already at a preset on
    // to the next one. Growing from 600 of 1440: 0.417 + 0.02 = 0.437 < 0.5 gives 50 %. Shrinking
    // from exactly 0.5: 0.48 is not above 0.5, giving 30 %. The ends hold: 0.9 grown stays 0.9,
    // and 0.3 shrunk stays 0.3.
    const double r = current->width / v.width;
    double preset;
    if (shrink) {
        const double r2 = r - 0.02;
        preset = r2 > 0.9 ? 0.9 : r2 > 0.7 ? 0.7 : r2 > 0.5 ? 0.5 : 0.3;
    } else {
        const double r2 = r + 0.02;
        preset = r2 < 0.3 ? 0.3 : r2 < 0.5 ? 0.5 : r2 < 0.7 ? 0.7 : 0.9;
    }
    // Both sides take the same share of the visible frame, with no edge gap. The frame is centred
    // on it and converted back to screen coordinates for settle.
    const double w = preset * v.width;
    const double h = preset * v.height;
    const Rect target = ScreenGeometry::convert(Rect{v.midX() - w / 2, v.midY() - h / 2, w, h}, h0);
    auto settled = settle(*window, *screen, WindowLayout::center, target, true);
    if (!settled)
        return std::nullopt;
    // The window is raised after it is placed; raise's result is not used.
    wms.raise(*window);
    // The label rounds the share to a whole percent: 0.7 gives "70%".
    return StepResult{settled->frame, QStringLiteral("%1%").arg(qRound(preset * 100))};
}

// Clears everything the next cycling press reads, so that press starts at 1/2.
void WindowResizeService::resetCycle() {
    lastCycleLayout_.reset();
    lastCycleIndex_ = 0;
    lastCycleFraction_.reset();
    lastCycleCGFrame_.reset();
    lastCycleAskedFrame_.reset();
}

} // namespace kelo::windows
