#pragma once

#include "platform/Geometry.h"
#include "platform/Screens.h"

#include <QObject>
#include <Qt>

#include <chrono>
#include <functional>
#include <memory>

namespace kelo::ui {

// A key press as a panel's key monitor sees it.
struct PanelKeyEvent {
    int key = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat = false;
};

// What a key monitor does with a key: let it reach the panel's content (the
// search field), or withhold it.
enum class KeyVerdict { pass, withhold };
using KeyHandler = std::function<KeyVerdict(const PanelKeyEvent&)>;

// A key monitor's registration; destroying it removes the monitor.
class KeyMonitor {
public:
    virtual ~KeyMonitor() = default;
};

// The floating window a panel is drawn in, as the panel mechanics drive it. The
// real one is a KeyablePanel with QML content (app/PanelWindow); tests use a
// recording fake.
class PanelSurface {
public:
    enum class Curve { easeIn, easeOut };

    virtual ~PanelSurface() = default;

    // Places the window; `frame` is in screen coordinates (bottom-left origin)
    // of `screen`'s desktop.
    virtual void setFrame(const Rect& frame, const platform::ScreenInfo& screen) = 0;
    virtual void setOpacity(double opacity) = 0;
    // Starts an opacity animation; it only draws, the mechanics time what follows.
    virtual void animateOpacity(double to, std::chrono::milliseconds duration, Curve curve) = 0;
    // False when the desktop cannot show translucency (no compositing manager):
    // fades are then instant.
    virtual bool fadesAnimate() const = 0;
    // Maps the window in front of every other and gives it the keyboard, so
    // that its search field takes typing at once.
    virtual void makeKeyAndOrderFront() = 0;
    // Gives the keyboard back (the window may stay mapped while it fades).
    virtual void resignKey() = 0;
    virtual void orderOut() = 0;
    virtual bool isVisible() const = 0;

    // Sees the key presses that reach this window, and only this one, before
    // its content does.
    virtual std::unique_ptr<KeyMonitor> addKeyMonitor(KeyHandler handler) = 0;

    // The content's root object, whose signals the owner connects; may be null.
    virtual QObject* contentRoot() const = 0;
};

} // namespace kelo::ui
