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
    std::vector<std::string> press(const KeyEvent& e) {
        fired.clear();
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
    monitor()->playKeyDown(key(123, kCtrlAltSuper));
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

TEST_F(Hotkeys, APressSeenOnBothPathsActsOnceWhicheverComesFirst) {
    manager.start();
    auto both = [&](bool grabFirst, const KeyEvent& seen, const KeyEvent& taken) {
        fired.clear();
        if (grabFirst)
            p.grabs.playTakenPress(taken);
        monitor()->playKeyDown(seen);
        if (!grabFirst)
            p.grabs.playTakenPress(taken);
        p.clock.runPosted();
        return fired;
    };
    const auto press1 = serverKey(123, kCtrlAltSuper, 113, 1000);
    EXPECT_EQ(both(false, press1, press1), Fired{"Left Half"});
    const auto press2 = serverKey(123, kCtrlAltSuper, 113, 2000);
    EXPECT_EQ(both(true, press2, press2), Fired{"Left Half"});

    // The listen-only monitor read the modifiers otherwise than the server: the grab
    // took the key, so it acts.
    const auto misread = serverKey(123, kCtrlAlt, 113, 3000);
    const auto press3 = serverKey(123, kCtrlAltSuper, 113, 3000);
    EXPECT_EQ(both(false, misread, press3), Fired{"Left Half"});

    // Two presses in one millisecond (keys typed with no delay) act twice, once each.
    fired.clear();
    const auto fast = serverKey(123, kCtrlAltSuper, 113, 4000);
    monitor()->playKeyDown(fast);
    p.grabs.playTakenPress(fast);
    p.grabs.playTakenPress(fast);
    monitor()->playKeyDown(fast);
    p.clock.runPosted();
    EXPECT_EQ(fired, (Fired{"Left Half", "Left Half"}));
}

TEST_F(Hotkeys, ATakenPressAloneActsAndItsRepeatsDoNot) {
    // icewm's own grab of Super keeps some presses from the listen-only path's
    // order; the grab path alone must act then, once per press.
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
        bool rawFirst;   // the listen-only path saw it before the grab path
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
