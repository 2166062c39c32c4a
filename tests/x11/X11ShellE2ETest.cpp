// The X11 adapters of the shell on a private desktop: key combinations other clients
// hold, the tray host as it comes and goes, and the display-wide claim of one Kelo.

#include "X11Fixture.h"

#include "platform/x11/X11DisplayClaim.h"
#include "platform/x11/XcbReply.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kelo;
using namespace kelo::e2e;
using namespace kelo::test;
using platform::KeyChord;
using platform::Modifiers;
using platform::x11::X11DisplayClaim;

namespace {

// Going by their uses below, the fields run Super, Alt, Ctrl, Shift. kCtrlAltSuper matches a
// daemon's Control|Mod1|Mod4 grab, for example. KeyChord numbers are Kelo's own key codes, not X
// keycodes: 123 arrives later with X keycode 113.
constexpr Modifiers kCtrlAlt{false, true, true, false};
constexpr Modifiers kAlt{false, true, false, false};
const KeyChord kCtrlAltLeft{123, kCtrlAlt};

// Runs the window manager with its stock key bindings, so that it holds key grabs for heldAmong to
// find. The plain fixture's openbox binds none.
class StockOpenboxX11E2E : public X11Fixture {
protected:
    DesktopOptions desktopOptions() const override {
        DesktopOptions o;
        o.stockKeyBindings = true;
        return o;
    }
};
class X11KeyGrabsE2E : public X11Fixture {
protected:
    // A client that logs the keys it gets, in front.
    std::unique_ptr<TestClient> openLoggingClient() {
        ClientOptions o;
        o.logKeys = true;
        auto client = openClient(o);
        // Returns null both when the client fails to open and when it cannot be brought to the
        // front. A caller's single ASSERT_TRUE covers both cases.
        if (!client || !activate(client->window()))
            return nullptr;
        return client;
    }
};
using X11TrayHostE2E = X11Fixture;
using X11DisplayClaimE2E = X11Fixture;

// Another client of the display, grabbing keys on the root as a hotkey daemon would.
struct OtherClient {
    xcb_connection_t* c;
    xcb_window_t root;
    // root's initializer reads c, which works only because c is declared before root and is
    // therefore initialized first. Reordering the two fields would read an uninitialized
    // connection.
    explicit OtherClient(const QString& display)
        : c(xcb_connect(display.toLocal8Bit().constData(), nullptr)),
          root(xcb_setup_roots_iterator(xcb_get_setup(c)).data->root) {}
    // Disconnecting makes the server drop every grab this connection held. The tests rely on that
    // to see a daemon's chord become free again.
    ~OtherClient() { xcb_disconnect(c); }
    xcb_keycode_t keycodeOf(xcb_keysym_t sym) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        // The mapping request covers every keycode from min to max, and that count fits the
        // uint8_t the request takes.
        int count = setup->max_keycode - setup->min_keycode + 1;
        auto* r = xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, std::uint8_t(count)), nullptr);
        xcb_keycode_t found = 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        // The reply is a flat table of keysyms_per_keycode entries per keycode, so index i belongs
        // to keycode min + i / per. With min 8 and 7 per keycode, a match at index 735 gives 8 +
        // 105 = 113. The loop stops at the first match. A result of 0 means not found, because X
        // keycodes start at 8 or higher.
        for (int i = 0; i < count * r->keysyms_per_keycode && !found; ++i)
            if (syms[i] == sym)
                found = xcb_keycode_t(setup->min_keycode + i / r->keysyms_per_keycode);
        std::free(r);
        return found;
    }
    // Types the keys through XTEST; once this returns the server has made their events.
    void type(std::initializer_list<xcb_keycode_t> keys) {
        for (xcb_keycode_t key : keys) {
            xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        // The XTEST requests have no reply. The GetInputFocus round trip is what guarantees the
        // server has processed them, since it handles one connection's requests in order.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    // True when the server accepted the grab.
    bool grab(xcb_keycode_t key, std::uint16_t mods) {
        // A checked grab waits for the server's verdict. The server refuses a grab with BadAccess
        // when another client already holds that key and modifier combination.
        auto* error =
            xcb_request_check(c, xcb_grab_key_checked(c, 0, root, mods, key, XCB_GRAB_MODE_ASYNC,
                                                      XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
};

} // namespace

// heldAmong answers one bool per chord, in the order the chords were given, so held[i] is checked
// against cases[i].
TEST_F(StockOpenboxX11E2E, TheWindowManagersKeysAreHeldAndItIsNamed) {
    auto& grabs = platform->keyGrabs();
    struct Case {
        const char* name;
        KeyChord chord;
        bool held;
    } cases[] = {
        {"Ctrl+Alt+Left", kCtrlAltLeft, true},
        {"Ctrl+Alt+Down", {125, kCtrlAlt}, true},
        {"Alt+Space", {49, kAlt}, true},
        {"Super+Shift+Right", {124, {true, false, false, true}}, true},
        {"Ctrl+Alt+Return", {36, kCtrlAlt}, false},
        {"Ctrl+Alt+U", {32, kCtrlAlt}, false},
        {"Ctrl+Alt+Shift+Left", {123, {false, true, true, true}}, false},
        {"a key position this keyboard lacks", {-1, kCtrlAlt}, false},
    };
    std::vector<KeyChord> chords;
    for (const auto& c : cases)
        chords.push_back(c.chord);
    auto held = grabs.heldAmong(chords);
    ASSERT_EQ(held.size(), chords.size());
    for (std::size_t i = 0; i < chords.size(); ++i)
        EXPECT_EQ(held[i], cases[i].held) << cases[i].name;
    EXPECT_EQ(grabs.windowManagerName(), "Openbox");
}

TEST_F(X11KeyGrabsE2E, AGrabOfOneLockVariantCountsAndTheProbeLeavesNoGrabBehind) {
    auto& grabs = platform->keyGrabs();
    EXPECT_FALSE(grabs.isHeld(kCtrlAltLeft)); // the test openbox binds no keys

    // A daemon that grabbed Ctrl+Alt+Left only for Num Lock on (Mod2 on this keymap).
    auto daemon = std::make_unique<OtherClient>(desktop->display());
    xcb_keycode_t left = daemon->keycodeOf(0xff51); // XK_Left
    ASSERT_NE(left, 0);
    // The daemon grabs only the Num Lock variant of Ctrl+Alt+Left. isHeld still counts the chord
    // as held by another client.
    ASSERT_TRUE(daemon->grab(left, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_2));
    EXPECT_TRUE(grabs.isHeld(kCtrlAltLeft));
    daemon.reset();
    // The server releases the grab only once it has handled the disconnect, so the test polls
    // rather than checking once.
    EXPECT_TRUE(waitUntil([&] { return !grabs.isHeld(kCtrlAltLeft); }));

    // After a probe, nothing of Kelo's is left: another client can take every variant.
    OtherClient later(desktop->display());
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    // The four masks are no lock, Caps Lock, Num Lock, and both together. If a probe left any of
    // Kelo's grabs on one of these variants, that grab here would fail with BadAccess.
    for (std::uint16_t lock : locks)
        EXPECT_TRUE(later.grab(left, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | lock)) << lock;
}

namespace {
constexpr Modifiers kCtrlAltSuper{true, true, true, false};
constexpr Modifiers kAltSuper{true, true, false, false};
// The X keycodes of the server's default map.
constexpr int kKeycodeLeft = 113, kKeycodeX = 53, kKeycodeT = 28, kKeycodeY = 29,
              kKeycodeSpace = 65;
} // namespace

TEST_F(X11KeyGrabsE2E, ATakenChordReachesKeloAloneAndIsLetGoAgain) {
    auto client = openLoggingClient();
    ASSERT_TRUE(client);

    auto daemon = std::make_unique<OtherClient>(desktop->display());
    const xcb_keycode_t right = daemon->keycodeOf(0xff53); // XK_Right
    ASSERT_TRUE(daemon->grab(right, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4));

    auto& grabs = platform->keyGrabs();
    const KeyChord left{123, kCtrlAltSuper};
    const KeyChord daemons{124, kCtrlAltSuper};
    // take answers per chord, in order. Left is free and becomes taken. Right is the daemon's grab
    // with the same modifiers, so it is heldElsewhere. Key -1 has no key on this keyboard, so it
    // is notTypeable.
    auto states = grabs.take({{left, false}, {daemons, false}, {{-1, kCtrlAltSuper}, false}});
    EXPECT_EQ(states, (std::vector<platform::ChordState>{platform::ChordState::taken,
                                                         platform::ChordState::heldElsewhere,
                                                         platform::ChordState::notTypeable}));
    // isHeld reports only grabs of other clients, so Kelo's own grab on left does not count.
    EXPECT_FALSE(grabs.isHeld(left)) << "Kelo's own grab is no other program's";

    QSignalSpy pressed(&grabs, &platform::KeyGrabs::takenChordPressed);
    ASSERT_TRUE(desktop->xdotool({"key", "ctrl+alt+super+Left"}));
    ASSERT_TRUE(waitUntil([&] { return pressed.count() == 1; }));
    // This is the first argument of the first emission. The event carries both Kelo's code 123 and
    // the server's keycode 113 for the same key.
    const auto e = pressed.front().front().value<platform::KeyEvent>();
    EXPECT_EQ(e.keyCode, 123);
    EXPECT_EQ(e.modifiers, kCtrlAltSuper);
    EXPECT_EQ(e.nativeKeyCode, std::uint32_t(kKeycodeLeft));
    EXPECT_FALSE(e.autoRepeat);
    // A key the client does get, to know the first one has had time to arrive.
    ASSERT_TRUE(desktop->xdotool({"key", "x"}));
    ASSERT_TRUE(waitUntil([&] { return client->keyPressCount() > 0; }));
    // The focused client's log must lack keycode 113, which shows the press went to Kelo alone.
    // The x typed above only proves the log has caught up.
    EXPECT_FALSE(
        client->keyLog().join('\n').contains(QStringLiteral("keycode=%1").arg(kKeycodeLeft)))
        << client->keyLog().join('\n').toStdString();

    // Let go: every lock variant is free for another client again.
    grabs.releaseTaken();
    OtherClient later(desktop->display());
    const xcb_keycode_t leftKey = later.keycodeOf(0xff51);
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                   XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
    for (std::uint16_t lock : locks)
        EXPECT_TRUE(later.grab(
            leftKey, std::uint16_t(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4 | lock)))
            << lock;
}

TEST_F(X11KeyGrabsE2E, APanelsChordHoldsTheKeyboardForTheKeysTypedRightAfterIt) {
    auto client = openLoggingClient();
    ASSERT_TRUE(client);
    auto& grabs = platform->keyGrabs();
    ASSERT_EQ(grabs.take({{{49, kAltSuper}, true}}).front(), platform::ChordState::taken);

    // The press's receiver keeps the hold taken at the press.
    int held = 0;
    // holdKeyboard is called inside the press handler. held counts the calls that succeeded, so
    // the wait below ends only once a hold was actually taken at the press.
    QObject::connect(&grabs, &platform::KeyGrabs::takenChordPressed,
                     [&](const platform::KeyEvent&) { held += grabs.holdKeyboard(); });
    QStringList typed;
    // Releases come through the same signal with press false. Only presses are collected.
    QObject::connect(&grabs, &platform::KeyGrabs::heldKeyTyped, [&](const platform::HeldKey& k) {
        if (k.press)
            typed << k.text;
    });
    ASSERT_TRUE(desktop->xdotool({"key", "alt+super+space"}));
    ASSERT_TRUE(waitUntil([&] { return held == 1; }));
    EXPECT_TRUE(grabs.holdsKeyboard());
    OtherClient typist(desktop->display());
    // Typed from another connection while Kelo holds the keyboard, so x and t go to Kelo as
    // heldKeyTyped and not to the client.
    typist.type({kKeycodeX, kKeycodeT});
    // Let go well within the hold's second: what it kept is Kelo's.
    grabs.releaseKeyboard();
    // The event loop has not run since releaseKeyboard. typed already holding x and t shows that
    // the release itself reports the keys the hold kept.
    EXPECT_EQ(typed, (QStringList{"x", "t"}));
    EXPECT_FALSE(grabs.holdsKeyboard());
    ASSERT_TRUE(desktop->xdotool({"key", "y"}));
    // Alt and Super went down before the combination: the client saw those.
    ASSERT_TRUE(waitUntil([&] { return !client->typedKeys().isEmpty(); }));
    const QString log = client->typedKeys().join('\n');
    // Only y reaches the client, with no modifier state. Neither the held letters nor the
    // combination's keys got through.
    EXPECT_EQ(log, QStringLiteral("keypress keycode=%1 state=0").arg(kKeycodeY))
        << log.toStdString();
}

// The press handler takes a hold but never lets it go, so only the hold's own time limit ends it.
// The test waits up to 3s for holdLapsed.
TEST_F(X11KeyGrabsE2E, AHoldNobodyTakesOverEndsWithinASecondAndItsKeysGoToTheWindowInFront) {
    auto client = openLoggingClient();
    ASSERT_TRUE(client);
    auto& grabs = platform->keyGrabs();
    ASSERT_EQ(grabs.take({{{49, kAltSuper}, true}}).front(), platform::ChordState::taken);
    QObject::connect(&grabs, &platform::KeyGrabs::takenChordPressed,
                     [&](const platform::KeyEvent&) { grabs.holdKeyboard(); });
    QSignalSpy lapsed(&grabs, &platform::KeyGrabs::holdLapsed);
    QSignalSpy typed(&grabs, &platform::KeyGrabs::heldKeyTyped);
    ASSERT_TRUE(desktop->xdotool({"key", "alt+super+space"}));
    ASSERT_TRUE(waitUntil([&] { return grabs.holdsKeyboard(); }));
    OtherClient typist(desktop->display());
    typist.type({kKeycodeX, kKeycodeT});
    ASSERT_TRUE(waitUntil([&] { return lapsed.count() == 1; }, 3s));
    EXPECT_FALSE(grabs.holdsKeyboard());
    // Typed again into the client, in order, and the keyboard is free.
    ASSERT_TRUE(waitUntil([&] { return client->typedKeys().size() >= 2; }));
    const QString log = client->typedKeys().join('\n');
    // When the hold lapses, x and t are handed on to the window in front, in the order they were
    // typed.
    EXPECT_EQ(log, QStringLiteral("keypress keycode=%1 state=0\nkeypress keycode=%2 state=0")
                       .arg(kKeycodeX)
                       .arg(kKeycodeT))
        << log.toStdString();
    // heldKeyTyped stays silent, both after the lapse and after the extra releaseKeyboard, so
    // nothing kept by a lapsed hold is ever reported to Kelo.
    EXPECT_EQ(typed.count(), 0);
    EXPECT_TRUE(desktop->probe().keyboardIsFree());
    grabs.releaseKeyboard(); // nothing left to let go
    EXPECT_EQ(typed.count(), 0);
}

TEST_F(X11KeyGrabsE2E, APanelsChordNobodyHoldsForLetsTheKeysAfterItGoOn) {
    auto client = openLoggingClient();
    ASSERT_TRUE(client);
    auto& grabs = platform->keyGrabs();
    ASSERT_EQ(grabs.take({{{49, kAltSuper}, true}}).front(), platform::ChordState::taken);
    QSignalSpy pressed(&grabs, &platform::KeyGrabs::takenChordPressed);
    // Nobody calls holdKeyboard here. The combination and the two letters are typed 10 ms apart,
    // and the letters have to pass on to the client while Kelo handles the press.
    ASSERT_TRUE(desktop->xdotool({"key", "--delay", "10", "alt+super+space", "x", "t"}));
    // Held only while Kelo looks at the press: then the letters go on, none lost.
    ASSERT_TRUE(waitUntil([&] {
        // The trailing space ends the match at the number, so one keycode cannot be found as the
        // start of a longer one.
        return client->keyLog().join('\n').contains(QStringLiteral("keycode=%1 ").arg(kKeycodeT));
    })) << client->keyLog().join('\n').toStdString();
    const QString log = client->keyLog().join('\n');
    EXPECT_TRUE(log.contains(QStringLiteral("keycode=%1 ").arg(kKeycodeX))) << log.toStdString();
    // The space of the combination was Kelo's taken chord, so the client must never see it.
    EXPECT_FALSE(log.contains(QStringLiteral("keycode=%1 ").arg(kKeycodeSpace)))
        << log.toStdString();
    EXPECT_EQ(pressed.count(), 1);
    EXPECT_FALSE(grabs.holdsKeyboard());
}

TEST_F(X11KeyGrabsE2E, KeysTypedUnderTheHoldAreKelosHoweverLateTheyAreRead) {
    auto client = openLoggingClient();
    ASSERT_TRUE(client);
    auto& grabs = platform->keyGrabs();
    QStringList typed;
    QObject::connect(&grabs, &platform::KeyGrabs::heldKeyTyped, [&](const platform::HeldKey& k) {
        if (k.press)
            typed << k.text;
    });
    // A hold taken directly, without any key press, so the only keys at stake are the two typed
    // next.
    ASSERT_TRUE(grabs.holdKeyboard());
    // Typed while the keyboard is held, and not read yet when the hold ends: the
    // event loop has not run since.
    OtherClient typist(desktop->display());
    typist.type({kKeycodeX, kKeycodeT});
    grabs.releaseKeyboard();
    // The release waits until the server has ended the hold: the next key, from
    // another connection, comes after it, and the letters the hold kept are all
    // reported by then.
    platform::x11::sync(platform->connection().raw());
    platform->connection().dispatchQueued();
    typist.type({kKeycodeY});
    // Waits for both sides: the client's y, and the two letters the hold kept.
    ASSERT_TRUE(waitUntil([&] { return client->keyPressCount() > 0 && typed.size() >= 2; }))
        << typed.join(',').toStdString();
    EXPECT_EQ(typed, (QStringList{"x", "t"}));
    const QString log = client->keyLog().join('\n');
    EXPECT_EQ(log, QStringLiteral("keypress keycode=%1 state=0").arg(kKeycodeY))
        << log.toStdString();
}

TEST_F(X11KeyGrabsE2E, AKeymapChangeIsAnnounced) {
    QSignalSpy changed(&platform->keyGrabs(), &platform::KeyGrabs::changed);
    // Switching the layout changes the server's keymap. KeyGrabs has to announce that through
    // changed, and the wait allows 5s for the tool to finish.
    ASSERT_TRUE(desktop->run("setxkbmap", {"-layout", "de"}).ok());
    EXPECT_TRUE(waitUntil([&] { return changed.count() > 0; }, 5s));
}

TEST_F(X11TrayHostE2E, FollowsATrayThatComesGoesAndComesBack) {
    auto& host = platform->trayHost();
    QSignalSpy appeared(&host, &platform::TrayHost::appeared);
    QSignalSpy vanished(&host, &platform::TrayHost::vanished);
    EXPECT_FALSE(host.isPresent());

    ASSERT_TRUE(desktop->startTray());
    // The spies accumulate across the whole test, so the tray's second appearance is counted as 2.
    EXPECT_TRUE(waitUntil([&] { return appeared.count() == 1; }, 5s));
    EXPECT_TRUE(host.isPresent());
    ASSERT_TRUE(desktop->stopTray());
    EXPECT_TRUE(waitUntil([&] { return vanished.count() == 1; }, 5s));
    EXPECT_FALSE(host.isPresent());
    ASSERT_TRUE(desktop->startTray());
    EXPECT_TRUE(waitUntil([&] { return appeared.count() == 2; }, 5s));
    EXPECT_TRUE(host.isPresent());
}

TEST_F(X11DisplayClaimE2E, OneHolderPerDisplayAndTheClaimEndsWithItsHolder) {
    const QByteArray display = desktop->display().toLocal8Bit();
    X11DisplayClaim::Outcome outcome{};
    auto first = X11DisplayClaim::claim(display, &outcome);
    ASSERT_TRUE(first);
    EXPECT_EQ(outcome, X11DisplayClaim::Outcome::Claimed);
    // The claim is ownership of the selection _KELO_S0 on the display, and the probe sees it from
    // another connection.
    EXPECT_TRUE(desktop->probe().hasSelectionOwner("_KELO_S0"));

    std::optional<qint64> holder;
    EXPECT_FALSE(X11DisplayClaim::claim(display, &outcome, &holder));
    EXPECT_EQ(outcome, X11DisplayClaim::Outcome::HeldByAnother);
    // A second claim fails even from the same process, and it reports the holder's pid, here this
    // process's own.
    EXPECT_EQ(holder, qint64(::getpid()));

    // Another display is another claim.
    auto other = Desktop::start();
    ASSERT_TRUE(other);
    // The claim is per display: the first claim on this desktop does not stop a claim on the
    // second one.
    EXPECT_TRUE(X11DisplayClaim::claim(other->display().toLocal8Bit(), &outcome));

    first.reset();
    // Dropping the holder gives up the selection. The server makes that change itself, so the test
    // waits for it before claiming again.
    EXPECT_TRUE(waitUntil([&] { return !desktop->probe().hasSelectionOwner("_KELO_S0"); }));
    EXPECT_TRUE(X11DisplayClaim::claim(display, &outcome));

    // With no server at that display name, the outcome is NoDisplay rather than HeldByAnother.
    EXPECT_FALSE(X11DisplayClaim::claim(":999", &outcome));
    EXPECT_EQ(outcome, X11DisplayClaim::Outcome::NoDisplay);
}

TEST_F(X11DisplayClaimE2E, AKilledHolderNeverBlocksTheNextClaim) {
    const QByteArray display = desktop->display().toLocal8Bit();
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    // The child claims, writes a single byte telling whether the claim succeeded, then blocks in
    // pause until it is killed.
    if (child == 0) {
        X11DisplayClaim::Outcome o{};
        auto held = X11DisplayClaim::claim(display, &o);
        char ok = held ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    // Reading the byte makes sure the child's claim is finished before the parent tries its own.
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    X11DisplayClaim::Outcome outcome{};
    std::optional<qint64> holder;
    EXPECT_FALSE(X11DisplayClaim::claim(display, &outcome, &holder));
    // SIGKILL runs no destructor in the child, so only the server's handling of the closed
    // connection frees the selection.
    EXPECT_EQ(holder, qint64(child));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(waitUntil([&] { return !desktop->probe().hasSelectionOwner("_KELO_S0"); }));
    EXPECT_TRUE(X11DisplayClaim::claim(display, &outcome));
    ::close(ready[0]);
    ::close(ready[1]);
}
