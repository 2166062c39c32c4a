/*
 * Turns global rectangles into screen-local ones, writes them into the shared SnapPreviewState and
 * drives a surface that is made on first use through fade-in, fade-out and a delayed order-out.
 * flash shows the state with a timer that hides it after kFlashDuration. showPersistent cancels
 * that timer and fades in only when the preview is not already up. hide starts the fade and
 * schedules orderOut after kFadeOut, and generation_ lets a later show void that order-out. Every
 * timer callback holds a QPointer, so it does nothing once the overlay is destroyed.
 */
#include "windows/SnapPreviewOverlay.h"

#include "windows/SnapPreviewWindow.h"

#include <QPointer>

namespace kelo::windows {

SnapPreviewOverlay::SnapPreviewOverlay(platform::Scheduler* scheduler, SurfaceFactory factory,
                                       QObject* parent)
    : QObject(parent), scheduler_(scheduler), factory_(std::move(factory)) {
    // A null factory falls back to the QML window, so factory_ is only empty if the default lambda
    // is replaced.
    if (!factory_)
        factory_ = [](SnapPreviewState& state) { return makeSnapPreviewWindow(state); };
}

SnapPreviewOverlay::~SnapPreviewOverlay() = default;

void SnapPreviewOverlay::setSurfaceFactory(SurfaceFactory factory) {
    // Once a surface exists the factory is never used again, so a swap is ignored then; a null
    // factory is ignored too and the current one stays.
    if (!surface_ && factory)
        factory_ = std::move(factory);
}

SnapPreviewOverlay& SnapPreviewOverlay::shared() {
    // Kept until exit; deliberately leaked so that it outlives the QML engine's
    // teardown order questions at exit.
    static auto* instance = new SnapPreviewOverlay();
    return *instance;
}

platform::Scheduler& SnapPreviewOverlay::scheduler() const {
    // With no scheduler given, the current platform's scheduler is looked up at each call, not
    // stored.
    return scheduler_ ? *scheduler_ : platform::Platform::current().scheduler();
}

Rect SnapPreviewOverlay::toLocal(const Rect& r, const platform::ScreenInfo& screen) {
    // Only the origin moves; the size is kept. For example, with the frame's minX at 1920 and minY
    // at 0, x 2000 becomes 80 and y is unchanged.
    return {r.x - screen.frame.minX(), r.y - screen.frame.minY(), r.width, r.height};
}

void SnapPreviewOverlay::ensureSurface(const platform::ScreenInfo& screen) {
    // The factory may return null; then cover is skipped, and fadeIn and hide return early on
    // every later call.
    if (!surface_)
        surface_ = factory_(state_);
    if (surface_)
        surface_->cover(screen);
}

void SnapPreviewOverlay::fadeIn() {
    if (!surface_)
        return;
    // A show overtakes any fade-out still running: its order-out must not fire.
    ++generation_;
    orderOutTimer_.reset();
    fadingOut_ = false;
    // Starting from 0 makes every show fade from fully transparent to 1 over kFadeIn (150 ms),
    // even if a fade-out left it partly visible.
    surface_->setOpacity(0);
    surface_->orderFront();
    surface_->animateOpacity(1, kFadeIn, SnapPreviewSurface::Curve::easeOut);
}

void SnapPreviewOverlay::flash(const Rect& primary, const std::optional<Rect>& secondary,
                               const std::optional<QString>& indicator,
                               const platform::ScreenInfo& screen) {
    // A flash ends any drag's persistent mode, shows the secondary tile and clears the guide and
    // highlight that a drag may have set.
    persistent_ = false;
    ensureSurface(screen);
    state_.setAnimate(true);
    state_.setPrimary(toLocal(primary, screen));
    state_.setSecondary(secondary ? std::optional(toLocal(*secondary, screen)) : std::nullopt);
    state_.setGuide(std::nullopt);
    state_.setHighlight(std::nullopt);
    state_.setIndicator(indicator);
    fadeIn();
    QPointer<SnapPreviewOverlay> self(this);
    // After 700 ms the flash hides itself, unless the overlay is gone or has no surface by then.
    hideTimer_ = scheduler().singleShot(kFlashDuration, [self] {
        if (self && self->surface_)
            self->hide();
    });
}

void SnapPreviewOverlay::showPersistent(const Rect& primary, const std::optional<Rect>& guide,
                                        const std::optional<Rect>& highlight,
                                        const std::optional<QString>& indicator,
                                        const platform::ScreenInfo& screen) {
    // Read before it is overwritten, so a first persistent show still fades in.
    const bool wasPersistent = persistent_;
    persistent_ = true;
    // Drops a running flash's hide timer so that it cannot fade out the drag's preview.
    hideTimer_.reset();
    ensureSurface(screen);
    state_.setAnimate(false);
    state_.setPrimary(toLocal(primary, screen));
    state_.setSecondary(std::nullopt);
    state_.setGuide(guide ? std::optional(toLocal(*guide, screen)) : std::nullopt);
    state_.setHighlight(highlight ? std::optional(toLocal(*highlight, screen)) : std::nullopt);
    state_.setIndicator(indicator);
    // Already up: the view follows the state in place. A preview that was hidden
    // behind the drag code's back comes back.
    if (!wasPersistent || fadingOut_ || (surface_ && !surface_->isShown()))
        fadeIn();
}

void SnapPreviewOverlay::hide() {
    if (!surface_)
        return;
    // Leaves persistent_ as it is; the drag code reads and resets it itself.
    surface_->animateOpacity(0, kFadeOut, SnapPreviewSurface::Curve::easeIn);
    fadingOut_ = true;
    // The generation at the time of hiding; any fadeIn after this point bumps generation_ past it.
    const quint64 generation = generation_;
    QPointer<SnapPreviewOverlay> self(this);
    orderOutTimer_ = scheduler().singleShot(kFadeOut, [self, generation] {
        // A show that came after this hide has bumped generation_, so its window stays ordered in.
        if (!self || !self->surface_ || self->generation_ != generation)
            return;
        self->fadingOut_ = false;
        self->surface_->orderOut();
    });
}

} // namespace kelo::windows
