#include "platform/x11/LockWatchdogProcess.h"

#include "platform/x11/EmergencyChord.h"
#include "platform/x11/LockLogText.h"
#include "platform/x11/LockWatchdog.h"
#include "platform/x11/XcbConnection.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace kelo::platform {

namespace {

Q_LOGGING_CATEGORY(lcWatchdog, "kelo.platform.lock")

// A QTimer takes an int of milliseconds; a longer wait is made of shorter ones.
constexpr std::chrono::milliseconds kLongestWait{60'000};

} // namespace

LockWatchdogProcess::LockWatchdogProcess(std::uint32_t token, Clock::time_point deadline,
                                         int ownerFd)
    : token_(token), deadline_(deadline), ownerFd_(ownerFd) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &LockWatchdogProcess::timerFired);
    connect(&keys_, &InputMonitor::keyDown, this, [this](const KeyEvent& e) {
        // The same chord as the lock's own: Super and Alt by their modifier roles,
        // Escape by its position; Shift, Control and repeats are not looked at.
        if (e.keyCode == EmergencyChord::kEscapePosition && e.modifiers.command &&
            e.modifiers.option)
            chordPressed();
    });
}

LockWatchdogProcess::~LockWatchdogProcess() {
    keys_.stop();
    if (conn_)
        xcb_disconnect(conn_);
}

bool LockWatchdogProcess::start(QString* error) {
    conn_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(conn_)) {
        *error = QStringLiteral("no X display");
        return false;
    }
    if (!tokenIsTheLocks()) {
        *error = QStringLiteral("window %1 is no keyboard lock's").arg(token_);
        return false;
    }
    // Without raw keys the deadline still holds; only the chord waits for Kelo.
    if (!keys_.start(InputMonitor::Keys))
        qCWarning(lcWatchdog) << "watchdog: the keys cannot be watched; only the deadline is kept";
    ::fcntl(ownerFd_, F_SETFL, ::fcntl(ownerFd_, F_GETFL) | O_NONBLOCK);
    owner_ = std::make_unique<QSocketNotifier>(ownerFd_, QSocketNotifier::Read);
    connect(owner_.get(), &QSocketNotifier::activated, this, &LockWatchdogProcess::readOwner);
    armTimer();
    return true;
}

void LockWatchdogProcess::readOwner() {
    if (drainOwner())
        leave();
}

bool LockWatchdogProcess::drainOwner() {
    unsigned char buffer[256];
    while (true) {
        const ssize_t n = ::read(ownerFd_, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
        partial_.insert(partial_.end(), buffer, buffer + n);
        std::size_t whole = partial_.size() / sizeof(std::uint32_t) * sizeof(std::uint32_t);
        for (std::size_t at = 0; at < whole; at += sizeof(std::uint32_t)) {
            std::uint32_t window = 0;
            std::memcpy(&window, partial_.data() + at, sizeof window);
            veils_.push_back(window);
        }
        partial_.erase(partial_.begin(), partial_.begin() + std::ptrdiff_t(whole));
    }
}

void LockWatchdogProcess::chordPressed() {
    if (chordAt_)
        return;
    chordAt_ = Clock::now() + LockWatchdog::kChordGrace;
    armTimer();
}

void LockWatchdogProcess::armTimer() {
    const Clock::time_point due = chordAt_ ? std::min(*chordAt_, deadline_) : deadline_;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now());
    timer_.start(int(std::clamp(left, std::chrono::milliseconds(0), kLongestWait).count()));
}

void LockWatchdogProcess::timerFired() {
    const Clock::time_point now = Clock::now();
    if (chordAt_ && now >= *chordAt_)
        freeTheLock(logtext::kChord);
    else if (now >= deadline_)
        freeTheLock(logtext::kDeadline);
    else
        armTimer();
}

void LockWatchdogProcess::freeTheLock(const char* why) {
    // The lock may have ended a moment ago; then its socket says so.
    if (drainOwner()) {
        leave();
        return;
    }
    if (!tokenIsTheLocks()) {
        qCWarning(lcWatchdog) << "watchdog:" << why << "came, but the lock's connection is gone";
        leave();
        return;
    }
    // Closing the lock's connection ends its grab. The veils are Qt's windows on
    // another connection of Kelo's, which stays: they are unmapped one by one. Their
    // ids are still Kelo's, since the token shows that Kelo is still connected.
    xcb_kill_client(conn_, token_);
    for (std::uint32_t veil : veils_)
        xcb_unmap_window(conn_, veil);
    x11::sync(conn_);
    qCWarning(lcWatchdog).nospace()
        << logtext::kWatchdog << " " << why << " " << logtext::kKeloDidNotEnd
        << ": its connection was closed, the keyboard is free, " << veils_.size()
        << " veil(s) taken down";
    leave();
}

bool LockWatchdogProcess::tokenIsTheLocks() {
    const std::size_t length = std::strlen(LockWatchdog::kTokenTitle);
    // Read a little past the token's title, so that a longer one never passes for it.
    const auto title = x11::readProperty(x11::requestProperty(
        conn_, token_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, std::uint32_t(length / 4 + 2)));
    return title && title->format == 8 && title->bytes == LockWatchdog::kTokenTitle;
}

void LockWatchdogProcess::leave() {
    timer_.stop();
    owner_.reset();
    QCoreApplication::exit(0);
}

} // namespace kelo::platform
