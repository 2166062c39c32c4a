/*
 * Drives one paste at a time: start raises the target and arms a check every kCheckInterval; check
 * waits for the target to be active, for kDelay since start and for modifiers to be released, then
 * sends the keys; finish stops the timer and emits finished, with false on every timeout.
 */
#include "clipboard/PasteBack.h"

#include "clipboard/ClipboardLog.h"
#include "clipboard/PasteKeys.h"

namespace kelo::clipboard {

PasteBack::PasteBack(platform::WindowSystem& windows, platform::KeyInjection& keys,
                     platform::Scheduler& scheduler, QObject* parent)
    : QObject(parent), windows_(windows), keys_(keys), scheduler_(scheduler) {}

PasteBack::~PasteBack() = default;

void PasteBack::start(platform::WindowId target) {
    // A paste still pending is dropped without any finished signal.
    cancel();
    target_ = target;
    started_ = scheduler_.now();
    activeSince_.reset();
    if (!windows_.raise(target)) {
        qCInfo(lcClipboard) << "the window to paste into has gone; nothing pasted";
        finish(false);
        return;
    }
    timer_ = scheduler_.repeating(kCheckInterval, [this] { check(); });
}

void PasteBack::cancel() {
    timer_.reset();
}

void PasteBack::check() {
    const auto now = scheduler_.now();
    const auto elapsed = now - started_;
    if (windows_.activeWindow() != target_) {
        if (!activeSince_ && elapsed >= kActivationTimeout) {
            qCInfo(lcClipboard) << "the window to paste into never became active; nothing pasted";
            finish(false);
        }
        // Active once and then not: someone else took the focus; wait for it to
        // come back within the modifier allowance, never paste elsewhere.
        if (activeSince_ && now - *activeSince_ >= kModifierTimeout)
            finish(false);
        return;
    }
    // activeSince_ keeps the first activation, so focus lost and regained does not restart the
    // modifier allowance.
    if (!activeSince_)
        activeSince_ = now;
    // Example: target active at 40 ms and no modifier held, so the keys go on the first check at
    // or after 250 ms.
    if (elapsed < kDelay)
        return;
    if (keys_.modifiersHeld()) {
        if (now - *activeSince_ >= kModifierTimeout) {
            qCInfo(lcClipboard) << "a modifier stayed held; nothing pasted";
            finish(false);
        }
        return;
    }
    const bool pasted = keys_.sendPaste(target_, pasteKeysForClass(windows_.windowClass(target_)));
    qCDebug(lcClipboard) << (pasted ? "pasted into" : "could not paste into") << target_;
    finish(pasted);
}

void PasteBack::finish(bool pasted) {
    // The timer may be the caller: destroy it only after this turn.
    if (timer_) {
        timer_->cancel();
        // release() clears timer_ at once, so isPending() is already false when finished is
        // emitted.
        auto* dying = timer_.release();
        scheduler_.post([dying] { delete dying; });
    }
    emit finished(pasted);
}

} // namespace kelo::clipboard
