/*
 * Asks the key grabs to take each binding's combination and keeps the ones another program already
 * holds, together with the holder's name. refresh builds one grab per binding, reads back one
 * state per grab in the same order, and rebuilds the held list and the window manager's name from
 * them. isHeld and heldBy answer from that list without probing, while holder asks the grabs
 * again. A log line is written only when the held set differs from the one logged last.
 */
#include "app/HeldBindings.h"

#include "app/AppLog.h"
#include "app/AppLogText.h"

#include <QStringList>

#include <algorithm>

namespace kelo::app {

platform::KeyChord HeldBindings::chordOf(const KeyCombo& combo) {
    // The braces fill the chord's modifiers by position, so this order must match the order of the
    // chord's modifier fields.
    return {combo.keyCode, {combo.command, combo.option, combo.control, combo.shift}};
}

QString HeldBindings::holderName(const QString& windowManager) {
    return windowManager.isEmpty() ? QStringLiteral("another program") : windowManager;
}

QString HeldBindings::message(const std::vector<Binding>& held, const QString& windowManager) {
    QStringList combos;
    for (const auto& [action, combo] : held)
        combos << QStringLiteral("%1 (%2)").arg(combo.displayString(), title(action));
    const QString who = windowManager.isEmpty()
                            ? QStringLiteral("another program")
                            : QStringLiteral("the window manager (%1)").arg(windowManager);
    return QLatin1String(logtext::kTakenBy) +
           QStringLiteral(" %1, left to it: %2. Give those actions other keys in the settings "
                          "window's Shortcuts tab (the dashboard's Settings button), or under "
                          "shortcutMap in ~/.config/Kelo/Kelo.conf while Kelo is not running")
               .arg(who, combos.join(QStringLiteral(", ")));
}

bool HeldBindings::refresh(const std::vector<Binding>& bindings) {
    std::vector<platform::ChordGrab> grabs;
    grabs.reserve(bindings.size());
    for (const auto& binding : bindings)
        grabs.push_back({chordOf(binding.second), opensPanel(binding.first)});
    const std::vector<platform::ChordState> states = grabs_.take(grabs);
    const std::vector<Binding> before = held_;
    const QString wmBefore = windowManager_;
    held_.clear();
    // states[i] answers grabs[i], which was built from bindings[i]; stopping at the shorter list
    // never reads past a short answer.
    for (std::size_t i = 0; i < bindings.size() && i < states.size(); ++i)
        if (states[i] == platform::ChordState::heldElsewhere)
            held_.push_back(bindings[i]);
    windowManager_ = held_.empty() ? QString() : grabs_.windowManagerName();

    // logged_ starts with no value, so a first refresh with nothing held logs nothing and stores
    // an empty set; kNoneHeld is written only after a non-empty set was logged.
    if (logged_ != held_) {
        if (!held_.empty())
            qCInfo(lcApp).noquote() << message(held_, windowManager_);
        else if (logged_)
            qCInfo(lcApp) << logtext::kNoneHeld;
        logged_ = held_;
    }
    // A change of the holder's name alone also counts as a change.
    return before != held_ || wmBefore != windowManager_;
}

void HeldBindings::release() {
    grabs_.releaseTaken();
}

bool HeldBindings::isHeld(const KeyCombo& combo) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Binding& b) { return b.second == combo; });
}

std::optional<QString> HeldBindings::heldBy(const KeyCombo& combo) const {
    if (!isHeld(combo))
        return std::nullopt;
    return holderName(windowManager_);
}

std::optional<QString> HeldBindings::holder(const KeyCombo& combo) {
    // Probes the grabs directly rather than reading held_, so it also answers for a combination
    // that is not among the bindings.
    if (!grabs_.isHeld(chordOf(combo)))
        return std::nullopt;
    return holderName(grabs_.windowManagerName());
}

} // namespace kelo::app
