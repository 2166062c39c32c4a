#pragma once

#include "ui/PanelSurface.h"

#include "platform/Scheduler.h"

#include <QPointer>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

namespace kelo::ui {

// How a panel fades in and out.
struct PanelFades {
    std::chrono::milliseconds in{160};
    PanelSurface::Curve inCurve = PanelSurface::Curve::easeOut;
    std::chrono::milliseconds out{180};
    PanelSurface::Curve outCurve = PanelSurface::Curve::easeIn;
};

// The mechanics every floating panel shares (the app switcher, the clipboard
// panel, the command palette): its window, the fades, ordering the window out
// once a fade-out has ended, and the panel's key monitor. Main thread only.
//
// A show that overtakes a running fade-out cancels that fade's order-out (a
// generation counter), so hiding and at once showing again never leaves the
// panel unmapped.
//
// A panel's show is: surface().setFrame(...), orderFront(), installKeyMonitor(...),
// fadeIn(); its hide: dismiss() (the key monitor goes, then a visible panel fades). The
// real surface is app/PanelWindow (a KeyablePanel with QML content); tests use
// test::FakePanelSurface.
class FloatingPanel {
public:
    // `scheduler` null: the current platform's at every use.
    FloatingPanel(std::unique_ptr<PanelSurface> surface, PanelFades fades,
                  platform::Scheduler* scheduler = nullptr);
    ~FloatingPanel();

    PanelSurface& surface() { return *surface_; }
    bool isVisible() const { return surface_->isVisible(); }
    // Visible and not on its way out: a panel fading out counts as hidden, so
    // that the panel's key pressed again during the fade brings it back.
    bool isShown() const { return isVisible() && !fadingOut_; }

    // Maps the panel in front with the keyboard; a panel that was not visible
    // starts transparent, ready to fade in.
    void orderFront();
    // Animates to opaque; cancels the order-out of a fade-out still running.
    void fadeIn();
    // Gives the keyboard back, animates to transparent and orders the window
    // out when the fade has ended (at once when fades are instant).
    void fadeOut();

    // Replaces the panel's key monitor (at most one per panel).
    void installKeyMonitor(KeyHandler handler);
    void removeKeyMonitor();
    // A panel's hide: its key monitor goes at once, and a visible panel fades
    // out. False when it was not visible (nothing else to undo).
    bool dismiss();
    bool hasKeyMonitor() const { return keyMonitor_ != nullptr; }

    const PanelFades& fades() const { return fades_; }

    // A panel's frame on `screen` (screen coordinates, in the screen's pixels): a
    // size given in points, centred on the screen's whole frame and raised by
    // `raise` of its height.
    static Rect centredFrame(const platform::ScreenInfo& screen, Size points, double raise);

    // Hides a panel that exists and is shown, else shows it.
    static void togglePanel(const FloatingPanel* panel, const std::function<void()>& show,
                            const std::function<void()>& hide);
    // The same with an owner's show and hide, called only while the owner lives.
    template <class Owner>
    static void togglePanel(const FloatingPanel* panel, Owner* owner, void (Owner::*show)(),
                            void (Owner::*hide)()) {
        QPointer<Owner> self(owner);
        togglePanel(
            panel,
            [self, show] {
                if (self)
                    (self.data()->*show)();
            },
            [self, hide] {
                if (self)
                    (self.data()->*hide)();
            });
    }
    // The same for any panel: `hide` when `shown`, else `show`.
    static void toggle(bool shown, const std::function<void()>& show,
                       const std::function<void()>& hide);

private:
    platform::Scheduler& scheduler() const;
    void orderOutAfterFade(quint64 generation);

    std::unique_ptr<PanelSurface> surface_;
    PanelFades fades_;
    platform::Scheduler* scheduler_;
    std::unique_ptr<KeyMonitor> keyMonitor_;
    std::unique_ptr<platform::Timer> orderOutTimer_;
    quint64 generation_ = 0;
    bool fadingOut_ = false;
};

} // namespace kelo::ui
