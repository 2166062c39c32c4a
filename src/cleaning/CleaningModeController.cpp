/*
 * Runs cleaning mode. start() asks the platform for the keyboard lock, and asks again for a short
 * while when another client holds the keyboard. Once the lock is taken, didLock() starts a
 * countdown and covers each screen with a veil panel. tick() counts remaining_ down, and stop()
 * frees the lock and fades the veils out, either at zero or when the lock reports its emergency
 * chord or its expiry. A failure ends in an alert. The file-level activeController marks the one
 * controller whose lock is in use, so lock signals reach only that controller.
 */
#include "cleaning/CleaningModeController.h"

#include "platform/SettingKeys.h"

#include "cleaning/CleaningLog.h"
#include "cleaning/CleaningLogText.h"
#include "cleaning/CleaningPanelWindow.h"

#include <QDesktopServices>
#include <QPointer>

#include <algorithm>

namespace kelo::cleaning {

namespace {
// Set when a controller starts locking and cleared when its lock fails or stops; as a QPointer it
// turns null if that controller is destroyed.
QPointer<CleaningModeController> activeController;
} // namespace

CleaningModeController::CleaningModeController(platform::Platform& platform, Services services,
                                               QObject* parent)
    : QObject(parent), platform_(platform), services_(std::move(services)) {
    auto& lock = platform_.keyboardLock();
    // The lock is already free when either arrives; what is left is the veils
    // and the countdown.
    connect(&lock, &platform::KeyboardLock::emergencyChordPressed, this, [this] {
        // The lock is shared, so a controller that is not the active one ignores these signals.
        if (activeController == this)
            stop();
    });
    connect(&lock, &platform::KeyboardLock::expired, this, [this] {
        if (activeController == this)
            stop();
    });
}

// A controller destroyed during a lock frees the keyboard here; its veils are not hidden.
CleaningModeController::~CleaningModeController() {
    if (isActive_)
        platform_.keyboardLock().unlock();
}

// Made on the first call, with whatever platform is current at that moment.
CleaningModeController& CleaningModeController::shared() {
    // Kept until exit; deliberately leaked, like the other shared services.
    static auto* instance = new CleaningModeController(platform::Platform::current());
    return *instance;
}

CleaningModeController* CleaningModeController::active() {
    return activeController.data();
}

void CleaningModeController::stopShared() {
    shared().stop();
}

qint64 CleaningModeController::lockDuration(const Settings& settings) {
    // A hand-edited file could hold any number; a lock of days is never meant.
    return readInteger(settings, settingkeys::cleaningDuration);
}

double CleaningModeController::progress() const {
    // A zero or negative total gives 0 instead of a division by zero; with a total of 120 and 30
    // remaining, the result is 0.25.
    if (total_ < 1)
        return 0.0;
    return double(remaining_) / double(total_);
}

// Seconds are clamped to 0…1,000,000,000 before they become milliseconds: 120 gives 120,000 ms
// plus kDeadlineGrace, and -5 gives the grace alone.
platform::Millis CleaningModeController::deadlineFor(qint64 duration) const {
    // Far beyond any lock a user asks for, and far from overflowing.
    const qint64 seconds = std::clamp<qint64>(duration, 0, 1'000'000'000);
    return platform::Millis(seconds * 1000) + kDeadlineGrace;
}

void CleaningModeController::start(qint64 duration) {
    // A second start while locked or still retrying is ignored.
    if (isActive_ || locking_)
        return;
    // Checked before activeController or any other state is touched, so this failure leaves no
    // controller marked active.
    if (!platform_.permissions().accessibilityTrusted()) {
        showFailureAlert(CleaningFailureAlert::Kind::accessibility);
        return;
    }
    activeController = this;
    locking_ = true;
    pendingDuration_ = duration;
    lockingSince_ = platform_.scheduler().now();
    // Drops a retry timer left from an earlier attempt, so the retry branch below makes a fresh
    // one and logs kAskingAgain again.
    retryTimer_.reset();
    attemptLock();
}

void CleaningModeController::attemptLock() {
    // A call that arrives after the attempt ended, such as one from the retry timer, does nothing.
    if (!locking_)
        return;
    using Outcome = platform::KeyboardLock::Outcome;
    const Outcome outcome = platform_.keyboardLock().lock(deadlineFor(pendingDuration_));
    switch (outcome) {
    case Outcome::Locked:
        didLock();
        return;
    case Outcome::AlreadyGrabbed:
        // An open menu, another client's grab or a key still held: these pass
        // within moments, so the lock is asked for again for a short while.
        if (platform_.scheduler().now() - lockingSince_ < kRetryWindow) {
            // Only the first refused attempt makes the timer. Later calls come from that timer and
            // keep trying until the lock is taken or kRetryWindow has passed since lockingSince_.
            if (!retryTimer_) {
                qCInfo(lcCleaning) << logtext::kAskingAgain;
                QPointer<CleaningModeController> self(this);
                retryTimer_ = platform_.scheduler().repeating(kRetryInterval, [self] {
                    if (self)
                        self->attemptLock();
                });
            }
            return;
        }
        qCWarning(lcCleaning) << "the keyboard stayed held by another client";
        lockFailed(CleaningFailureAlert::Kind::tapRefused);
        return;
    case Outcome::Refused:
        lockFailed(CleaningFailureAlert::Kind::tapRefused);
        return;
    case Outcome::Unsupported:
        lockFailed(CleaningFailureAlert::Kind::accessibility);
        return;
    }
}

// Clears the retry and the active mark before the alert, which may block in a modal box.
void CleaningModeController::lockFailed(CleaningFailureAlert::Kind kind) {
    // Cancelled, not destroyed: this may run inside the retry timer's callback.
    if (retryTimer_)
        retryTimer_->cancel();
    locking_ = false;
    if (activeController == this)
        activeController = nullptr;
    showFailureAlert(kind);
}

void CleaningModeController::didLock() {
    if (retryTimer_)
        retryTimer_->cancel();
    locking_ = false;
    // Total and remaining both start at the asked duration, so progress() starts at 1.
    setTotal(pendingDuration_);
    setRemaining(pendingDuration_, false);
    setActive(true);
    showPanels();
    QPointer<CleaningModeController> self(this);
    auto& scheduler = platform_.scheduler();
    // The timer only posts tick() to the scheduler, so stop(), which cancels and resets
    // countdownTimer_, never runs inside that timer's own callback.
    countdownTimer_ = scheduler.repeating(kTickInterval, [self, &scheduler] {
        scheduler.post([self] {
            if (self)
                self->tick();
        });
    });
    qCInfo(lcCleaning) << logtext::kLockedFor << pendingDuration_ << "s";
}

void CleaningModeController::tick() {
    setRemaining(remaining_ - 1, true);
    // Counting down from 120, the 120th tick brings remaining_ to 0 and stops the lock.
    if (remaining_ < 1)
        stop();
}

void CleaningModeController::stop() {
    // Only an active lock is stopped; a call during the retry phase, or a second call, does
    // nothing.
    if (!isActive_)
        return;
    setActive(false);
    if (countdownTimer_) {
        countdownTimer_->cancel();
        countdownTimer_.reset();
    }
    platform_.keyboardLock().unlock();
    if (activeController == this)
        activeController = nullptr;
    hidePanels();
    qCInfo(lcCleaning) << logtext::kUnlocked;
}

void CleaningModeController::showFailureAlert(CleaningFailureAlert::Kind kind) {
    const CleaningFailureAlert alert =
        CleaningFailureAlert::make(kind, platform_.permissions().accessProblem());
    qCWarning(lcCleaning) << "cleaning mode not started:" << alert.message;
    // services_.alert, when set, replaces the modal box; either one answers the index of the
    // chosen button.
    const int chosen = services_.alert ? services_.alert(alert) : runFailureAlertBox(alert);
    // Only the accessibility alert's first button leads further, to the settings link. That link
    // must parse strictly and carry a scheme before it is opened.
    if (kind != CleaningFailureAlert::Kind::accessibility || chosen != 0)
        return;
    QUrl url(kAccessibilitySettingsLink, QUrl::StrictMode);
    if (kAccessibilitySettingsLink.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return;
    if (services_.openUrl)
        services_.openUrl(url);
    else
        QDesktopServices::openUrl(url);
}

void CleaningModeController::showPanels() {
    // Any veils from an earlier lock fade out first, so panels_ holds only this lock's panels.
    hidePanels();
    // Enumerated once per lock: a screen added during the lock gets no veil.
    const auto screens = platform_.screens().screens();
    if (screens.empty())
        return;
    // Each veil receives the first screen's frame height along with its own screen.
    const double primaryHeight = screens.front().frame.height;
    for (const auto& screen : screens) {
        // A factory that yields no panel leaves that screen uncovered instead of failing the lock.
        auto panel = services_.panels ? services_.panels(*this) : makeCleaningPanelWindow(*this);
        if (!panel)
            continue;
        panel->cover(screen, primaryHeight);
        // The lock hears of the veil before it shows: should Kelo stop from here
        // on, whatever frees the keyboard takes this veil down too.
        if (const quint64 window = panel->nativeWindow())
            platform_.keyboardLock().addVeil(window);
        // Starts transparent, then fades in over kFadeIn once it is in front.
        panel->setOpacity(0);
        panel->orderFront();
        panel->animateOpacity(1, kFadeIn);
        panels_.push_back(std::move(panel));
        emit panelsChanged();
    }
}

// Moves the current veils into a Fading batch that owns them and its timer. After kFadeOut the
// timer orders the veils out and empties the batch, and a later call here erases the empty batch.
// raw stays valid because the batch lives in fading_ until then.
void CleaningModeController::hidePanels() {
    // Batches whose fade has run are released here, outside their timer.
    std::erase_if(fading_, [](const auto& f) { return f->panels.empty(); });
    if (panels_.empty())
        return;
    auto batch = std::make_unique<Fading>();
    batch->panels = std::move(panels_);
    panels_.clear();
    emit panelsChanged();
    for (auto& panel : batch->panels)
        panel->animateOpacity(0, kFadeOut);
    Fading* raw = batch.get();
    batch->timer = platform_.scheduler().singleShot(kFadeOut, [raw] {
        for (auto& panel : raw->panels)
            panel->orderOut();
        raw->panels.clear();
    });
    fading_.push_back(std::move(batch));
}

void CleaningModeController::setActive(bool on) {
    if (isActive_ == on)
        return;
    isActive_ = on;
    emit isActiveChanged();
}

// always forces both signals even when the value is unchanged, as tick() asks.
void CleaningModeController::setRemaining(qint64 value, bool always) {
    if (remaining_ == value && !always)
        return;
    remaining_ = value;
    emit remainingChanged();
    emit progressChanged();
}

// A new total changes progress() as well, so both signals fire.
void CleaningModeController::setTotal(qint64 value) {
    if (total_ == value)
        return;
    total_ = value;
    emit totalChanged();
    emit progressChanged();
}

} // namespace kelo::cleaning
