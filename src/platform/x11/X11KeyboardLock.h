#pragma once

#include "platform/KeyboardLock.h"

#include <QString>
#include <QtGlobal>

#include <memory>

namespace kelo::platform {

// The lock as an active keyboard grab on the root window, taken on an xcb
// connection of its own and held by a thread of its own. That thread, not the
// main thread, ends the grab at the deadline and on the emergency chord, so a
// stalled main thread never leaves the keyboard locked; a crash closes the
// connection, which ends the grab too. A thread cannot help when the whole process
// is stopped, or when it waits itself for something the stopped main thread holds,
// so every lock also has its LockWatchdog, a process of its own: without one
// (`watchdogProgram` missing or failing) nothing is locked.
class X11KeyboardLock final : public KeyboardLock {
    Q_OBJECT
public:
    explicit X11KeyboardLock(QString watchdogProgram, QObject* parent = nullptr);
    ~X11KeyboardLock() override;

    Outcome lock(Millis deadline) override;
    void unlock() override;
    bool isLocked() const override { return session_ != nullptr; }
    void addVeil(quint64 window) override;

    // The name of the lock's thread, as the system lists it.
    static constexpr const char* kThreadName = "kelo-lock";

    struct Session;
    enum class End { Unlocked, Chord, Deadline, Lost };

private:
    void sessionEnded(quint64 generation, End why);

    QString watchdogProgram_;
    std::unique_ptr<Session> session_;
    quint64 generation_ = 0;
};

} // namespace kelo::platform
