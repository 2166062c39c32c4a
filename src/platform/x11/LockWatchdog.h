#pragma once

#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>

namespace kelo::platform {

// The keyboard lock's keeper outside Kelo's process. A lock that only Kelo can end
// stays on for as long as Kelo cannot run: stopped, frozen, swapped out, or its lock
// thread waiting for a lock (the allocator's) that a stopped main thread holds. So
// every lock starts the small program kelo-lock-watchdog, with an X connection of
// its own. Should the lock still be on at its deadline, or a moment after the
// emergency chord, the watchdog closes the lock's connection from outside (a
// KillClient on the token window that connection owns), which ends its grab, and
// unmaps the veils Kelo told it about, which belong to Qt's connection. It leaves
// without doing anything as soon as the lock ends or Kelo dies: either closes the
// socket it reads.
class LockWatchdog {
public:
    static inline const QString kProgramName = QStringLiteral("kelo-lock-watchdog");
    // The title of the lock connection's token window. The watchdog kills the
    // client owning the token only while the token still carries it: once its
    // client is gone, the server may hand the same id to another client.
    static constexpr const char* kTokenTitle = "Kelo keyboard lock";
    // How long Kelo has to end the lock itself after the chord before the watchdog
    // does it.
    static constexpr std::chrono::milliseconds kChordGrace{1000};
    // How long a starting watchdog may take to say that it watches.
    static constexpr std::chrono::milliseconds kStartTimeout{5000};
    // What a watchdog writes on its standard output once it watches.
    static constexpr char kReady = 'R';

    // The watchdog for a kelo in `programDir`: the installed one (under
    // ../libexec/kelo of the binary folder), else the one beside it (the build
    // tree). Empty when neither is there.
    static QString locate(const QString& programDir);

    // Starts `program` for the lock whose connection owns the window `token`, to free
    // it at `deadline` (steady clock, which every process shares) should it still be
    // on. Null, with the reason in `error`, when the program cannot be started or does
    // not say within kStartTimeout that it watches.
    static std::unique_ptr<LockWatchdog> start(const QString& program, std::uint32_t token,
                                               std::chrono::steady_clock::time_point deadline,
                                               QString* error);
    // Tells the watchdog that the lock ended: it leaves without doing anything.
    ~LockWatchdog();
    LockWatchdog(const LockWatchdog&) = delete;
    LockWatchdog& operator=(const LockWatchdog&) = delete;

    // A veil of the lock (an X window): unmapped with the lock should the watchdog
    // free it. Told before the veil is mapped, so no veil can outlive a frozen Kelo.
    void addVeil(std::uint32_t window);

private:
    explicit LockWatchdog(int socket) : socket_(socket) {}
    int socket_;
};

} // namespace kelo::platform
