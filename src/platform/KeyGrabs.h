#pragma once

#include "platform/InputMonitor.h"

#include <QObject>
#include <QString>
#include <Qt>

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

// A combination Kelo takes for itself. One that opens a panel freezes the keyboard
// when it goes down, until its press was handled: a receiver that holds the keyboard
// then gets the keys typed right after it, instead of the application behind.
struct ChordGrab {
    KeyChord chord;
    bool takesKeyboard = false;
};

enum class ChordState {
    taken,         // Kelo holds it: its presses reach Kelo only
    heldElsewhere, // another program (the window manager) holds it
    notTypeable,   // this keyboard has no such key or modifier
};

// A key typed while Kelo holds the keyboard, as a window's key event needs it.
struct HeldKey {
    bool press = true;
    int qtKey = 0; // Qt::Key
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
};

// Global key combinations on the desktop: which ones another program (a window
// manager's desktop switching, a hotkey daemon) has taken, and taking Kelo's own, so
// that a combination Kelo acts on does not also reach the application in front.
// Main thread only.
class KeyGrabs : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~KeyGrabs() override = default;

    // For each chord, whether another program holds it, in the same order. A chord
    // the keyboard cannot type, a chord Kelo itself holds, or a desktop that cannot be
    // asked, answers false.
    virtual std::vector<bool> heldAmong(const std::vector<KeyChord>& chords) = 0;
    bool isHeld(const KeyChord& chord) { return heldAmong({chord}).front(); }

    // Takes these chords for Kelo (in every Caps Lock / Num Lock state) and lets go of
    // those taken before that are not among them. A chord another program holds is
    // left to it. Answers each chord's state, in order.
    virtual std::vector<ChordState> take(const std::vector<ChordGrab>& grabs) = 0;
    // Lets go of every chord taken.
    virtual void releaseTaken() = 0;

    // Holds the whole keyboard until releaseKeyboard(): keys then reach only Kelo
    // (its listen-only monitors still see them). False when another program holds it.
    virtual bool holdKeyboard() = 0;
    virtual void releaseKeyboard() = 0;
    // A window of Kelo's has taken the keyboard over from the hold (its own grab
    // replaced it): the hold ends without giving the keyboard back.
    virtual void keyboardTakenOver() = 0;
    virtual bool holdsKeyboard() const = 0;

    // The name the running window manager gives itself ("Openbox"); empty when
    // there is none or it gives no name.
    virtual QString windowManagerName() = 0;

    // Whether the window manager takes a left-button press with Super held on the
    // frame it drew around `window` for itself, as one that moves windows on
    // Super+drag does: it holds a passive grab of Super and the left button (in some
    // Caps Lock / Num Lock state) on that frame, or on the part of it under
    // `rootPoint` (the title bar). A grab of the button under every modifier (a
    // click-to-focus grab) says nothing of Super and answers false, as do a window
    // without a frame and a desktop that cannot be asked.
    virtual bool windowManagerTakesSuperPress(std::uint32_t window, Point rootPoint) = 0;

signals:
    // The keyboard mapping or the window manager changed: what is held may differ.
    void changed();
    // A taken chord went down. The same press also reaches the listen-only monitors
    // (same nativeKeyCode and serverTime), in either order. For a chord that takes
    // the keyboard, the keys after it wait until the receivers return: one that calls
    // holdKeyboard() now gets them all.
    void takenChordPressed(const kelo::platform::KeyEvent& event);
    // A key typed while the keyboard is held, in order (also one read only after the
    // hold ended).
    void heldKeyTyped(const kelo::platform::HeldKey& key);
};

} // namespace kelo::platform
