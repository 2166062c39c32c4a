/*
 * Captures window pictures through the platform's window capture and keeps each successful one in
 * a per-window cache until removeAllObjects empties it. Each emptying bumps generation_, and every
 * capture callback compares it with the value it saw at its start, so a late picture never refills
 * a cache emptied since. windowThumbnail serves callers with a completion. request serves the QML
 * view: it marks windows under capture in viewPending_ and emits ready when a picture arrives.
 */
#include "switching/WindowThumbnails.h"

#include "switching/SwitchingLog.h"
#include "switching/SwitchingLogText.h"

#include <QPointer>

namespace kelo::switching {

WindowThumbnails::WindowThumbnails(platform::Platform* platform, QObject* parent)
    : QObject(parent), platform_(platform) {}

WindowThumbnails& WindowThumbnails::shared() {
    // Made on first use and never deleted; it has no platform of its own, so it follows the
    // current platform.
    static auto* instance = new WindowThumbnails();
    return *instance;
}

platform::Platform& WindowThumbnails::platform() const {
    return platform_ ? *platform_ : platform::Platform::current();
}

void WindowThumbnails::windowThumbnail(platform::WindowId window, QSize maximum, Completion done) {
    // A cache hit answers synchronously, before any permission check, so cached pictures stay
    // available without the permission.
    if (auto hit = cache_.constFind(window); hit != cache_.constEnd()) {
        if (done)
            done(*hit);
        return;
    }
    if (!platform().permissions().screenCaptureAllowed()) {
        qCDebug(lcSwitching) << "no capture permission for window" << window;
        // Without the permission, done gets a null image and nothing is cached.
        if (done)
            done({});
        return;
    }
    // The QPointer tells the callback whether this object still exists; the generation snapshot
    // ties the result to the current opening.
    QPointer<WindowThumbnails> self(this);
    const quint64 generation = generation_;
    platform().windowCapture().capture(
        window, maximum, [self, window, generation, done = std::move(done)](QImage image) {
            // A stale result never calls done. Example: a capture started at generation 3 whose
            // picture arrives after removeAllObjects made it 4 is dropped.
            if (!self || generation != self->generation_) {
                qCDebug(lcSwitching) << "dropped a thumbnail of an earlier opening:" << window;
                return;
            }
            if (image.isNull())
                qCDebug(lcSwitching) << "no picture of window" << window;
            if (!image.isNull()) {
                // A later capture of the same window replaces an earlier one.
                self->cache_.insert(window, image);
                qCDebug(lcSwitching).nospace() << logtext::kThumbnail << " " << window << ": "
                                               << image.width() << "x" << image.height();
            }
            if (done)
                done(std::move(image));
        });
}

void WindowThumbnails::removeAllObjects() {
    cache_.clear();
    viewPending_.clear();
    // Bumping the generation makes captures still running drop their pictures; generationChanged
    // lets the view rebuild its image addresses, which include the generation.
    ++generation_;
    platform().windowCapture().releaseWindows();
    emit generationChanged();
}

std::optional<QImage> WindowThumbnails::cached(platform::WindowId window) const {
    auto it = cache_.constFind(window);
    if (it == cache_.constEnd())
        return std::nullopt;
    return *it;
}

bool WindowThumbnails::request(quint64 window) {
    const auto id = platform::WindowId(window);
    // The view can load the cached picture at once.
    if (cache_.contains(id))
        return true;
    // Already under capture: ready will follow, so no second capture starts.
    if (viewPending_.contains(id))
        return false;
    viewPending_.insert(id);
    QPointer<WindowThumbnails> self(this);
    const quint64 generation = generation_;
    // A failed or refused capture clears the pending mark without emitting ready, so a later
    // request tries again.
    windowThumbnail(id, kPaletteSize, [self, id, window, generation](QImage image) {
        if (!self)
            return;
        if (generation == self->generation_)
            self->viewPending_.remove(id);
        if (!image.isNull())
            emit self->ready(window);
    });
    return false;
}

} // namespace kelo::switching
