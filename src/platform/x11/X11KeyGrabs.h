#pragma once

#include "platform/KeyGrabs.h"
#include "platform/x11/X11KeyGrabThread.h"
#include "platform/x11/X11Keyboard.h"
#include "platform/x11/XcbConnection.h"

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
// Kelo's own combinations are asynchronous passive grabs on the root, held and read
// by a thread of their own on a connection of their own (X11KeyGrabThread), so that
// no stall of the main thread, and no stopped process, ever leaves the keyboard
// frozen or held. A combination that opens a panel has that thread hold the keyboard
// at its press; the press's receiver keeps the hold (holdKeyboard()) for the panel,
// whose window takes it over (handOverKeyboard()), or the keys go on to the window in
// front. The press reaches the main thread as a queued call, which wakes its event
// loop at once.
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
    bool handOverKeyboard(std::uint32_t window) override;
    void claimPress(const KeyEvent& event) override;
    void keyboardTakenOver() override;
    bool holdsKeyboard() const override { return holding_; }
    QString windowManagerName() override;
    // See X11SuperPressProbe.cpp.
    bool windowManagerTakesSuperPress(std::uint32_t window, Point rootPoint) override;

private:
    // One grabbed key: its keycode and the four modifiers as core state bits.
    struct Grab {
        std::uint8_t keycode = 0;
        std::uint16_t mods = 0;
        bool holdsKeys = false;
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
    void ungrabRoot(xcb_connection_t* c, const Grab& g, const std::vector<std::uint16_t>& locks);
    Modifiers modifiersOf(std::uint16_t state) const;
    HeldKey heldKeyOf(const GrabbedKey& key);
    // On the main thread: a press the grab thread read.
    void pressed(const GrabbedPress& press);
    void holdLapsed(std::uint64_t hold);
    // Ends the hold held now, its kept keys reported; false when it was gone.
    bool endHold(X11KeyGrabThread::HoldEnd how, xcb_window_t focus);

    XcbConnection& conn_;
    // Where other programs' grabs are probed: Qt's connection when Qt runs on X11,
    // else conn_ (a probe under a server grab must not wait for conn_'s own requests).
    xcb_connection_t* grabConn_ = nullptr;
    std::unique_ptr<X11KeyGrabThread> thread_;
    X11Keyboard keyboard_;
    bool keyboardReady_ = false;
    bool probedAFrame_ = false;
    std::vector<Grab> taken_;
    bool holding_ = false;
    std::uint64_t hold_ = 0; // the grab thread's number of the hold held now
    // While a press's receivers run: the hold the thread took for it, and whether a
    // receiver kept it.
    bool inPress_ = false;
    std::uint64_t pressHold_ = 0;
    bool pressHoldKept_ = false;
    // A test's stand-in for a stalled main thread: the first press waits this long.
    int stallFirstPressMs_ = 0;
    std::vector<std::uint32_t> mapping_;
};

} // namespace kelo::platform::x11
