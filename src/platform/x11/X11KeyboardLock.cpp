#include "platform/x11/X11KeyboardLock.h"

#include "platform/x11/EmergencyChord.h"
#include "platform/x11/LockLogText.h"
#include "platform/x11/LockWatchdog.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/X11Permissions.h"
#include "platform/x11/XcbReply.h"

#include <QLoggingCategory>
#include <QMetaObject>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

namespace kelo::platform {

namespace {

Q_LOGGING_CATEGORY(lcLock, "kelo.platform.lock")

std::bitset<256> escapeKeys(const X11Keyboard& keyboard) {
    std::bitset<256> keys;
    for (std::uint32_t kc = 0; kc < 256; ++kc)
        if (keyboard.positionCode(kc) == EmergencyChord::kEscapePosition)
            keys.set(kc);
    return keys;
}

std::bitset<256> keysDown(xcb_connection_t* c) {
    std::bitset<256> down;
    const x11::QueryKeymap map(c);
    if (!map)
        return down;
    for (std::size_t kc = 0; kc < 256; ++kc)
        if (map->keys[kc / 8] & (1u << (kc % 8)))
            down.set(kc);
    return down;
}

} // namespace

struct X11KeyboardLock::Session {
    xcb_connection_t* conn = nullptr;
    // A window of this connection's own, so that the watchdog can name the
    // connection to the server.
    xcb_window_t token = 0;
    X11Keyboard keyboard;
    EmergencyChord chord;
    int wake[2] = {-1, -1};
    std::chrono::steady_clock::time_point deadline;
    std::unique_ptr<LockWatchdog> watchdog;
    std::thread thread;

    ~Session() {
        if (thread.joinable()) {
            char byte = 0;
            [[maybe_unused]] auto n = ::write(wake[1], &byte, 1);
            thread.join();
        }
        // Only once the grab has ended: should the thread not come back (stopped,
        // or waiting for a lock the stopped main thread holds), the watchdog still
        // frees the keyboard at the deadline.
        watchdog.reset();
        for (int fd : wake)
            if (fd >= 0)
                ::close(fd);
        if (conn)
            xcb_disconnect(conn);
    }

    void makeToken(xcb_window_t root) {
        token = xcb_generate_id(conn);
        const std::uint32_t overrideRedirect = 1;
        xcb_create_window(conn, XCB_COPY_FROM_PARENT, token, root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, token, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                            8, std::uint32_t(std::strlen(LockWatchdog::kTokenTitle)),
                            LockWatchdog::kTokenTitle);
    }

    void readKeymap() { chord.setKeymap(keyboard.roles(), escapeKeys(keyboard)); }

    // Gives the keyboard back and waits until the server has done it, so that
    // whoever hears of the end finds the keyboard free.
    void release() {
        xcb_ungrab_keyboard(conn, XCB_CURRENT_TIME);
        x11::sync(conn);
    }

    // The grab thread: reads the grabbed keys until the chord, the deadline, an
    // unlock from the owner, or the loss of the connection.
    End run() {
        const int xfd = xcb_get_file_descriptor(conn);
        while (true) {
            while (x11::Reply<xcb_generic_event_t> event{xcb_poll_for_event(conn)}) {
                const std::uint8_t type = event->response_type & 0x7f;
                if (type == XCB_KEY_PRESS) {
                    auto* key = reinterpret_cast<xcb_key_press_event_t*>(event.get());
                    if (chord.press(key->detail)) {
                        release();
                        return End::Chord;
                    }
                } else if (type == XCB_KEY_RELEASE) {
                    chord.release(reinterpret_cast<xcb_key_release_event_t*>(event.get())->detail);
                } else if (keyboard.eventBase() != 0 && type == keyboard.eventBase()) {
                    if (keyboard.handleEvent(event.get()))
                        readKeymap();
                }
            }
            if (xcb_connection_has_error(conn))
                return End::Lost;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                release();
                return End::Deadline;
            }
            pollfd fds[2] = {{xfd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            int ready = ::poll(fds, 2, int(std::min<long long>(left.count() + 1, 60'000)));
            if (ready > 0 && (fds[1].revents & POLLIN)) {
                release();
                return End::Unlocked;
            }
        }
    }
};

X11KeyboardLock::X11KeyboardLock(QString watchdogProgram, QObject* parent)
    : KeyboardLock(parent), watchdogProgram_(std::move(watchdogProgram)) {}

X11KeyboardLock::~X11KeyboardLock() {
    unlock();
}

KeyboardLock::Outcome X11KeyboardLock::lock(Millis deadline) {
    if (session_)
        return Outcome::Locked;
    // Under Wayland an X grab would only take the keys of X clients.
    if (!x11::X11Permissions::isX11Session())
        return Outcome::Unsupported;
    if (watchdogProgram_.isEmpty()) {
        qCWarning(lcLock) << "no" << LockWatchdog::kProgramName
                          << "beside kelo: without it a stopped Kelo could keep the keyboard, "
                             "so it is not locked";
        return Outcome::Refused;
    }

    auto s = std::make_unique<Session>();
    s->conn = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(s->conn)) {
        qCWarning(lcLock) << "cannot open a connection for the keyboard lock";
        return Outcome::Refused;
    }
    const xcb_setup_t* setup = xcb_get_setup(s->conn);
    xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (!screen)
        return Outcome::Refused;
    // Without the keymap the chord could not be recognised; the deadline would
    // still end the lock, but a lock without its way out is not offered.
    if (!s->keyboard.attach(s->conn)) {
        qCWarning(lcLock) << "no XKB keymap: the emergency chord could not be recognised";
        return Outcome::Refused;
    }
    s->readKeymap();
    if (::pipe2(s->wake, O_CLOEXEC) != 0)
        return Outcome::Refused;
    s->makeToken(screen->root);

    const x11::GrabKeyboard grab(s->conn, 0, screen->root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC,
                                 XCB_GRAB_MODE_ASYNC);
    if (!grab)
        return Outcome::Refused;
    switch (grab->status) {
    case XCB_GRAB_STATUS_SUCCESS:
        break;
    case XCB_GRAB_STATUS_ALREADY_GRABBED:
    case XCB_GRAB_STATUS_FROZEN:
        return Outcome::AlreadyGrabbed;
    default:
        qCWarning(lcLock) << "the keyboard grab was refused, status" << grab->status;
        return Outcome::Refused;
    }

    // Started once the keyboard is held, so that a keyboard someone else holds,
    // asked for again and again, costs no watchdog each time. Its start is waited
    // for here (a few milliseconds, at most LockWatchdog::kStartTimeout); without it
    // the keyboard is let go again.
    s->deadline = std::chrono::steady_clock::now() + deadline;
    QString why;
    s->watchdog = LockWatchdog::start(watchdogProgram_, s->token, s->deadline, &why);
    if (!s->watchdog) {
        qCWarning(lcLock).noquote()
            << "the keyboard lock's watchdog did not start (" + why +
                   "): without it a stopped Kelo could keep the keyboard, so it is not locked";
        return Outcome::Refused;
    }

    // Modifiers already held count towards the chord.
    s->chord.setDownKeys(keysDown(s->conn));
    const quint64 generation = ++generation_;
    Session* raw = s.get();
    s->thread = std::thread([this, raw, generation] {
        const End why = raw->run();
        QMetaObject::invokeMethod(
            this, [this, generation, why] { sessionEnded(generation, why); }, Qt::QueuedConnection);
    });
    ::pthread_setname_np(s->thread.native_handle(), kThreadName);
    session_ = std::move(s);
    qCDebug(lcLock) << logtext::kLockedAtMost << deadline.count() << "ms";
    return Outcome::Locked;
}

void X11KeyboardLock::unlock() {
    if (!session_)
        return;
    ++generation_; // whatever the thread reports from now on is about a past lock
    session_.reset();
    qCDebug(lcLock) << "keyboard unlocked";
}

void X11KeyboardLock::addVeil(quint64 window) {
    if (session_ && window != 0 && window <= 0xffffffffu)
        session_->watchdog->addVeil(std::uint32_t(window));
}

void X11KeyboardLock::sessionEnded(quint64 generation, End why) {
    if (generation != generation_ || !session_)
        return;
    session_.reset();
    switch (why) {
    case End::Chord:
        qCInfo(lcLock) << logtext::kChordUnlocked;
        emit emergencyChordPressed();
        break;
    case End::Deadline:
        qCWarning(lcLock) << "the keyboard lock reached its deadline";
        emit expired();
        break;
    case End::Lost:
        qCWarning(lcLock) << "the keyboard lock's connection was lost";
        emit expired();
        break;
    case End::Unlocked:
        break;
    }
}

} // namespace kelo::platform
