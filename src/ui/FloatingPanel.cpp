/*
 * Drives one PanelSurface through show and hide: orderFront maps it, fadeIn animates to opaque,
 * and fadeOut gives up the keyboard, fades to transparent and orders the window out after the
 * fade's duration through a scheduler timer. generation_ counts fade-ins; a pending order-out
 * carries the count from when its fade-out began and does nothing if a fade-in came since.
 * fadingOut_ covers the time from a fade-out's start to its order-out, which isShown treats as
 * hidden.
 */
#include "ui/FloatingPanel.h"

#include "platform/Platform.h"

namespace kelo::ui {

FloatingPanel::FloatingPanel(std::unique_ptr<PanelSurface> surface, PanelFades fades,
                             platform::Scheduler* scheduler)
    : surface_(std::move(surface)), fades_(fades), scheduler_(scheduler) {}

FloatingPanel::~FloatingPanel() = default;

platform::Scheduler& FloatingPanel::scheduler() const {
    return scheduler_ ? *scheduler_ : platform::Platform::current().scheduler();
}

void FloatingPanel::orderFront() {
    // A panel caught mid fade-out is still visible and keeps its current opacity, so fadeIn
    // continues from it.
    if (!surface_->isVisible())
        surface_->setOpacity(0);
    surface_->makeKeyAndOrderFront();
}

void FloatingPanel::fadeIn() {
    // The new generation turns any pending order-out into a no-op; the timer object is released
    // too.
    ++generation_;
    fadingOut_ = false;
    orderOutTimer_.reset();
    if (!surface_->fadesAnimate()) {
        surface_->setOpacity(1);
        return;
    }
    surface_->animateOpacity(1, fades_.in, fades_.inCurve);
}

void FloatingPanel::fadeOut() {
    surface_->resignKey();
    // Read, not bumped: only a fade-in invalidates an order-out.
    const quint64 generation = generation_;
    if (!surface_->fadesAnimate()) {
        surface_->setOpacity(0);
        // With instant fades the generation is still current, so the window goes out at once.
        orderOutAfterFade(generation);
        return;
    }
    surface_->animateOpacity(0, fades_.out, fades_.outCurve);
    fadingOut_ = true;
    // The timer runs for fades_.out, the animation's own length (180 ms by default).
    orderOutTimer_ =
        scheduler().singleShot(fades_.out, [this, generation] { orderOutAfterFade(generation); });
}

void FloatingPanel::orderOutAfterFade(quint64 generation) {
    // A show since this fade began owns the window now.
    if (generation != generation_)
        return;
    fadingOut_ = false;
    surface_->orderOut();
}

void FloatingPanel::installKeyMonitor(KeyHandler handler) {
    // The old monitor goes before the new one is added, so two never coexist.
    removeKeyMonitor();
    keyMonitor_ = surface_->addKeyMonitor(std::move(handler));
}

void FloatingPanel::removeKeyMonitor() {
    keyMonitor_.reset();
}

bool FloatingPanel::dismiss() {
    // The key monitor goes even when the panel is already hidden.
    removeKeyMonitor();
    if (!isVisible())
        return false;
    fadeOut();
    return true;
}

Rect FloatingPanel::centredFrame(const platform::ScreenInfo& screen, Size points, double raise) {
    // Example: a 1920x1080 frame at 0,0, ratio 2, a 600x400 point panel and raise -0.1 give w
    // 1200, h 800, x 360, y 140 - 108 = 32.
    const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
    const Rect& f = screen.frame;
    const double w = points.width * ratio, h = points.height * ratio;
    return {f.minX() + (f.width - w) / 2, f.minY() + (f.height - h) / 2 + raise * f.height, w, h};
}

void FloatingPanel::togglePanel(const FloatingPanel* panel, const std::function<void()>& show,
                                const std::function<void()>& hide) {
    toggle(panel && panel->isShown(), show, hide);
}

void FloatingPanel::toggle(bool shown, const std::function<void()>& show,
                           const std::function<void()>& hide) {
    // An empty callback for the chosen side does nothing.
    const auto& run = shown ? hide : show;
    if (run)
        run();
}

} // namespace kelo::ui
