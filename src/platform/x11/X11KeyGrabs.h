#pragma once

#include "platform/KeyGrabs.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/XcbConnection.h"

#include <bitset>
#include <memory>
#include <optional>
#include <vector>

namespace kelo::platform::x11 {

// Tells which key combinations another client holds with a passive grab on the root
// window, the way window managers and hotkey daemons take their keys, or on the
// window manager's frames, where some take their window keys: a GrabKey of the same
// key and modifiers on the same window answers BadAccess. The probe takes each grab and
// releases it at once, inside a server grab, so no key press can reach Kelo in
// between and no other client's grab can collide with it.
//
// Kelo's own combinations are passive grabs on the root too, held on the connection
// Qt's windows use (when there is one): a panel's window then takes the keyboard over
// from Kelo's grab in one step, with no moment in which a key could reach another
// window. A combination that opens a panel is grabbed with the keyboard frozen at its
// press; the press's receiver may take the whole keyboard before the frozen keys go
// on: keys typed right after it then come to Kelo, in order, however fast they follow.
class X11KeyGrabs final : public KeyGrabs {
    Q_OBJECT
public:
    explicit X11KeyGrabs(XcbConnection& conn, QObject* parent = nullptr);
    ~X11KeyGrabs() override;

    std::vector<bool> heldAmong(const std::vector<KeyChord>& chords) override;
    std::vector<ChordState> take(const std::vector<ChordGrab>& grabs) override;
    void releaseTaken() override;
    bool holdKeyboard() override;
    void releaseKeyboard() override;
    void keyboardTakenOver() override;
    bool holdsKeyboard() const override { return holding_; }
    QString windowManagerName() override;
    // See X11SuperPressProbe.cpp.
    bool windowManagerTakesSuperPress(std::uint32_t window, Point rootPoint) override;

    // An event read on the grab connection; true when it was Kelo's grab's and is
    // consumed.
    bool handleGrabEvent(const xcb_generic_event_t& ev);

private:
    // One grabbed key: its keycode and the four modifiers as core state bits.
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t mods = 0;
        bool sync = false;
        friend bool operator==(const Grab&, const Grab&) = default;
    };

    void onEvent(const xcb_generic_event_t& ev);
    // After the keymap was read again: whether what the keys type or the modifiers
    // changed. xdotool and every switch between two keyboards announce a new keyboard
    // with the same map; looking again then would only disturb the grabs.
    bool mappingMoved();
    // The window manager's frame of one managed window (the client's ancestor just
    // below the root); none without windows or when the window manager does not
    // reparent.
    std::optional<xcb_window_t> managedFrame();
    // The windows of the frame around `client` that a press at `rootPoint` passes
    // through: the client's ancestors below the root, then the frame's children down
    // to the one under the point, the client's own subtree left out. Empty when the
    // client has no frame.
    std::vector<xcb_window_t> framePartsAt(xcb_window_t client, Point rootPoint);
    // The grab of a chord on this keyboard; none when it cannot be typed.
    std::optional<Grab> grabOf(const KeyChord& chord) const;
    std::vector<std::uint16_t> lockVariants() const;
    void ungrabRoot(const Grab& g);
    void allowFrozenKeys();
    // The hold ended with the request of this sequence number; keys Kelo had not
    // read by then still arrive.
    void markHoldEnded(std::uint16_t sequence);
    // Whether this event was made while the hold still lasted, though read after it.
    bool readBeforeHoldEnded(const xcb_generic_event_t& ev);
    Modifiers modifiersOf(std::uint16_t state) const;
    HeldKey heldKeyOf(const xcb_key_press_event_t& key, bool press);

    XcbConnection& conn_;
    // Where Kelo's grabs live: Qt's connection when Qt runs on X11, else conn_.
    xcb_connection_t* grabConn_ = nullptr;
    class QtEventTap;
    std::unique_ptr<QtEventTap> qtTap_;
    X11Keyboard keyboard_;
    bool keyboardReady_ = false;
    bool probedAFrame_ = false;
    std::vector<Grab> taken_;
    // Keys down as the grab connection saw them: a press of one already down repeats.
    std::bitset<256> down_;
    // The last release: the server repeats a held key as a release and a press of the
    // same time, for a client that did not ask for repeats without releases.
    std::uint8_t releasedKey_ = 0;
    std::uint32_t releasedAt_ = 0;
    bool holding_ = false;
    std::optional<std::uint16_t> holdEndedAt_;
    std::vector<std::uint32_t> mapping_;
};

} // namespace kelo::platform::x11
