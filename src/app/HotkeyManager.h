#pragma once

#include "app/HeldBindings.h"
#include "app/ShortcutStore.h"
#include "app/TypeAheadKeys.h"

#include "platform/InputMonitor.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "windows/WindowLayout.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace kelo::app {

// Takes Kelo's key combinations on the desktop and runs the bound action later on
// the main loop. A combination is taken with a passive grab, so that its press does
// not also reach the application in front, and only a press that grab delivered
// acts: the listen-only monitor sees every key also while another program holds the
// keyboard (a screen locker, a virtual machine's viewer, cleaning mode's own lock),
// and those keys are not Kelo's. Nothing acts during cleaning mode either. A binding
// another program holds (the window manager's desktop switching, say) is left to that
// program: it is found when listening starts, when the bindings change and when the
// keyboard mapping or the window manager changes. When a combination's press will
// show its panel, the hold the grabs took at the press is kept, so that keys typed
// right after it reach the panel (TypeAheadKeys). Main thread only.
class HotkeyManager : public QObject {
    Q_OBJECT
public:
    // `store` null: ShortcutStore::shared() at every key press.
    explicit HotkeyManager(platform::Platform& platform, ShortcutStore* store = nullptr,
                           QObject* parent = nullptr);
    ~HotkeyManager() override;

    std::function<void()> onToggleSwitcher;
    std::function<void(windows::WindowLayout)> onResize;
    std::function<void()> onClipboard;
    std::function<void()> onCommandPalette;
    std::function<void()> onShrinkWindow;
    std::function<void()> onGrowWindow;
    // Whether running this panel's action now shows its panel (rather than hiding
    // it). Unset: never, and no keys are kept for a panel.
    std::function<bool(HotkeyAction)> opensPanelNow;

    // The running manager, set by the delegate at launch and cleared by stop().
    static HotkeyManager* current();
    static void setCurrent(HotkeyManager* manager);

    // Starts watching, or the retry when the desktop cannot be watched yet.
    void start();
    // Ends watching and the retry.
    void stop();
    void scheduleRetry();

    // A key press seen by the listen-only monitor (it acts on nothing), and one of a
    // taken combination.
    void handleKeyDown(const platform::KeyEvent& event);
    void handleTakenKeyDown(const platform::KeyEvent& event);

    // While suspended no combination acts: the settings window is recording one.
    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_; }

    bool isListening() const { return monitor_ && monitor_->isRunning(); }
    const HeldBindings& heldBindings() const { return held_; }
    HeldBindings& heldBindings() { return held_; }
    bool isRetrying() const { return retryTimer_ && retryTimer_->isActive(); }
    TypeAheadKeys& typeAhead() { return typeAhead_; }

    static constexpr std::chrono::milliseconds kRetryInterval{1500};
    // A window manager takes its keys again after a keymap change, or as it starts:
    // probing only once it has had time to do so reads its new grabs, not the gap.
    static constexpr std::chrono::milliseconds kRegrabSettle{300};

signals:
    // The set of bindings another program holds, or its holder, changed.
    void heldBindingsChanged();

private:
    bool tryStart();
    void retryTimerFired();
    const std::vector<Binding>& bindings() const;
    ShortcutStore& store() const;
    void probeHeld();
    void probeHeldSoon();
    void probeHeldAfterSettling();

    platform::Platform& platform_;
    ShortcutStore* store_;
    std::unique_ptr<platform::InputMonitor> monitor_;
    std::unique_ptr<platform::Timer> retryTimer_;
    HeldBindings held_;
    TypeAheadKeys typeAhead_;
    std::unique_ptr<platform::Timer> settleTimer_;
    bool probePosted_ = false;
    bool watchingChanges_ = false;
    bool suspended_ = false;
};

} // namespace kelo::app
