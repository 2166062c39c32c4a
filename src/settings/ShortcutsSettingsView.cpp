/*
 * Backs the Shortcuts pane. It turns the ShortcutStore's combinations into row maps for QML,
 * records a new combination from a keyboard monitor, and checks each candidate against other
 * actions and other holders before storing it. Starting a recording stops any earlier one,
 * suspends Kelo's hotkeys and connects a fresh monitor's keyDown to handleRecordedKey. Stopping
 * disconnects the monitor, defers its stop through the scheduler, and resumes the hotkeys after
 * kHotkeyResumeDelay. hotkeysHeld_ and resumeTimer_ track that suspension, so suspendHotkeys(true)
 * and suspendHotkeys(false) are each sent once per hold.
 */
#include "settings/ShortcutsSettingsView.h"

#include "settings/SettingsLog.h"

#include <QPointer>
#include <QVariantMap>

namespace kelo::settings {

using app::HotkeyAction;
using app::KeyCombo;

namespace {
// Escape's key position code.
constexpr std::int64_t kEscapeKey = 53;

// Maps a QML row index to the action at that position of allHotkeyActions. A negative or
// past-the-end index gives none, and every invokable then returns without effect.
std::optional<HotkeyAction> actionAt(int index) {
    const auto& all = app::allHotkeyActions();
    if (index < 0 || std::size_t(index) >= all.size())
        return std::nullopt;
    return all[std::size_t(index)];
}
} // namespace

const QString& ShortcutsSettingsView::modifierNotice() {
    static const QString text =
        QStringLiteral("Shortcuts need at least one modifier (Ctrl, Alt, Shift or Super).");
    return text;
}

QString ShortcutsSettingsView::conflictNotice(const KeyCombo& combo, const QString& holder,
                                              const platform::KeyboardLayout* layout) {
    // Uses the given layout's key names when one is passed, else displayString's own default.
    return (layout ? combo.displayString(layout) : combo.displayString()) +
           QStringLiteral(" is already used by “") + holder + QStringLiteral("”.");
}

const platform::KeyboardLayout* ShortcutsSettingsView::layout() const {
    // The hook's layout wins; otherwise the platform's current one is used, which the constructor
    // allows to be null.
    return hooks_.keyboardLayout ? hooks_.keyboardLayout : KeyCombo::currentLayout();
}

QString ShortcutsSettingsView::keyText(const KeyCombo& combo) const {
    return combo.displayString(layout());
}

ShortcutsSettingsView::ShortcutsSettingsView(app::ShortcutStore& store,
                                             platform::Scheduler& scheduler, Hooks hooks,
                                             QObject* parent)
    : QObject(parent), store_(store), scheduler_(scheduler), hooks_(std::move(hooks)) {
    // Rows are rebuilt on every read, so announcing rowsChanged is enough for QML to pick up a
    // changed map.
    connect(&store_, &app::ShortcutStore::mapChanged, this, &ShortcutsSettingsView::rowsChanged);
    // The rows name the keys as the layout of the moment gives them.
    if (const platform::KeyboardLayout* keyboard = layout())
        connect(keyboard, &platform::KeyboardLayout::changed, this,
                &ShortcutsSettingsView::rowsChanged);
}

ShortcutsSettingsView::~ShortcutsSettingsView() {
    // Any pending resume is dropped with its timer and will never run, so hotkeys still held are
    // released here directly.
    monitor_.reset();
    resumeTimer_.reset();
    if (hotkeysHeld_ && hooks_.suspendHotkeys)
        hooks_.suspendHotkeys(false);
}

const std::vector<HotkeyAction>& ShortcutsSettingsView::globalActions() {
    static const std::vector<HotkeyAction> a{
        HotkeyAction::toggleSwitcher, HotkeyAction::clipboardHistory, HotkeyAction::commandPalette};
    return a;
}

const std::vector<HotkeyAction>& ShortcutsSettingsView::snapActions() {
    // The ten placements, positions 3 to 12 of the declaration order.
    static const std::vector<HotkeyAction> a = [] {
        std::vector<HotkeyAction> v;
        const auto& all = app::allHotkeyActions();
        // Also bounded by the list's size, so a shorter action list gives fewer placements rather
        // than reading past its end.
        for (std::size_t i = 3; i <= 12 && i < all.size(); ++i)
            v.push_back(all[i]);
        return v;
    }();
    return a;
}

const std::vector<HotkeyAction>& ShortcutsSettingsView::resizeStepActions() {
    static const std::vector<HotkeyAction> a{HotkeyAction::shrinkWindow, HotkeyAction::growWindow};
    return a;
}

QVariantList ShortcutsSettingsView::rows(const std::vector<HotkeyAction>& actions) const {
    QVariantList out;
    for (HotkeyAction a : actions) {
        QVariantMap row;
        row[QStringLiteral("action")] = int(a);
        row[QStringLiteral("title")] = app::title(a);
        row[QStringLiteral("keys")] = keyText(store_.combo(a));
        row[QStringLiteral("isDefault")] = store_.isDefault(a);
        const KeyCombo combo = store_.combo(a);
        // Without a heldBy hook, every row's heldBy is an empty string.
        const auto holder = hooks_.heldBy ? hooks_.heldBy(combo) : std::nullopt;
        row[QStringLiteral("heldBy")] =
            holder ? conflictNotice(combo, *holder, layout()) : QString();
        out.push_back(row);
    }
    return out;
}

void ShortcutsSettingsView::setNotice(const QString& text) {
    // Equal text emits nothing, so refusing the same key twice does not fire noticeChanged again.
    if (text == notice_)
        return;
    notice_ = text;
    emit noticeChanged();
}

void ShortcutsSettingsView::setRecording(std::optional<HotkeyAction> action) {
    if (action == recording_)
        return;
    recording_ = action;
    emit recordingChanged();
}

void ShortcutsSettingsView::toggleRecording(int index) {
    auto action = actionAt(index);
    if (!action)
        return;
    // Clicking the row that is recording stops it; clicking any other row moves the recording
    // there.
    if (recording_ == action)
        stopRecording();
    else
        startRecording(*action);
}

void ShortcutsSettingsView::startRecording(HotkeyAction action) {
    // Stopping an earlier recording schedules a resume, but suspendHotkeys below cancels it again,
    // so the hotkeys stay held across the switch.
    stopRecording();
    setRecording(action);
    setNotice({});
    suspendHotkeys();
    // A missing factory, or a monitor whose start fails, still leaves the row marked as recording
    // with hotkeys suspended; only a warning is logged.
    auto monitor = hooks_.makeMonitor ? hooks_.makeMonitor() : nullptr;
    if (monitor && monitor->start(platform::InputMonitor::Keys)) {
        connect(monitor.get(), &platform::InputMonitor::keyDown, this,
                &ShortcutsSettingsView::handleRecordedKey);
        monitor_ = std::move(monitor);
    } else {
        qCWarning(lcSettings) << "the keyboard cannot be watched: nothing can be recorded";
    }
}

void ShortcutsSettingsView::stopRecording() {
    if (monitor_) {
        // Often called from inside the monitor's own key signal: it stops hearing
        // us at once, and is stopped and destroyed once that signal has returned.
        monitor_->disconnect(this);
        // Ownership moves into a shared_ptr captured by the posted task, so the monitor outlives
        // the current keyDown emission and is released after that task calls stop.
        std::shared_ptr<platform::InputMonitor> done(monitor_.release());
        scheduler_.post([done] { done->stop(); });
    }
    const bool was = recording_.has_value();
    setRecording(std::nullopt);
    // Hotkeys are resumed only if a recording was running; a stop with nothing recording leaves
    // them as they are.
    if (was)
        resumeHotkeysSoon();
}

std::optional<QString> ShortcutsSettingsView::takenBy(const KeyCombo& combo,
                                                      HotkeyAction action) const {
    // A clash with another Kelo action is reported first, by that action's title; only after that
    // is the outside holder asked.
    if (auto other = store_.conflict(combo, action))
        return app::title(*other);
    if (hooks_.holder)
        return hooks_.holder(combo);
    return std::nullopt;
}

void ShortcutsSettingsView::handleRecordedKey(const platform::KeyEvent& event) {
    // Auto-repeat presses are dropped, so a key that is held down records once.
    if (!recording_ || event.autoRepeat)
        return;
    // Keys typed into another application are that application's.
    if (hooks_.windowActive && !hooks_.windowActive())
        return;
    // A key without a position code could not be stored, or would match keys
    // the user never chose.
    if (!KeyCombo::isBindableKeyCode(event.keyCode))
        return;
    const auto& m = event.modifiers;
    // Any one of the four modifiers is enough. For example, Shift+A passes here, while a plain A
    // gets the modifier notice.
    const bool anyModifier = m.command || m.option || m.control || m.shift;
    if (!anyModifier) {
        // Only a plain Escape cancels; Escape with a modifier falls through and can be recorded
        // like any other key.
        if (event.keyCode == kEscapeKey) {
            qCDebug(lcSettings) << "recording cancelled";
            stopRecording();
        } else {
            setNotice(modifierNotice());
            qCDebug(lcSettings).noquote() << "not recorded:" << notice_;
        }
        return;
    }
    KeyCombo combo{event.keyCode, m.command, m.option, m.control, m.shift};
    const HotkeyAction action = *recording_;
    if (auto holder = takenBy(combo, action)) {
        setNotice(conflictNotice(combo, *holder, layout()));
        qCInfo(lcSettings).noquote() << "not recorded:" << notice_;
        return;
    }
    // The notice is cleared and the recording stopped only after a successful store. A refused
    // combo keeps the row recording, so another key can be tried.
    store_.set(combo, action);
    qCInfo(lcSettings).noquote() << app::rawValue(action) << "is now" << keyText(combo);
    setNotice({});
    stopRecording();
}

void ShortcutsSettingsView::resetToDefault(int index) {
    auto action = actionAt(index);
    if (!action)
        return;
    // Like a recording: a default another action has taken meanwhile would put
    // two actions on one combination.
    const KeyCombo combo = app::ShortcutStore::defaults().at(*action);
    if (auto holder = takenBy(combo, *action)) {
        setNotice(conflictNotice(combo, *holder, layout()));
        return;
    }
    // Reached only when the default is free; otherwise the notice names the holder and the current
    // combination stays.
    store_.reset(*action);
}

void ShortcutsSettingsView::windowDeactivated() {
    if (!recording_)
        return;
    qCDebug(lcSettings) << "recording ended: the settings window lost the keyboard";
    stopRecording();
}

void ShortcutsSettingsView::restoreDefaults() {
    // Unlike resetToDefault, this writes every default without a conflict check, then saves
    // explicitly.
    store_.setMap(app::ShortcutStore::defaults());
    store_.save();
}

void ShortcutsSettingsView::suspendHotkeys() {
    // A pending resume is cancelled so it cannot release the hotkeys in the middle of a new
    // recording.
    resumeTimer_.reset();
    if (!hotkeysHeld_ && hooks_.suspendHotkeys)
        hooks_.suspendHotkeys(true);
    hotkeysHeld_ = true;
}

void ShortcutsSettingsView::resumeHotkeysSoon() {
    // The QPointer makes the callback a no-op if the view is already gone when the timer fires.
    QPointer<ShortcutsSettingsView> self(this);
    // Replacing resumeTimer_ drops any earlier pending resume, so only the latest stop schedules
    // the release.
    resumeTimer_ = scheduler_.singleShot(kHotkeyResumeDelay, [self] {
        // The timer is left to its owner: it is never destroyed while it fires.
        if (!self)
            return;
        if (self->hotkeysHeld_ && self->hooks_.suspendHotkeys)
            self->hooks_.suspendHotkeys(false);
        self->hotkeysHeld_ = false;
    });
}

} // namespace kelo::settings
