#pragma once

#include "platform/x11/X11InputMonitor.h"

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct xcb_connection_t;

namespace kelo::platform {

// The work of the kelo-lock-watchdog program (LockWatchdog says what it is for):
// reads the veils Kelo names on `ownerFd` until its end of file (the lock ended, or
// Kelo died: it leaves), watches the keys through XInput raw events, which a grab
// does not withhold, and frees the lock at its deadline or kChordGrace after the
// emergency chord, whichever comes first. Then the program ends.
class LockWatchdogProcess final : public QObject {
    Q_OBJECT
public:
    using Clock = std::chrono::steady_clock;

    LockWatchdogProcess(std::uint32_t token, Clock::time_point deadline, int ownerFd);
    ~LockWatchdogProcess() override;

    // Connects to the X display and checks the token. False, with the reason, when
    // there is nothing it could free.
    bool start(QString* error);

private:
    void readOwner();
    // Reads what the owner wrote; true when the owner is gone (end of file).
    bool drainOwner();
    void chordPressed();
    void armTimer();
    void timerFired();
    void freeTheLock(const char* why);
    bool tokenIsTheLocks();
    void leave();

    std::uint32_t token_;
    Clock::time_point deadline_;
    std::optional<Clock::time_point> chordAt_;
    int ownerFd_;
    xcb_connection_t* conn_ = nullptr;
    X11InputMonitor keys_;
    std::unique_ptr<QSocketNotifier> owner_;
    QTimer timer_;
    std::vector<std::uint32_t> veils_;
    std::vector<unsigned char> partial_; // the first bytes of a window id still to come
};

} // namespace kelo::platform
