#pragma once

#include "app/ShortcutStore.h"

#include "platform/KeyGrabs.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelo::app {

// Kelo's key combinations on the desktop: taken for Kelo (a passive grab, so that a
// combination Kelo acts on does not also reach the application in front), or left
// to another program (in practice the window manager) that took it first, since
// acting on it too would do two things at once. Main thread only.
class HeldBindings {
public:
    explicit HeldBindings(platform::KeyGrabs& grabs) : grabs_(grabs) {}

    // Takes every binding again, and learns which ones another program holds. Logs
    // the held ones once per change of the set, with the window manager's name and
    // how to rebind them. Answers whether the held set changed.
    bool refresh(const std::vector<Binding>& bindings);
    // Lets go of every combination taken.
    void release();

    bool isHeld(const KeyCombo& combo) const;
    const std::vector<Binding>& held() const { return held_; }
    // Who holds a held binding's combination (the window manager's name, or "another
    // program"); none when it is not held. From the last refresh, no probe.
    std::optional<QString> heldBy(const KeyCombo& combo) const;

    // Probes one combination now: none when it is free (or Kelo's own), else who holds
    // it. For a shortcut recorder that shows the conflict.
    std::optional<QString> holder(const KeyCombo& combo);

    // The log line for these held bindings.
    static QString message(const std::vector<Binding>& held, const QString& windowManager);
    static platform::KeyChord chordOf(const KeyCombo& combo);

private:
    static QString holderName(const QString& windowManager);

    platform::KeyGrabs& grabs_;
    std::vector<Binding> held_;
    QString windowManager_;
    std::optional<std::vector<Binding>> logged_;
};

} // namespace kelo::app
