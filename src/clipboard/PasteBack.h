#pragma once

#include "platform/KeyInjection.h"
#include "platform/Scheduler.h"
#include "platform/WindowSystem.h"

#include <QObject>

#include <memory>

namespace kelo::clipboard {

// Pastes into the window the user came from: activates it, waits until the
// server reports it active (never pasting into whatever happens to be in front),
// waits until no modifier is held, and sends the window's paste keys (Ctrl+V, or
// Ctrl+Shift+V in a terminal) no earlier than kDelay after the start. A target that does not become
// active in time gets nothing: the entry then simply stays on the clipboard. Main thread only.
class PasteBack final : public QObject {
    Q_OBJECT
public:
    PasteBack(platform::WindowSystem& windows, platform::KeyInjection& keys,
              platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~PasteBack() override;

    static constexpr platform::Millis kDelay{250};
    static constexpr platform::Millis kActivationTimeout{1000};
    // How long a held modifier may delay the paste once the target is active.
    static constexpr platform::Millis kModifierTimeout{2000};
    static constexpr platform::Millis kCheckInterval{20};

    // Starts a paste into `target`, replacing one still pending.
    void start(platform::WindowId target);
    void cancel();
    bool isPending() const { return timer_ != nullptr; }

signals:
    void finished(bool pasted);

private:
    void check();
    void finish(bool pasted);

    platform::WindowSystem& windows_;
    platform::KeyInjection& keys_;
    platform::Scheduler& scheduler_;
    platform::WindowId target_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::optional<std::chrono::steady_clock::time_point> activeSince_;
    std::unique_ptr<platform::Timer> timer_;
};

} // namespace kelo::clipboard
