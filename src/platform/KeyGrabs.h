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

// A combination Kelo takes for itself. One that opens a panel has the keyboard held
// for a moment at its press: a receiver that keeps that hold gets the keys typed right
// after it, instead of the application behind.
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
    // Called by a receiver of takenChordPressed, it keeps the short hold taken at that
    // press instead (false when there is none), which ends by itself at its deadline
    // (holdLapsed) unless a window takes it over first.
    virtual bool holdKeyboard() = 0;
    virtual void releaseKeyboard() = 0;
    // A window of Kelo's (mapped) is about to take the keyboard: the hold gives it
    // the input focus and ends, the keys it kept reported (heldKeyTyped) before this
    // returns, so that the window's own grab can follow with no key lost between.
    // False when no hold lasts any more.
    virtual bool handOverKeyboard(std::uint32_t window) = 0;
    // That window's own grab replaced the hold.
    virtual void keyboardTakenOver() = 0;
    virtual bool holdsKeyboard() const = 0;

    // A press of one of Kelo's taken chords that only the listen-only monitor saw
    // (the window manager held the keyboard for a modifier pressed last, as icewm
    // does for Super): when Kelo's grab did not deliver it and no other program holds
    // the keyboard now, it is announced after all (takenChordPressed, later, with the
    // same hold as a grabbed press); otherwise nothing happens. Does not wait.
    virtual void claimPress(const KeyEvent& event) = 0;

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
    // A taken chord went down: Kelo's grab got it, so no other program held the
    // keyboard then. The same press also reaches the listen-only monitors (same
    // nativeKeyCode and serverTime), in either order. A press read too late (over a
    // second after it was made: the process was stopped or stalled) is not announced.
    // For a chord that takes the keyboard, a receiver that calls holdKeyboard() now
    // gets the keys typed after it; otherwise they go on to the window in front.
    void takenChordPressed(const kelo::platform::KeyEvent& event);
    // The hold kept at a press reached its deadline before a window took it over:
    // the keys it kept went on to the window in front.
    void holdLapsed();
    // A key typed while the keyboard is held, in order (also one read only after the
    // hold ended).
    void heldKeyTyped(const kelo::platform::HeldKey& key);
};

} // namespace kelo::platform
