#pragma once

#include "app/HeldBindings.h"
#include "app/ShortcutStore.h"

#include "platform/InputMonitor.h"
#include "platform/Platform.h"
#include "platform/Scheduler.h"
#include "windows/WindowLayout.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

namespace kelo::app {

// Watches every key press of the desktop (listen-only: keys still reach the
// application in front), matches key-downs against the active bindings and
// runs the bound action later on the main loop. A binding another program holds
// (the window manager's desktop switching, say) is left to that program: it is
// probed when listening starts, when the bindings change and when the keyboard
// mapping or the window manager changes. Main thread only.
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

    // The running manager, set by the delegate at launch and cleared by stop().
    static HotkeyManager* current();
    static void setCurrent(HotkeyManager* manager);

    // Starts watching, or the retry when the desktop cannot be watched yet.
    void start();
    // Ends watching and the retry.
    void stop();
    void scheduleRetry();

    void handleKeyDown(const platform::KeyEvent& event);

    // While suspended no combination acts: the settings window is recording one.
    void setSuspended(bool suspended);
    bool isSuspended() const { return suspended_; }

    bool isListening() const { return monitor_ && monitor_->isRunning(); }
    const HeldBindings& heldBindings() const { return held_; }
    HeldBindings& heldBindings() { return held_; }
    bool isRetrying() const { return retryTimer_ && retryTimer_->isActive(); }

    static constexpr std::chrono::milliseconds kRetryInterval{1500};
    // A window manager takes its keys again after a keymap change, or as it starts:
    // probing only once it has had time to do so reads its new grabs, not the gap.
    static constexpr std::chrono::milliseconds kRegrabSettle{300};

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
    std::unique_ptr<platform::Timer> settleTimer_;
    bool probePosted_ = false;
    bool watchingChanges_ = false;
    bool suspended_ = false;
};

} // namespace kelo::app
