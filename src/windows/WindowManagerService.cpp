/*
 * Filters the platform's raw window list down to ordinary windows of other programs and wraps
 * frame reads, frame requests with their answer, hit-testing, focus lookup and raising. Every call
 * goes through platform(), which uses the given platform or the current one. Both listings run
 * each entry through accept and then bigEnough, so they agree on which windows count. listWindows
 * also attaches one icon per process and falls back to a per-window icon.
 */
#include "windows/WindowManagerService.h"

#include "windows/WindowsLog.h"

#include <algorithm>
#include <unordered_map>

namespace kelo::windows {

using platform::Pid;
using platform::RawWindowEntry;
using platform::WindowId;

namespace {

// Listed windows must be at least 100 wide and 50 high; smaller ones are dropped.
constexpr double kMinWidth = 100;
constexpr double kMinHeight = 50;
constexpr int kIconSize = 64;

// The facts of one entry that passed the ordinary-window tests (present fields,
// layer 0, not an excluded owner, not this process).
struct Accepted {
    WindowId number;
    Pid pid;
    QString owner;
    QString title;
    Rect bounds;
};

std::optional<Accepted> accept(const RawWindowEntry& e, Pid ownPid) {
    // Entries that lack a number, owner pid or owner name are rejected.
    if (!e.number || !e.ownerPid || !e.ownerName)
        return std::nullopt;
    // A missing layer counts as not 0 and is rejected.
    if (!e.layer || *e.layer != 0)
        return std::nullopt;
    if (WindowManagerService::excludedOwners().contains(*e.ownerName) || *e.ownerPid == ownPid)
        return std::nullopt;
    // Missing or non-finite bounds become Rect{} rather than rejecting the entry here.
    Rect bounds = e.bounds.value_or(Rect{});
    if (!bounds.isFinite())
        bounds = Rect{};
    QString name = e.name.value_or(QString());
    // An absent or empty title is replaced by the owner's name.
    return Accepted{*e.number, *e.ownerPid, *e.ownerName, name.isEmpty() ? *e.ownerName : name,
                    bounds};
}

bool bigEnough(const Rect& r) {
    // Inclusive limits: 100 x 50 passes, 99.5 x 50 does not.
    return r.width >= kMinWidth && r.height >= kMinHeight;
}

} // namespace

WindowManagerService::WindowManagerService(platform::Platform* platform) : platform_(platform) {}

platform::Platform& WindowManagerService::platform() const {
    return platform_ ? *platform_ : platform::Platform::current();
}

const QSet<QString>& WindowManagerService::excludedOwners() {
    // Owners are matched by exact, case-sensitive name.
    static const QSet<QString> owners = {
        QStringLiteral("Dock"),           QStringLiteral("Window Server"),
        QStringLiteral("Kelo"),           QStringLiteral("Notification Center"),
        QStringLiteral("Control Center"), QStringLiteral("SystemUIServer"),
    };
    return owners;
}

std::vector<WindowInfo> WindowManagerService::listWindows(AppIconCache* iconCache) {
    auto& p = platform();
    // With no list at all the result is empty and the icon cache is left untouched.
    auto list = p.windows().windowList();
    if (!list)
        return {};
    const auto apps = p.applications().runningApps();
    const Pid own = p.applications().ownPid();
    // The cache is trimmed to the running apps before any lookup in this listing.
    if (iconCache)
        iconCache->keepOnly(apps);
    std::vector<WindowInfo> out;
    // One application icon per process and listing: a lookup reads the whole
    // window list again on X11, and every window of an app has the same one.
    std::unordered_map<Pid, QImage> appIcons;
    // Output keeps the platform list's order.
    for (const auto& entry : *list) {
        auto a = accept(entry, own);
        if (!a || !bigEnough(a->bounds))
            continue;
        QImage icon;
        // Windows whose pid is not among the running apps keep a null icon.
        auto app = std::find_if(apps.begin(), apps.end(),
                                [&](const platform::RunningApp& r) { return r.pid == a->pid; });
        if (app != apps.end()) {
            auto known = appIcons.find(a->pid);
            if (known == appIcons.end()) {
                auto load = [&] { return p.applications().icon(a->pid, kIconSize); };
                // The app icon comes through the cache when one is given, else straight from the
                // loader. It is stored per pid even when null, so later windows of that process do
                // not look it up again.
                known = appIcons.emplace(a->pid, iconCache ? iconCache->icon(*app, load) : load())
                            .first;
            }
            icon = known->second;
            // The per-window icon is not stored, so each window of an app without an icon asks for
            // its own.
            if (icon.isNull())
                icon = p.windows().icon(a->number, kIconSize);
        }
        // Each record gets a new UUID, even for a window listed before.
        out.push_back({QUuid::createUuid(), a->number, a->owner, a->title, a->pid, std::move(icon),
                       a->bounds});
    }
    return out;
}

// The same filtering as listWindows, without icons or a UUID.
std::vector<WindowManagerService::WindowBounds> WindowManagerService::listWindowBounds() {
    auto& p = platform();
    auto list = p.windows().windowList();
    if (!list)
        return {};
    const Pid own = p.applications().ownPid();
    std::vector<WindowBounds> out;
    for (const auto& entry : *list) {
        auto a = accept(entry, own);
        if (!a || !bigEnough(a->bounds))
            continue;
        out.push_back({a->number, a->pid, a->owner, a->title, a->bounds});
    }
    return out;
}

std::optional<Rect> WindowManagerService::frame(WindowId window) {
    auto f = platform().windows().frame(window);
    // A non-finite frame is reported as unknown, like a missing one.
    if (f && !f->isFinite())
        return std::nullopt;
    return f;
}

Rect WindowManagerService::setFrame(WindowId window, const Rect& rect, bool* answered) {
    auto& ws = platform().windows();
    // Cleared first, so every path except the two below reports no answer.
    if (answered)
        *answered = false;
    if (!rect.isFinite() || rect.width <= 0 || rect.height <= 0) {
        qCWarning(lcWindows) << "refusing to send an unusable frame to window" << window;
        // Nothing is sent; the caller gets the current frame, or its own rect when that is
        // unknown.
        return frame(window).value_or(rect);
    }
    const auto before = frame(window);
    // A refused request returns the asked rect without waiting.
    if (!ws.requestFrame(window, rect))
        return rect; // the window is gone
    // The request has still been sent; only the wait for an answer is skipped.
    if (before && *before == rect) {
        // Already there: the window manager has nothing to do.
        if (answered)
            *answered = true;
        return rect;
    }
    // Waits at most kFrameWait. With no answer or a non-finite frame the asked rect is returned
    // and answered stays false.
    const auto answer = ws.awaitFrameAnswer(window, kFrameWait);
    if (!answer || !answer->frame.isFinite())
        return rect;
    if (answered)
        *answered = answer->answered;
    // The frame the window ended up with, which may differ from the one asked for.
    return answer->frame;
}

std::optional<WindowId> WindowManagerService::axWindow(const WindowInfo& info) {
    auto& ws = platform().windows();
    // A window that no longer has a frame yields nullopt. A pid that cannot be read is accepted;
    // only a different one rejects the number.
    if (!ws.frame(info.windowID))
        return std::nullopt;
    if (auto pid = ws.pidOf(info.windowID); pid && *pid != info.pid)
        return std::nullopt; // the number now belongs to another program's window
    return info.windowID;
}

std::optional<WindowManagerService::HitResult>
WindowManagerService::hitTestWindow(Point windowServerPoint) {
    auto& ws = platform().windows();
    // Non-finite points are rejected before they reach the window system.
    if (!std::isfinite(windowServerPoint.x) || !std::isfinite(windowServerPoint.y))
        return std::nullopt;
    const auto hit = ws.deepestWindowAt(windowServerPoint);
    if (!hit)
        return std::nullopt;
    auto answer = [&](WindowId client) -> std::optional<HitResult> {
        // Uses the client's pid, falling back to the hit window's own.
        auto pid = ws.pidOf(client);
        if (!pid)
            pid = ws.pidOf(*hit);
        if (!pid)
            return std::nullopt;
        return HitResult{client, *pid};
    };
    // A direct client lookup is tried before climbing the tree.
    if (auto client = ws.clientWindowOf(*hit))
        return answer(*client);
    WindowId current = *hit;
    // examined counts windows checked, the hit one included, so at most kClimbLimit windows are
    // tested before giving up; a window without a parent also ends the climb.
    for (int examined = 1;; ++examined) {
        if (ws.isClientWindow(current))
            return answer(current);
        if (examined >= kClimbLimit)
            return std::nullopt;
        auto parent = ws.parentOf(current);
        if (!parent)
            return std::nullopt;
        current = *parent;
    }
}

std::optional<WindowId> WindowManagerService::focusedWindow(const platform::RunningApp& app) {
    auto& p = platform();
    auto front = p.applications().frontmostApp();
    // For the frontmost app only its active window counts, and there is no fallback when that
    // fails. Other apps get their first window in listing order.
    if (front && front->pid == app.pid)
        return activeWindowOf(app.pid);
    for (const auto& w : listWindowBounds())
        if (w.pid == app.pid)
            return w.windowID;
    return std::nullopt;
}

std::optional<WindowId> WindowManagerService::activeWindowOf(Pid front) {
    auto& p = platform();
    auto active = p.windows().activeWindow();
    if (!active)
        return std::nullopt;
    // Its entry alone: the whole listing names every listed window's app first.
    auto entry = p.windows().windowEntry(*active);
    if (!entry)
        return std::nullopt;
    // The active window must pass the same ordinary-window tests but no size test, and must belong
    // to the given pid.
    auto a = accept(*entry, p.applications().ownPid());
    if (a && a->pid == front)
        return *active;
    return std::nullopt;
}

bool WindowManagerService::raise(WindowId window) {
    // Returns whatever the platform reports for the raise.
    return platform().windows().raise(window);
}

} // namespace kelo::windows
