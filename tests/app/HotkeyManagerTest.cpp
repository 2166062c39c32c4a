#include "app/HotkeyManager.h"

#include "FakePlatform.h"

#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using namespace kelo;
using namespace kelo::app;
using kelo::platform::KeyEvent;
using kelo::platform::Modifiers;
using kelo::test::FakePlatform;
using windows::WindowLayout;

namespace {

KeyEvent key(std::int64_t code, Modifiers m, bool repeat = false) {
    KeyEvent e;
    e.keyCode = code;
    e.modifiers = m;
    e.autoRepeat = repeat;
    return e;
}

// Modifiers{command, option, control, shift}
constexpr Modifiers kCtrlAlt{false, true, true, false};
constexpr Modifiers kCtrlAltSuper{true, true, true, false};
constexpr Modifiers kCtrlAltSuperShift{true, true, true, true};
constexpr Modifiers kAltSuper{true, true, false, false};

struct Hotkeys : ::testing::Test {
    FakePlatform p;
    ShortcutStore store{p.settings};
    HotkeyManager manager{p, &store};
    std::vector<std::string> fired;

    void SetUp() override {
        manager.onResize = [this](WindowLayout l) {
            fired.push_back(windows::title(l).toStdString());
        };
        manager.onToggleSwitcher = [this] { fired.push_back("switcher"); };
        manager.onClipboard = [this] { fired.push_back("clipboard"); };
        manager.onCommandPalette = [this] { fired.push_back("palette"); };
        manager.onShrinkWindow = [this] { fired.push_back("shrink"); };
        manager.onGrowWindow = [this] { fired.push_back("grow"); };
    }
    test::FakeInputMonitor* monitor() {
        return p.inputMonitors.empty() ? nullptr : p.inputMonitors.back();
    }
    // A press Kelo's grab delivered; the listen-only monitor sees it too.
    std::vector<std::string> press(const KeyEvent& e) {
        fired.clear();
        p.grabs.playTakenPress(e);
        monitor()->playKeyDown(e);
        p.clock.runPosted();
        return fired;
    }
};

using Fired = std::vector<std::string>;

} // namespace

TEST_F(Hotkeys, StartsAKeysMonitorAndMatchesExactlyTheFourModifiers) {
    manager.start();
    ASSERT_TRUE(monitor());
    EXPECT_EQ(monitor()->kinds, platform::InputMonitor::Keys);
    EXPECT_TRUE(manager.isListening());

    struct Case {
        const char* name;
        KeyEvent event;
        Fired want;
    } cases[] = {
        {"ctrl+alt+super+left", key(123, kCtrlAltSuper), {"Left Half"}},
        {"shift is set but not wanted", key(123, kCtrlAltSuperShift), {}},
        {"super missing", key(123, kCtrlAlt), {}},
        {"control missing", key(123, kAltSuper), {}},
        {"ctrl+alt+super+space", key(49, kCtrlAltSuper), {"switcher"}},
        {"alt+super+space", key(49, kAltSuper), {"palette"}},
        {"alt+super+v", key(9, kAltSuper), {"clipboard"}},
        {"alt+v alone", key(9, {false, true, false, false}), {}},
        {"ctrl+alt+super+period shrinks", key(47, kCtrlAltSuper), {"shrink"}},
        {"ctrl+alt+super+comma grows", key(43, kCtrlAltSuper), {"grow"}},
        {"ctrl+alt+super+return", key(36, kCtrlAltSuper), {"Maximize"}},
        {"ctrl+alt+super+c", key(8, kCtrlAltSuper), {"Center"}},
        {"ctrl+alt+super+k", key(40, kCtrlAltSuper), {"Bottom Right"}},
        {"a key without a position code", key(-1, kCtrlAltSuper), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(press(c.event), c.want);
    }
}

TEST_F(Hotkeys, CapsLockIsNoModifierSoTheComboStillMatches) {
    // Caps lock never reaches Modifiers; a press typed with it on carries
    // upper-case text and the same four flags. That the adapter really leaves
    // the lock out is proved with the real caps lock in AppE2E.
    manager.start();
    KeyEvent e = key(123, kCtrlAltSuper);
    e.text = "L";
    EXPECT_EQ(press(e), Fired{"Left Half"});
}

TEST_F(Hotkeys, AutoRepeatFiresNothing) {
    manager.start();
    EXPECT_EQ(press(key(123, kCtrlAltSuper)), Fired{"Left Half"});
    EXPECT_EQ(press(key(123, kCtrlAltSuper, true)), Fired{});
    EXPECT_EQ(press(key(123, kCtrlAltSuper, true)), Fired{});
}

TEST_F(Hotkeys, ActionRunsLaterNeverInsideTheKeyEvent) {
    manager.start();
    p.grabs.playTakenPress(key(123, kCtrlAltSuper));
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(p.clock.postedCount(), 1u);
    p.clock.runPosted();
    EXPECT_EQ(fired, Fired{"Left Half"});
}

TEST_F(Hotkeys, ABindingChangeTakesEffectAtTheNextPress) {
    manager.start();
    store.set(KeyCombo{96, false, false, true, false}, HotkeyAction::snapLeftHalf); // Ctrl+F5
    EXPECT_EQ(press(key(96, {false, false, true, false})), Fired{"Left Half"});
    EXPECT_EQ(press(key(123, kCtrlAltSuper)), Fired{});
}

TEST_F(Hotkeys, EqualBindingsFireTheEarlierActionOnly) {
    manager.start();
    store.set(store.combo(HotkeyAction::snapRightHalf), HotkeyAction::snapLeftHalf);
    EXPECT_EQ(press(key(124, kCtrlAltSuper)), Fired{"Left Half"});
}

TEST_F(Hotkeys, UntrustedSessionRetriesEveryOneAndAHalfSeconds) {
    p.perms.trusted = false;
    manager.start();
    EXPECT_TRUE(p.inputMonitors.empty());
    EXPECT_TRUE(manager.isRetrying());
    p.clock.advance(1500ms);
    p.clock.advance(1500ms);
    EXPECT_TRUE(p.inputMonitors.empty()); // still untrusted: nothing made

    p.perms.trusted = true;
    p.clock.advance(1499ms);
    EXPECT_TRUE(p.inputMonitors.empty()); // not before the next firing
    p.clock.advance(1ms);
    ASSERT_TRUE(monitor());
    EXPECT_TRUE(manager.isListening());
    EXPECT_FALSE(manager.isRetrying());
    EXPECT_EQ(press(key(123, kCtrlAltSuper)), Fired{"Left Half"});
}

TEST_F(Hotkeys, RefusedMonitorRetriesUntilItStarts) {
    p.inputAvailable = false;
    manager.start();
    EXPECT_FALSE(manager.isListening());
    EXPECT_TRUE(manager.isRetrying());
    p.clock.advance(1500ms);
    EXPECT_FALSE(manager.isListening());
    EXPECT_TRUE(manager.isRetrying());

    p.inputAvailable = true;
    p.clock.advance(1500ms);
    EXPECT_TRUE(manager.isListening());
    EXPECT_FALSE(manager.isRetrying());
    EXPECT_EQ(p.clock.activeTimerCount(), 0u);
}

TEST_F(Hotkeys, StopEndsListeningAndTheRetry) {
    HotkeyManager::setCurrent(&manager);
    p.perms.trusted = false;
    manager.start();
    manager.stop();
    EXPECT_EQ(p.clock.activeTimerCount(), 0u);
    EXPECT_EQ(HotkeyManager::current(), nullptr);
    p.perms.trusted = true;
    manager.start();
    manager.stop();
    EXPECT_TRUE(p.inputMonitors.empty()); // the monitor was released
}

namespace {
// Collects the kelo.app messages a block logs.
struct LogCapture {
    static inline QStringList lines;
    QtMessageHandler previous;
    LogCapture() {
        lines.clear();
        previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& m) { lines << m; });
    }
    ~LogCapture() { qInstallMessageHandler(previous); }
    int count(const QString& part) const {
        int n = 0;
        for (const QString& l : lines)
            n += l.contains(part) ? 1 : 0;
        return n;
    }
};

const kelo::platform::KeyChord kCtrlAltSuperLeft{123, kCtrlAltSuper};
const kelo::platform::KeyChord kCtrlAltSuperRight{124, kCtrlAltSuper};
} // namespace

TEST_F(Hotkeys, ACombinationTheWindowManagerHoldsIsLeftToItAndSaidOnce) {
    p.grabs.held = {kCtrlAltSuperLeft, kCtrlAltSuperRight};
    LogCapture log;
    manager.start();
    EXPECT_EQ(press(key(123, kCtrlAltSuper)), Fired{});
    EXPECT_EQ(press(key(124, kCtrlAltSuper)), Fired{});
    EXPECT_EQ(press(key(36, kCtrlAltSuper)), Fired{"Maximize"}); // nobody holds this one

    ASSERT_EQ(log.count("taken by the window manager (Openbox)"), 1)
        << log.lines.join('\n').toStdString();
    EXPECT_EQ(log.count("Ctrl+Alt+Super+← (Left Half), Ctrl+Alt+Super+→ (Right Half)"), 1);
    // The settings window first, the file second.
    EXPECT_EQ(
        log.count("in the settings window's Shortcuts tab (the dashboard's Settings button), or "
                  "under shortcutMap in ~/.config/Kelo/Kelo.conf"),
        1);

    // A probe that finds the same again says nothing more.
    p.grabs.announceChange();
    p.clock.advance(HotkeyManager::kRegrabSettle);
    EXPECT_EQ(log.count("taken by"), 1);
}

TEST_F(Hotkeys, RebindingAHeldActionToFreeKeysMakesItWork) {
    p.grabs.held = {kCtrlAltSuperLeft};
    manager.start();
    int probes = p.grabs.probes;
    store.set(KeyCombo{96, false, true, true, false}, HotkeyAction::snapLeftHalf); // Ctrl+Alt+F5
    store.set(KeyCombo{97, false, true, true, false}, HotkeyAction::snapRightHalf);
    p.clock.runPosted();
    EXPECT_EQ(p.grabs.probes, probes + 1); // one probe for the burst of saves
    EXPECT_TRUE(manager.heldBindings().held().empty());
    EXPECT_EQ(press(key(96, kCtrlAlt)), Fired{"Left Half"});
}

TEST_F(Hotkeys, AKeymapOrWindowManagerChangeProbesAgainOnceTheGrabsSettle) {
    manager.start();
    EXPECT_EQ(press(key(123, kCtrlAltSuper)), Fired{"Left Half"});
    // A new window manager takes the key; its change notices come in a burst.
    p.grabs.held = {kCtrlAltSuperLeft};
    int probes = p.grabs.probes;
    p.grabs.announceChange();
    p.clock.advance(200ms);
    p.grabs.announceChange();
    p.clock.advance(HotkeyManager::kRegrabSettle - 1ms);
    EXPECT_EQ(p.grabs.probes, probes);
    p.clock.advance(1ms);
    EXPECT_EQ(p.grabs.probes, probes + 1);
    EXPECT_EQ(press(key(123, kCtrlAltSuper)), Fired{});

    // And when it lets go again.
    p.grabs.held.clear();
    p.grabs.announceChange();
    p.clock.advance(HotkeyManager::kRegrabSettle);
    EXPECT_EQ(press(key(123, kCtrlAltSuper)), Fired{"Left Half"});
}

TEST_F(Hotkeys, NothingIsProbedBeforeListeningStarts) {
    p.perms.trusted = false;
    manager.start();
    p.grabs.announceChange();
    p.clock.advance(HotkeyManager::kRegrabSettle);
    EXPECT_EQ(p.grabs.probes, 0);
}

TEST(HeldBindings, NamesTheHolderAndTheKeysAsAPcKeyboardCaptionsThem) {
    kelo::test::FakeKeyGrabs grabs;
    HeldBindings held(grabs);
    grabs.held = {{49, {false, true, false, false}}}; // Alt+Space
    EXPECT_EQ(held.holder(KeyCombo{49, false, true, false, false}), QString("Openbox"));
    EXPECT_EQ(held.holder(KeyCombo{49, true, true, false, false}), std::nullopt);
    grabs.wmName.clear();
    EXPECT_EQ(held.holder(KeyCombo{49, false, true, false, false}), QString("another program"));

    EXPECT_TRUE(
        HeldBindings::message({{HotkeyAction::toggleSwitcher, {49, false, true, false, false}}}, {})
            .startsWith("key combinations taken by another program, left to it: Alt+Space "
                        "(Open app switcher). Give those actions other keys in the settings "
                        "window's Shortcuts tab"));
}

namespace {
KeyEvent serverKey(std::int64_t code, Modifiers m, std::uint32_t keycode, std::uint32_t time) {
    KeyEvent e = key(code, m);
    e.nativeKeyCode = keycode;
    e.serverTime = time;
    return e;
}
} // namespace

TEST_F(Hotkeys, TakesEveryFreeBindingAndLetsGoWhenItStops) {
    p.grabs.held = {kCtrlAltSuperLeft};
    manager.start();
    ASSERT_EQ(p.grabs.taken.size(), kHotkeyActionCount - 1);
    EXPECT_FALSE(p.grabs.isTaken(kCtrlAltSuperLeft)); // the window manager's
    manager.stop();
    EXPECT_TRUE(p.grabs.taken.empty());
}

TEST_F(Hotkeys, OnlyAPressKelosGrabDeliveredOrTheGrabsClaimedActsAndNoneDuringCleaningMode) {
    // The listen-only monitor sees every key, also those another program holds the
    // keyboard for (a screen locker, a virtual machine's viewer): a press it alone
    // saw acts only when the grabs claim it (the keyboard was free: a window manager
    // took the key for a modifier pressed last). Cleaning mode's lock withholds
    // Kelo's keys too.
    manager.start();
    manager.opensPanelNow = [](HotkeyAction) { return true; };
    struct Case {
        const char* name;
        KeyEvent press;
        bool raw;      // the listen-only monitor saw it
        bool grab;     // Kelo's grab delivered it
        bool free;     // no other program holds the keyboard: a claim succeeds
        bool cleaning; // cleaning mode's lock holds the keyboard
        Fired want;
        int claims; // handed to the grabs to claim
    } cases[] = {
        {"a snap under a locker's grab",
         serverKey(123, kCtrlAltSuper, 113, 100),
         true,
         false,
         false,
         false,
         {},
         1},
        {"the history under a locker's grab",
         serverKey(9, kAltSuper, 55, 200),
         true,
         false,
         false,
         false,
         {},
         1},
        {"a snap the window manager took, the keyboard free",
         serverKey(123, kCtrlAltSuper, 113, 250),
         true,
         false,
         true,
         false,
         {"Left Half"},
         1},
        {"a snap Kelo's grab took",
         serverKey(123, kCtrlAltSuper, 113, 300),
         false,
         true,
         false,
         false,
         {"Left Half"},
         0},
        {"the history Kelo's grab took",
         serverKey(9, kAltSuper, 55, 400),
         false,
         true,
         false,
         false,
         {"clipboard"},
         0},
        {"a key no combination has",
         serverKey(5, kAltSuper, 14, 450),
         true,
         false,
         true,
         false,
         {},
         0},
        {"a snap in cleaning mode",
         serverKey(36, kCtrlAltSuper, 36, 600),
         true,
         true,
         true,
         true,
         {},
         0},
        {"the history in cleaning mode",
         serverKey(9, kAltSuper, 55, 700),
         true,
         true,
         true,
         true,
         {},
         0},
        {"a snap once cleaning ended",
         serverKey(36, kCtrlAltSuper, 36, 800),
         false,
         true,
         true,
         false,
         {"Maximize"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fired.clear();
        p.keyLock.locked = c.cleaning;
        p.grabs.claimsSucceed = c.free;
        p.grabs.claims.clear();
        if (c.raw)
            monitor()->playKeyDown(c.press);
        if (c.grab)
            p.grabs.playTakenPress(c.press);
        p.clock.runPosted();
        EXPECT_EQ(fired, c.want);
        EXPECT_EQ(int(p.grabs.claims.size()), c.claims);
        manager.typeAhead().actionRan();
        p.grabs.releaseKeyboard();
    }

    // Two presses in one millisecond (keys typed with no delay) act twice, once each.
    fired.clear();
    const auto fast = serverKey(123, kCtrlAltSuper, 113, 4000);
    p.grabs.playTakenPress(fast);
    p.grabs.playTakenPress(fast);
    p.clock.runPosted();
    EXPECT_EQ(fired, (Fired{"Left Half", "Left Half"}));
}

TEST_F(Hotkeys, WhileAPanelHoldsTheKeyboardARawPressIsKelosAndActs) {
    // A panel's own grab keeps every combination's grab from firing; its keys are
    // Kelo's all the same (pressing the palette's key again hides it).
    manager.start();
    QWindow palette;
    ASSERT_TRUE(manager.typeAhead().holdForPanel());
    manager.typeAhead().panelShowing(palette);
    manager.typeAhead().panelTakingKeyboard(palette);
    manager.typeAhead().panelTookKeyboard(palette);
    ASSERT_TRUE(manager.typeAhead().panelHoldsKeyboard());
    fired.clear();
    monitor()->playKeyDown(serverKey(49, kAltSuper, 65, 100));
    p.clock.runPosted();
    EXPECT_EQ(fired, Fired{"palette"});
    EXPECT_TRUE(p.grabs.claims.empty());

    manager.typeAhead().panelLetGo(palette);
    fired.clear();
    monitor()->playKeyDown(serverKey(49, kAltSuper, 65, 200));
    p.clock.runPosted();
    EXPECT_EQ(fired, Fired{});
    EXPECT_EQ(p.grabs.claims.size(), 1u);
}

TEST_F(Hotkeys, ATakenPressAloneActsAndItsRepeatsDoNot) {
    // The grab path alone acts, once per press.
    manager.start();
    fired.clear();
    p.grabs.playTakenPress(serverKey(49, kAltSuper, 65, 10));
    auto repeat = serverKey(49, kAltSuper, 65, 40);
    repeat.autoRepeat = true;
    p.grabs.playTakenPress(repeat);
    p.clock.runPosted();
    EXPECT_EQ(fired, Fired{"palette"});
}

TEST_F(Hotkeys, APanelsPressTakesTheKeyboardOnTheGrabPathWhenItShowsThePanel) {
    // Only the panels' combinations freeze the keyboard at their press.
    manager.start();
    EXPECT_TRUE(p.grabs.takesKeyboard({49, kAltSuper}));
    EXPECT_TRUE(p.grabs.takesKeyboard({49, kCtrlAltSuper}));
    EXPECT_TRUE(p.grabs.takesKeyboard({9, kAltSuper}));
    EXPECT_FALSE(p.grabs.takesKeyboard(kCtrlAltSuperLeft));

    bool paletteHidden = true;
    manager.opensPanelNow = [&](HotkeyAction a) {
        return a == HotkeyAction::commandPalette && paletteHidden;
    };
    QWindow paletteWindow;
    bool paletteComes = true;
    manager.onCommandPalette = [&] {
        if (paletteComes)
            manager.typeAhead().panelShowing(paletteWindow);
    };
    struct Case {
        const char* name;
        KeyEvent press;
        bool rawFirst;   // the listen-only path saw it before the grab path (no matter)
        bool suspended;  // a shortcut is being recorded
        bool hidden;     // the palette is hidden, so the press shows it
        bool comes;      // its window shows (no screen: it does not)
        bool holds;      // at the press
        bool stillHolds; // once the action ran
    } cases[] = {
        {"the palette's key", serverKey(49, kAltSuper, 65, 100), false, false, true, true, true,
         true},
        {"seen first by the raw path", serverKey(49, kAltSuper, 65, 200), true, false, true, true,
         true, true},
        {"a press that hides the palette", serverKey(49, kAltSuper, 65, 300), false, false, false,
         true, false, false},
        {"while a shortcut is recorded", serverKey(49, kAltSuper, 65, 400), false, true, true, true,
         false, false},
        {"a snap's key", serverKey(123, kCtrlAltSuper, 113, 500), false, false, true, true, false,
         false},
        {"a palette that cannot show", serverKey(49, kAltSuper, 65, 600), false, false, true, false,
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        paletteHidden = c.hidden;
        paletteComes = c.comes;
        manager.setSuspended(c.suspended);
        const int holdsBefore = p.grabs.keyboardHolds;
        if (c.rawFirst)
            monitor()->playKeyDown(c.press);
        p.grabs.playTakenPress(c.press);
        // Before the action runs: the keyboard is taken while the press is handled.
        EXPECT_EQ(p.grabs.keyboardHolds - holdsBefore, c.holds ? 1 : 0);
        if (!c.rawFirst)
            monitor()->playKeyDown(c.press);
        p.clock.runPosted();
        EXPECT_EQ(p.grabs.keyboardHolds - holdsBefore, c.holds ? 1 : 0);
        EXPECT_EQ(manager.typeAhead().isHolding(), c.stillHolds);
        EXPECT_EQ(p.grabs.holding, c.stillHolds);
        // The window never takes the keyboard here: it goes back after the wait.
        p.clock.advance(TypeAheadKeys::kPanelWait);
        EXPECT_FALSE(p.grabs.holding);
        EXPECT_FALSE(manager.typeAhead().isHolding());
    }
}
