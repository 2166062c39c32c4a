#include "app/HotkeyManager.h"

#include "app/AppLog.h"
#include "app/AppLogText.h"

#include <QPointer>

#include <algorithm>

namespace kelo::app {

namespace {
QPointer<HotkeyManager> currentManager;

bool matches(const KeyCombo& combo, const platform::KeyEvent& e) {
    // Exactly these four must agree; any other state (caps lock, num lock,
    // keypad) never reaches Modifiers and so never spoils a match.
    return combo.keyCode == e.keyCode && combo.command == e.modifiers.command &&
           combo.option == e.modifiers.option && combo.control == e.modifiers.control &&
           combo.shift == e.modifiers.shift;
}
} // namespace

HotkeyManager::HotkeyManager(platform::Platform& platform, ShortcutStore* store, QObject* parent)
    : QObject(parent), platform_(platform), store_(store), held_(platform.keyGrabs()),
      typeAhead_(platform.keyGrabs(), platform.scheduler()) {}

HotkeyManager::~HotkeyManager() {
    stop();
}

HotkeyManager* HotkeyManager::current() {
    return currentManager.data();
}

void HotkeyManager::setCurrent(HotkeyManager* manager) {
    currentManager = manager;
}

void HotkeyManager::start() {
    if (!tryStart())
        scheduleRetry();
}

bool HotkeyManager::tryStart() {
    if (monitor_)
        return true;
    if (!platform_.permissions().accessibilityTrusted()) {
        qCDebug(lcApp).noquote() << logtext::kKeysWait << platform_.permissions().accessProblem();
        return false;
    }
    auto monitor = platform_.createInputMonitor();
    if (!monitor || !monitor->start(platform::InputMonitor::Keys)) {
        qCDebug(lcApp) << "keyboard monitor refused; retrying";
        return false;
    }
    monitor_ = std::move(monitor);
    connect(monitor_.get(), &platform::InputMonitor::keyDown, this, &HotkeyManager::handleKeyDown);
    connect(&platform_.keyGrabs(), &platform::KeyGrabs::takenChordPressed, this,
            &HotkeyManager::handleTakenKeyDown);
    if (!watchingChanges_) {
        watchingChanges_ = true;
        connect(&store(), &ShortcutStore::activeBindingsChanged, this,
                &HotkeyManager::probeHeldSoon);
        connect(&platform_.keyGrabs(), &platform::KeyGrabs::changed, this,
                &HotkeyManager::probeHeldAfterSettling);
    }
    probeHeld();
    qCDebug(lcApp) << logtext::kListeningForKeys;
    return true;
}

void HotkeyManager::probeHeld() {
    qCDebug(lcApp) << "taking the key combinations";
    if (held_.refresh(bindings()))
        emit heldBindingsChanged();
}

void HotkeyManager::probeHeldSoon() {
    // One probe for a burst of saves, after the one that is running.
    if (probePosted_ || !monitor_)
        return;
    probePosted_ = true;
    QPointer<HotkeyManager> self(this);
    platform_.scheduler().post([self] {
        if (!self)
            return;
        self->probePosted_ = false;
        if (self->monitor_)
            self->probeHeld();
    });
}

void HotkeyManager::probeHeldAfterSettling() {
    if (!monitor_)
        return;
    // Restarted by each change of a burst (a layout switch announces several).
    QPointer<HotkeyManager> self(this);
    settleTimer_ = platform_.scheduler().singleShot(kRegrabSettle, [self] {
        if (self && self->monitor_)
            self->probeHeld();
    });
}

void HotkeyManager::stop() {
    retryTimer_.reset();
    settleTimer_.reset();
    if (monitor_) {
        monitor_->disconnect(this);
        disconnect(&platform_.keyGrabs(), &platform::KeyGrabs::takenChordPressed, this,
                   &HotkeyManager::handleTakenKeyDown);
        monitor_->stop();
        monitor_.reset();
        held_.release();
    }
    if (currentManager == this)
        currentManager = nullptr;
}

void HotkeyManager::scheduleRetry() {
    retryTimer_.reset();
    QPointer<HotkeyManager> self(this);
    retryTimer_ = platform_.scheduler().repeating(kRetryInterval, [self] {
        if (self)
            self->retryTimerFired();
    });
}

void HotkeyManager::retryTimerFired() {
    // The repeating timer keeps going until a start succeeds; it is only
    // cancelled here, never destroyed from inside its own firing.
    if (!platform_.permissions().accessibilityTrusted())
        return;
    if (tryStart() && retryTimer_)
        retryTimer_->cancel();
}

ShortcutStore& HotkeyManager::store() const {
    return store_ ? *store_ : ShortcutStore::shared();
}

const std::vector<Binding>& HotkeyManager::bindings() const {
    return store().activeBindings();
}

void HotkeyManager::setSuspended(bool suspended) {
    if (suspended == suspended_)
        return;
    suspended_ = suspended;
    qCDebug(lcApp) << (suspended ? logtext::kKeysHeldBack : logtext::kKeysActAgain);
}

void HotkeyManager::handleKeyDown(const platform::KeyEvent& event) {
    // A raw sighting says nothing of who holds the keyboard: another program's keys
    // (a locker's, a viewer's) are seen here too.
    if (event.autoRepeat || suspended_)
        return;
    const auto hit = std::find_if(bindings().begin(), bindings().end(),
                                  [&](const Binding& b) { return matches(b.second, event); });
    if (hit == bindings().end())
        return;
    if (held_.isHeld(hit->second)) {
        qCDebug(lcApp) << logtext::kCombination << rawValue(hit->first) << logtext::kHeldElsewhere;
        return;
    }
    if (platform_.keyboardLock().isLocked()) {
        qCDebug(lcApp) << logtext::kCombinationWhileCleaning;
        return;
    }
    // One of Kelo's panels holds the keyboard: the press is Kelo's, though no grab
    // of a combination could deliver it.
    if (typeAhead_.panelHoldsKeyboard()) {
        handleTakenKeyDown(event);
        return;
    }
    // The window manager may have held the keyboard for a modifier pressed last
    // (icewm's Super): the grabs tell whether their own grab got it, and whether the
    // keyboard is free now.
    platform_.keyGrabs().claimPress(event);
}

void HotkeyManager::handleTakenKeyDown(const platform::KeyEvent& event) {
    // Holding a combination down fires it once, on the first press.
    if (event.autoRepeat)
        return;
    if (suspended_)
        return;
    // Cleaning mode withholds every key; Kelo's own combinations too.
    if (platform_.keyboardLock().isLocked()) {
        qCDebug(lcApp) << logtext::kCombinationWhileCleaning;
        return;
    }
    const Binding* hit = nullptr;
    for (const auto& binding : bindings()) {
        if (matches(binding.second, event)) {
            hit = &binding;
            break;
        }
    }
    if (!hit)
        return;
    if (held_.isHeld(hit->second)) {
        qCDebug(lcApp) << logtext::kCombination << rawValue(hit->first) << logtext::kHeldElsewhere;
        return;
    }
    // Decided before the action runs, since running it shows the panel.
    const bool showsPanel = opensPanel(hit->first) && opensPanelNow && opensPanelNow(hit->first);
    // Kept while the press is announced: the hold taken at it is let go after.
    if (showsPanel)
        typeAhead_.holdForPanel();

    // The callback as it is now; the dispatch runs it later, outside the event.
    std::function<void()> run;
    switch (hit->first) {
    case HotkeyAction::toggleSwitcher:
        run = onToggleSwitcher;
        break;
    case HotkeyAction::clipboardHistory:
        run = onClipboard;
        break;
    case HotkeyAction::commandPalette:
        run = onCommandPalette;
        break;
    case HotkeyAction::shrinkWindow:
        run = onShrinkWindow;
        break;
    case HotkeyAction::growWindow:
        run = onGrowWindow;
        break;
    default:
        if (auto layout = windowLayout(hit->first); layout && onResize)
            run = [resize = onResize, l = *layout] { resize(l); };
        break;
    }
    qCDebug(lcApp) << logtext::kCombination << rawValue(hit->first) << "(taken)";
    QPointer<HotkeyManager> self(this);
    platform_.scheduler().post([self, run = std::move(run), showsPanel] {
        if (run)
            run();
        if (self && showsPanel)
            self->typeAhead_.actionRan();
    });
}

} // namespace kelo::app
