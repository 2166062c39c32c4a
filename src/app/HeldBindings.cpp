#include "app/HeldBindings.h"

#include "app/AppLog.h"

#include <QStringList>

#include <algorithm>

namespace kelo::app {

platform::KeyChord HeldBindings::chordOf(const KeyCombo& combo) {
    return {combo.keyCode, {combo.command, combo.option, combo.control, combo.shift}};
}

QString HeldBindings::keysText(const KeyCombo& combo) {
    QStringList parts;
    if (combo.control)
        parts << QStringLiteral("Ctrl");
    if (combo.option)
        parts << QStringLiteral("Alt");
    if (combo.shift)
        parts << QStringLiteral("Shift");
    if (combo.command)
        parts << QStringLiteral("Super");
    // The symbols of the stored names read as the keys' captions here.
    static const std::pair<const char*, const char*> captions[] = {
        {"←", "Left"},   {"→", "Right"}, {"↑", "Up"},        {"↓", "Down"},
        {"↩", "Return"}, {"⇥", "Tab"},   {"⌫", "BackSpace"}, {"⎋", "Escape"},
    };
    QString key = KeyCombo::keyName(combo.keyCode);
    for (const auto& [symbol, caption] : captions)
        if (key == QString::fromUtf8(symbol))
            key = QString::fromLatin1(caption);
    parts << key;
    return parts.join(QLatin1Char('+'));
}

QString HeldBindings::message(const std::vector<Binding>& held, const QString& windowManager) {
    QStringList combos;
    for (const auto& [action, combo] : held)
        combos << QStringLiteral("%1 (%2)").arg(keysText(combo), title(action));
    const QString who = windowManager.isEmpty()
                            ? QStringLiteral("another program")
                            : QStringLiteral("the window manager (%1)").arg(windowManager);
    return QStringLiteral("key combinations taken by %1, left to it: %2. Give those actions "
                          "other keys under shortcutMap in ~/.config/Kelo/Kelo.conf")
        .arg(who, combos.join(QStringLiteral(", ")));
}

void HeldBindings::refresh(const std::vector<Binding>& bindings) {
    std::vector<platform::KeyChord> chords;
    chords.reserve(bindings.size());
    for (const auto& binding : bindings)
        chords.push_back(chordOf(binding.second));
    const std::vector<bool> taken = grabs_.heldAmong(chords);
    held_.clear();
    for (std::size_t i = 0; i < bindings.size() && i < taken.size(); ++i)
        if (taken[i])
            held_.push_back(bindings[i]);

    if (logged_ == held_)
        return;
    if (!held_.empty())
        qCInfo(lcApp).noquote() << message(held_, grabs_.windowManagerName());
    else if (logged_)
        qCInfo(lcApp) << "no other program holds Kelo's key combinations any more";
    logged_ = held_;
}

bool HeldBindings::isHeld(const KeyCombo& combo) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Binding& b) { return b.second == combo; });
}

std::optional<QString> HeldBindings::holder(const KeyCombo& combo) {
    if (!grabs_.isHeld(chordOf(combo)))
        return std::nullopt;
    QString name = grabs_.windowManagerName();
    return name.isEmpty() ? QStringLiteral("another program") : name;
}

} // namespace kelo::app
