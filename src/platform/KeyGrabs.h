#pragma once

#include "platform/InputMonitor.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace kelo::platform {

// One key combination as the desktop sees it: Kelo's key position code and the
// four modifiers.
struct KeyChord {
    std::int64_t keyCode = -1;
    Modifiers modifiers;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

// Which key combinations another program of the desktop has taken for itself
// (a window manager's desktop switching, a hotkey daemon). Kelo only listens to
// keys, so a combination another program holds would act twice: there, and in
// Kelo. Main thread only.
class KeyGrabs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KeyGrabs() override = default;

    // For each chord, whether another program holds it, in the same order. A chord
    // the keyboard cannot type, or a desktop that cannot be asked, answers false.
    virtual std::vector<bool> heldAmong(const std::vector<KeyChord>& chords) = 0;
    bool isHeld(const KeyChord& chord) { return heldAmong({chord}).front(); }

    // The name the running window manager gives itself ("Openbox"); empty when
    // there is none or it gives no name.
    virtual QString windowManagerName() = 0;

signals:
    // The keyboard mapping or the window manager changed: what is held may differ.
    void changed();
};

} // namespace kelo::platform
