#pragma once

#include "app/ShortcutStore.h"

#include "platform/KeyGrabs.h"

#include <QString>

#include <optional>
#include <vector>

namespace kelo::app {

// Which of Kelo's key combinations another program (in practice the window manager)
// has already taken. Kelo only listens to keys, so acting on such a combination would
// do two things at once; it is left to its holder. Main thread only.
class HeldBindings {
public:
    explicit HeldBindings(platform::KeyGrabs& grabs) : grabs_(grabs) {}

    // Probes every binding again. Logs the held ones once per change of the set, with
    // the window manager's name and how to rebind them.
    void refresh(const std::vector<Binding>& bindings);

    bool isHeld(const KeyCombo& combo) const;
    const std::vector<Binding>& held() const { return held_; }

    // Probes one combination now: none when it is free, else who holds it (the window
    // manager's name, or "another program" when there is none to name). For a shortcut
    // recorder that shows the conflict.
    std::optional<QString> holder(const KeyCombo& combo);

    // The log line for these held bindings.
    static QString message(const std::vector<Binding>& held, const QString& windowManager);
    // "Ctrl+Alt+Left": the combination as keys are named on this desktop.
    static QString keysText(const KeyCombo& combo);
    static platform::KeyChord chordOf(const KeyCombo& combo);

private:
    platform::KeyGrabs& grabs_;
    std::vector<Binding> held_;
    std::optional<std::vector<Binding>> logged_;
};

} // namespace kelo::app
