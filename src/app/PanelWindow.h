#pragma once

#include "app/KeyablePanel.h"

#include "platform/Screens.h"
#include "ui/PanelSurface.h"

#include <QObject>
#include <QPropertyAnimation>
#include <QQmlEngine>

#include <functional>
#include <memory>

namespace kelo::app {

// A floating panel's real window: a KeyablePanel holding QML content. While it
// is key it holds the keyboard, so its search field takes typing at once also on
// a window manager that refuses to focus a newly mapped window; it gives the
// keyboard back when hidden or when the user moves the focus elsewhere.
//
// The window is as large as its content draws, centred in the frame it is
// given: with a compositing manager the card with its own shadow around it, and
// fades go through the window opacity. Without one, transparent pixels would
// draw black: the content is then only its card, and fades are instant. Whether
// a compositing manager runs is looked at on every placement, since one may
// start or quit while Kelo runs.
class PanelWindow final : public QObject, public ui::PanelSurface {
    Q_OBJECT
public:
    // Makes the content from `url` with `properties`; check isValid().
    PanelWindow(QQmlEngine& engine, platform::Screens& screens, const QUrl& url,
                const QVariantMap& properties, const QString& title);
    ~PanelWindow() override;

    bool isValid() const { return valid_; }
    KeyablePanel& window() { return *panel_; }
    bool holdsKeyboard() const { return grabbed_; }

    void setFrame(const Rect& frame, const platform::ScreenInfo& screen) override;
    void setOpacity(double opacity) override;
    void animateOpacity(double to, std::chrono::milliseconds duration, Curve curve) override;
    bool fadesAnimate() const override;
    void makeKeyAndOrderFront() override;
    void resignKey() override;
    void orderOut() override;
    bool isVisible() const override;
    std::unique_ptr<ui::KeyMonitor> addKeyMonitor(ui::KeyHandler handler) override;
    QObject* contentRoot() const override;

    // Sends the requests Qt has queued (the keyboard ungrab) to the server at once,
    // handling no event. Installed once at start; without one (tests) the ungrab
    // goes out with Qt's next flush.
    using RequestFlush = std::function<void()>;
    static void setRequestFlush(RequestFlush flush);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void takeKeyboard();
    bool drawsTransparency() const;
    void place();
    void contentResized();

    platform::Screens& screens_;
    std::unique_ptr<KeyablePanel> panel_;
    QPropertyAnimation fade_;
    bool valid_ = false;
    bool translucentWindow_ = false;
    bool wantsKey_ = false;
    bool grabbed_ = false;
    bool wasActive_ = false;
    // The frame last asked for, kept to place a resized card again.
    Rect frame_;
    platform::ScreenInfo screen_;
    bool placed_ = false;
    bool placing_ = false;
};

} // namespace kelo::app
