#pragma once

#include "platform/Scheduler.h"

#include <QObject>

namespace kelo::platform {

// Takes every key press, release and modifier change away from every other
// application and from the window manager, until it is unlocked. The lock keeps
// itself safe without the caller: it ends by itself at its deadline and on the
// emergency chord (Super+Alt+Escape) even when the main thread never runs again,
// or the whole process is stopped, and it dies with the process.
class KeyboardLock : public QObject {
    Q_OBJECT
public:
    enum class Outcome {
        Locked,
        // Someone else holds the keyboard right now (an open menu, another
        // client's grab, a key still held for a passive grab): worth a retry.
        AlreadyGrabbed,
        // The desktop refused for another reason.
        Refused,
        // This session cannot be locked at all (Wayland: native clients would
        // still get their keys).
        Unsupported,
    };

    using QObject::QObject;
    ~KeyboardLock() override = default;

    // Locks for at most `deadline`. Answers Locked only when the keys are held.
    virtual Outcome lock(Millis deadline) = 0;
    // Gives the keyboard back; nothing when not locked.
    virtual void unlock() = 0;
    virtual bool isLocked() const = 0;
    // A window that shows the lock (a veil; a native window id). Should the lock
    // end without its owner (its deadline or the chord while the owner cannot act),
    // the window is taken off the screen with it, so that it cannot keep taking
    // the clicks. Given before the window is shown; nothing when not locked.
    virtual void addVeil(quint64 window) = 0;

signals:
    // The chord was pressed; the keyboard is already free when this arrives.
    void emergencyChordPressed();
    // The lock ended by itself (its deadline, or the desktop took it away).
    void expired();
};

} // namespace kelo::platform
