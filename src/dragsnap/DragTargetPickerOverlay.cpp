/*
 * Shows the "Align next to…" list as a floating surface beside the cursor, fades it in and out on
 * a repeating timer, and holds the keyboard while it is up. show sizes and places the surface,
 * starts a fade-in and asks for the keys; hide resets the list's state, releases the keys at once
 * and starts a fade-out. fadeStep drives the opacity each tick and orders the surface out at the
 * end of a fade-out unless a later show bumped the generation. Scheduler, screens and keyboard
 * fall back to the current platform's when none were given.
 */
#include "dragsnap/DragTargetPickerOverlay.h"

#include "dragsnap/DragTargetPickerWindow.h"

#include "dragsnap/DragLog.h"

#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace kelo::dragsnap {

DragTargetPickerOverlay::DragTargetPickerOverlay(platform::Scheduler* scheduler,
                                                 platform::Screens* screens, SurfaceFactory factory,
                                                 platform::KeyGrabs* keyboard, QObject* parent)
    : QObject(parent), scheduler_(scheduler), screens_(screens), factory_(std::move(factory)),
      keyboard_(keyboard) {}

DragTargetPickerOverlay::~DragTargetPickerOverlay() {
    releaseKeys();
}

// Built once on first use with no injected services, so it uses the current platform's, and never
// deleted.
DragTargetPickerOverlay& DragTargetPickerOverlay::shared() {
    static DragTargetPickerOverlay* instance = new DragTargetPickerOverlay;
    return *instance;
}

platform::Scheduler& DragTargetPickerOverlay::scheduler() const {
    return scheduler_ ? *scheduler_ : platform::Platform::current().scheduler();
}

platform::Screens& DragTargetPickerOverlay::screens() const {
    return screens_ ? *screens_ : platform::Platform::current().screens();
}

platform::KeyGrabs& DragTargetPickerOverlay::keyboard() const {
    return keyboard_ ? *keyboard_ : platform::Platform::current().keyGrabs();
}

void DragTargetPickerOverlay::holdKeys() {
    if (holdingKeys_)
        return;
    // Asked again at every show: a client's grab that refused it may be gone.
    holdingKeys_ = keyboard().holdKeyboard();
    if (!holdingKeys_)
        qCDebug(lcDrag, "the target list could not hold the keyboard: another client holds it");
}

// Retries only while the list is visible and not fading out; returns whether the keys are held
// now, which the carried move polls.
bool DragTargetPickerOverlay::retakeKeyboard() {
    if (!holdingKeys_ && surface_ && surface_->isShown() && fade_ != Fade::out)
        holdingKeys_ = keyboard().holdKeyboard();
    return holdingKeys_;
}

void DragTargetPickerOverlay::releaseKeys() {
    if (!holdingKeys_)
        return;
    holdingKeys_ = false;
    keyboard().releaseKeyboard();
}

// Puts the list 28 points right of the cursor, scaled by ratio, at least 8 inside each side of f.
// Example with ratio 1, cursor.x 1900, width 300, f from 0 to 1920: max(1928, 8) = 1928, then
// min(1928, 1612) = 1612. The y term centres the list on h - cursor.y, clamped the same way.
Point DragTargetPickerOverlay::placement(Point cursor, Size size, const Rect& f, double h,
                                         double ratio) {
    const double beside = 28 * ratio, inset = 8 * ratio;
    const double x =
        std::min(std::max(cursor.x + beside, f.minX() + inset), f.maxX() - size.width - inset);
    const double y = std::min(std::max(h - cursor.y - size.height / 2, f.minY() + inset),
                              f.maxY() - size.height - inset);
    return {x, y};
}

void DragTargetPickerOverlay::show(Point cursor, const platform::ScreenInfo& screen) {
    if (!surface_)
        surface_ = factory_ ? factory_(state_) : DragTargetPickerWindow::create(state_);
    if (!surface_)
        return;
    // Counts shows, so a fade-out begun before this show cannot order the surface out.
    ++generation_;
    Size size = surface_->fittingSize();
    if (size.width <= 0 || size.height <= 0)
        size = {kDefaultWidth, kDefaultHeight};
    // The content's size is in points, the screen's frame in its pixels.
    const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    size = {size.width * ratio, size.height * ratio};
    const auto list = screens().screens();
    // The first screen's height, 0 without screens, which flipped uses to turn the placed
    // rectangle over.
    const double h = list.empty() ? 0.0 : list.front().frame.height;
    const Point origin = placement(cursor, size, screen.frame, h, ratio);
    surface_->setFrame(flipped(Rect{origin.x, origin.y, size.width, size.height}, h), ratio);
    if (!surface_->isShown()) {
        surface_->setOpacity(0);
        surface_->orderFront();
        startFade(Fade::in);
    } else if (fade_ == Fade::out) {
        // Shown again within its fade-out: keep it and fade back in from here.
        startFade(Fade::in);
    }
    holdKeys();
}

void DragTargetPickerOverlay::keepAbove() {
    if (surface_ && surface_->isShown() && fade_ != Fade::out)
        surface_->raise();
}

// Already hidden or fading out, only the state reset and the key release happen.
void DragTargetPickerOverlay::hide() {
    state_.reset();
    // At once, not after the fade: the keys typed next are the application's.
    releaseKeys();
    if (!surface_ || !surface_->isShown() || fade_ == Fade::out)
        return;
    startFade(Fade::out);
}

// The fade starts from the current opacity, so a reversed fade goes on from where it stands. The
// old timer is cancelled and its last reference handed to a posted no-op, so it is destroyed after
// that call runs.
void DragTargetPickerOverlay::startFade(Fade kind) {
    fade_ = kind;
    fadeFrom_ = surface_->opacity();
    fadeStart_ = scheduler().now();
    fadeGeneration_ = generation_;
    if (fadeTimer_)
        fadeTimer_->cancel();
    std::shared_ptr<platform::Timer> old(std::move(fadeTimer_));
    scheduler().post([old] {});
    fadeTimer_ = scheduler().repeating(platform::Millis(16), [this] { fadeStep(); });
}

void DragTargetPickerOverlay::fadeStep() {
    if (!surface_ || fade_ == Fade::none)
        return;
    // t is the elapsed fraction of kFade, capped at 1; halfway, t = 0.5 gives e = 0.75 fading in
    // and e = 0.5 fading out.
    const double t =
        std::min(std::chrono::duration<double>(scheduler().now() - fadeStart_).count() /
                     std::chrono::duration<double>(kFade).count(),
                 1.0);
    // Ease-out in; the platform's default ease-in-out out.
    const double e = fade_ == Fade::in ? 1 - (1 - t) * (1 - t)
                                       : (t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t));
    const double target = fade_ == Fade::in ? 1.0 : 0.0;
    surface_->setOpacity(fadeFrom_ + (target - fadeFrom_) * e);
    if (t < 1)
        return;
    const Fade done = fade_;
    fade_ = Fade::none;
    fadeTimer_->cancel();
    // As in startFade, the finished timer outlives its own callback until the posted call runs.
    std::shared_ptr<platform::Timer> spent(std::move(fadeTimer_));
    scheduler().post([spent] {});
    // A show since this fade-out began keeps the surface up.
    if (done == Fade::out && fadeGeneration_ == generation_)
        surface_->orderOut();
}

} // namespace kelo::dragsnap
